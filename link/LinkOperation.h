#pragma once
// The operations of the link with the controller, and how far one has come.
#include <QString>
#include <cstdint>

// The pending operation of the link (the window's next_op mirrors it).
enum TNextOp : int {
    opIdle = 0,
    opReadPage = 1,
    opWritePage = 2,
    opReadAll = 3,
    opWriteAll = 4,
    opConnect = 5,
    // Reads the blocks the controller's values are not known of, into the held
    // values only (for a comparison).
    opFetch = 6,
};

// True while an operation awaits the controller: no other may start.
constexpr bool BlockOperationRunning(int op) {
    return op == opReadPage || op == opWritePage || op == opReadAll || op == opWriteAll ||
           op == opFetch;
}

// What the request in flight is for.
enum class LinkStep {
    Request,  // the read or write the operation is named for
    Backup,   // a read of what the controller holds, before the first write
    Review,   // a read of a block about to be written, to show what would change
    ReadBack, // the read of a block just written, to compare with what was sent
    Fetch,    // a read into the held values only
    Confirm,  // a read of a block whose write was not acknowledged: was it stored?
};

// What became of a block of a write.
enum class BlockWrite {
    NotSent,   // never handed to the link
    Unknown,   // sent, and neither acknowledged nor rejected
    Stored,    // acknowledged, or read back holding what was sent
    NotStored, // rejected, or read back without what was sent
};

// How far the running operation is, for a progress display.
struct LinkProgress {
    QString operation; // "Write Flash"
    QString action;    // "reading back Pedal Assist"
    int step = 0;      // this request, counted from 1
    int steps = 0;     // the requests the operation plans; 0 when open-ended (connecting)
    // "Write Flash: reading back Pedal Assist (5 of 6)", "Connecting: waiting for
    // the controller (attempt 3)".
    QString text() const {
        if (steps == 0)
            return QStringLiteral("%1: %2 (attempt %3)").arg(operation, action).arg(step);
        return QStringLiteral("%1: %2 (%3 of %4)").arg(operation, action).arg(step).arg(steps);
    }
};
