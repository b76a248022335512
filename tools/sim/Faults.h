#pragma once
// Faults that tests arm through the control channel. Each applies to the next
// answers the controller sends (by default one), then disarms itself.
#include "Transmitter.h"
#include "demo/ControllerState.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace sim {

enum class FaultKind {
    Silent,   // no answer at all
    Split,    // a pause after the first bytes of the answer
    Trailing, // bytes after the answer's layout
    Burst,    // the answer padded to more than a chunk, back to back
    XonXoff,  // 0x11 and 0x13 as data values of an identity or read reply
    HangUp,   // the line goes away after some bytes of the answer
    KeepOld,  // a write is acknowledged as stored, but one data byte keeps its old value
    Cut,      // only the first bytes of the answer go out, the rest never
    Stray,    // bytes of their own, then a pause, before the answer
};

struct Fault {
    FaultKind kind = FaultKind::Silent;
    int answers = 1; // how many answers it still applies to; -1: until cleared
    int skip = 0;    // how many answers pass unchanged before it applies
    QHash<QString, int> params;
    QHash<QString, QByteArray> byteParams; // given as hex pairs
    int param(const QString &name) const;
    QByteArray byteParam(const QString &name) const;
};

// Parses "NAME [key=value ...]"; on failure error tells why.
bool ParseFault(const QStringList &words, Fault &fault, QString &error);

class Faults {
public:
    void arm(const Fault &fault) { armed_.append(fault); }
    void clear() { armed_.clear(); }

    // Shapes one answer (the reply bytes as the controller would send them)
    // into the steps to transmit; an empty list means no answer. A reply that
    // carries block data (identity or read) is dataReply; its block command is
    // reply[0], laid out as framing says. Armed faults that shaped it count one
    // answer down.
    QList<TxStep> shape(QByteArray reply, bool dataReply, bool paced, Framing framing,
                        QStringList &applied);
    // For a write about to be stored: the data byte that keeps its old value,
    // when a keepold fault is armed (it counts one write down).
    std::optional<int> keptByte(QStringList &applied);

private:
    QList<Fault> armed_;
};

// The names of the fault kinds, as the control channel spells them.
QString FaultName(FaultKind kind);

} // namespace sim
