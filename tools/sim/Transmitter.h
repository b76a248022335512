#pragma once
// Sends answers to the tool as a controller on a 1200 baud line would: each
// answer waits until the request could have arrived over the line, and its
// bytes follow each other at the line's pace (10 bit times, about 8.33 ms a
// byte). Without pacing, answers go out at once. A pseudo-terminal has no line
// speed of its own, so this is the only thing that makes the timing real.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

class PseudoTerminal;

namespace sim {

// Nanoseconds one byte takes at 1200 baud with 8 data bits, no parity, 1 stop bit.
constexpr qint64 ByteTimeNs = 10LL * 1000000000LL / 1200;

// A piece of an answer: after a pause, bytes; or a hang-up.
struct TxStep {
    qint64 pauseNs = 0;
    QByteArray bytes;
    bool paced = true; // false: written back to back
    bool hangUp = false;
};

struct Answer {
    qint64 notBeforeNs = 0; // on the transmitter's clock
    QList<TxStep> steps;
};

class Transmitter : public QObject {
public:
    using Sent = std::function<void(const QByteArray &bytes)>;
    // Told whether any bytes of the answer went out before the hang-up.
    using HangUp = std::function<void(bool bytesSent)>;

    Transmitter(PseudoTerminal &terminal, Sent sent, HangUp hangUp);

    qint64 now() const { return clock_.nsecsElapsed(); }
    void queue(Answer answer);
    // Forgets every answer not yet sent (the line went away).
    void clear();

private:
    void tick();
    void schedule(qint64 dueNs);

    PseudoTerminal &terminal_;
    Sent sent_;
    HangUp hangUp_;
    QElapsedTimer clock_;
    QTimer timer_;
    QList<Answer> answers_;
    // Progress through answers_.first().
    int step_ = 0;
    int byte_ = 0;
    bool stepStarted_ = false;
    qint64 stepDueNs_ = 0;
    qint64 lastEndNs_ = 0;
    QByteArray sentOfAnswer_;
};

} // namespace sim
