#pragma once
// How an operation of the link ended. Every operation ends exactly once, with
// one of these; the texts the user reads are made from it (OutcomeText).
#include "link/LinkOperation.h"
#include "protocol/HeldValues.h"
#include "settings/FieldId.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

struct LinkOutcome {
    enum class Kind {
        Done,            // read, written (and read back), or fetched
        Refused,         // the tool refused a value before anything was sent
        Rejected,        // the controller rejected a field
        ReadBackDiffers, // a block read back does not hold what was sent
        Unacknowledged,  // a write's acknowledgement did not tell; see stored
        NoAnswer,        // a request got no reply in time
        NotSent,         // a request could not be handed to the port
        LineLost,        // the line went during the operation, or while idle
        PortLost,        // the port could not be opened again after a reply
        BackupFailed,    // the backup could not be saved; nothing was written
        RecordFailed,    // the service record could not be written; nothing was written
        Cancelled,       // the write was not confirmed; nothing was written
    };
    // Why a write's acknowledgement did not tell.
    enum class Unacknowledged { Silent, Garbled };

    Kind kind = Kind::Done;
    int op = opIdle;
    // The block the outcome concerns (the single block of a page operation, the
    // block at which a chain stopped), 0 for none.
    std::uint8_t block = 0;
    LinkStep step = LinkStep::Request;
    // The blocks of a chain that were done (read and taken, or written and
    // acknowledged), in chain order.
    int blocksDone = 0;
    // What became of each block of a write, in chain order.
    std::array<BlockWrite, 3> writes{};
    // The field refused or rejected, or the first that did not stick.
    std::optional<FieldId> field;
    QList<Mismatch> mismatches;
    // A refusal's, a rejection's, the backup's or the record's message; the
    // port's error.
    QString reason;
    // Unacknowledged: why, the index of a garbled acknowledgement, and what a
    // read then showed (nothing when that read did not come).
    Unacknowledged unacknowledged = Unacknowledged::Silent;
    int index = 0;
    std::optional<bool> stored;
    // The check read of an unacknowledged write got no answer (or the line
    // failed on it).
    bool checkFailed = false;
    // The backup saved before the write, if one was.
    QString backup;

    bool done() const { return kind == Kind::Done; }
};
