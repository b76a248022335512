#pragma once
// The simulated controller's answers to the tool's requests: the identity and
// the blocks it holds, laid out as its framing says, and each write checked
// against its own limits, stored when every field passes, and acknowledged.
// The demo controller and the simulator program both answer through it; what
// they add (line timing, faults, a log) is theirs.
#include "demo/ControllerState.h"
#include "demo/FieldLimits.h"
#include "demo/RequestParser.h"

#include <QHash>
#include <optional>

namespace sim {

// What the controller makes of a write request before anything is stored.
struct WriteVerdict {
    enum Kind {
        WrongLength,   // the length byte is not the block's: no answer
        WrongChecksum, // no answer
        Rejected,      // a field fails its limit: acknowledged with its index, nothing stored
        Accepted,      // acknowledged with the success index once stored
    };
    Kind kind = WrongLength;
    std::uint8_t block = 0;
    // The request's length byte (WrongLength), its checksum and the one
    // expected (WrongChecksum).
    int length = 0;
    std::uint8_t checksum = 0;
    std::uint8_t expected = 0;
    // The data bytes sent (Rejected, Accepted).
    QByteArray data;
    // The first field that failed (Rejected).
    std::optional<FieldLimit> rejected;
    // <block> <index>; empty when the request gets no answer.
    QByteArray acknowledgement;
};

class ControllerModel {
public:
    // The default controller: its identity and blocks, every limit as it comes.
    ControllerModel();

    ControllerState state = ControllerState::Defaults();
    // The rows of each parameter block in acknowledgement order.
    QHash<std::uint8_t, QList<FieldLimit>> limits;
    Framing framing = Framing::Full;

    // The reply that carries a block (the identity included) as it is held.
    QByteArray dataReply(std::uint8_t block) const;
    WriteVerdict judgeWrite(const Frame &write) const;
    void store(std::uint8_t block, const QByteArray &data) { *state.block(block) = data; }

    // The whole answer to a complete request, an accepted write stored; empty
    // for a request that gets none.
    QByteArray answer(const Frame &request);
};

} // namespace sim
