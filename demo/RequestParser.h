#pragma once
// Splits the bytes that arrive from the tool into requests: the identity
// request 11 51 04 B0 05, read requests 11 <block> and write requests
// 16 <block> <length> <data> <checksum>. Bytes that start no request are
// gathered into one unknown frame, which ends where a request starts.
#include <QByteArray>
#include <QList>
#include <utility>

namespace sim {

struct Frame {
    enum Kind { Identity, Read, Write, Unknown };
    Kind kind = Unknown;
    QByteArray bytes;
};

class RequestParser {
public:
    void feed(const QByteArray &bytes);
    // The frames complete so far, in order of arrival.
    QList<Frame> takeFrames();
    // After a silence: the run of bytes that start no request, and the bytes
    // of a request that was begun but not finished.
    QByteArray takeUnknown() { return std::exchange(unknown_, {}); }
    QByteArray takeIncomplete() { return std::exchange(pending_, {}); }
    bool hasRest() const { return !pending_.isEmpty() || !unknown_.isEmpty(); }

private:
    void parse();
    void closeUnknown();

    QByteArray pending_;
    QByteArray unknown_;
    QList<Frame> frames_;
};

} // namespace sim
