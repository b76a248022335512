#pragma once
// What the conversation with the controller needs from the program that runs it
// (the window, or a program without one): the serial link, the timers, the
// settings on show, and the places where results and failures go. The routines
// of Communication keep the state of the conversation here as well.
#include "protocol/HeldValues.h"
#include "protocol/PendingReply.h"
#include "settings/Settings.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

struct RejectionReport;

// The pending operation of the link.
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
    ReadBack, // the read of a block just written, to compare with what was sent
    Fetch,    // a read into the held values only
    Confirm,  // a read of a block whose write was not acknowledged: was it stored?
};

// What became of a block of the running write.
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

class LinkHost {
public:
    virtual ~LinkHost() = default;

    virtual int nextOp() const = 0;
    // Every change of the pending operation goes through here, so that a host
    // can offer only the commands that may start.
    virtual void setNextOp(int op) = 0;

    // --- the serial link ---
    // Hands a frame to the link; false when it could not be queued.
    virtual bool sendFrame(const QByteArray &frame) = 0;
    virtual void setLineSpeed(quint32 baud) = 0;
    // Closes and opens the port again; raises ECommsError when it cannot.
    virtual void restartPort() = 0;
    // Closes the port after the line was lost.
    virtual void closePort() = 0;

    // --- timers ---
    virtual void startConnectTimer() = 0;
    virtual void stopConnectTimer() = 0;
    // After ms without the complete reply, HandleReplyTimeout runs.
    virtual void startReplyTimer(int ms) = 0;
    virtual void stopReplyTimer() = 0;

    // --- the settings ---
    // The settings a write sends, as they stand now.
    virtual Settings pageValues() const = 0;
    // The controller identified itself: show it, and let block operations start.
    virtual void takeIdentity(const ControllerIdentity &identity) = 0;
    virtual void linkReady() = 0;
    // The line is gone: back to the state before Connect.
    virtual void linkLost() = 0;
    // A read reply set these fields of settings.
    virtual void takeBlock(std::uint8_t block, const Settings &settings, FieldSet fields) = 0;

    // --- what the user is told ---
    // Shows the field on its page with the focus.
    virtual void showField(FieldId field) = 0;
    // A request that could not be handed to the link, or a reply that never came ("ERROR").
    virtual void showError(const QString &text) = 0;
    // A finished operation ("Information").
    virtual void showSuccess(const QString &text) = 0;
    // A field the controller rejected ("Error"), then its page and the focus.
    virtual void showRejection(const RejectionReport &report) = 0;
    // A request of the running operation went out (the operation ends with
    // setNextOp(opIdle)).
    virtual void showProgress(const LinkProgress &) {}

    // --- what the controller holds ---
    // held changed: a block was read, written or read back, or the connection
    // began or ended.
    virtual void heldChanged() {}
    // A fetch ended with every block known.
    virtual void fetchDone() {}

    // --- writes a technician can trust ---
    // Before the first write of a connection, what the controller holds is saved
    // as a profile in backupFolder; a backup that cannot be saved stops the write.
    bool backupBeforeWriting = true;
    // After every acknowledged write the block is read back and compared byte
    // for byte with what was sent.
    bool readBackAfterWriting = true;
    QString backupFolder;
    // The backup of this connection, once it is saved.
    QString lastBackup;

    // --- the conversation's state, kept by Communication ---
    PendingReply pending;
    // The blocks of the running operation that are done (read and taken, or
    // written and acknowledged), in chain order.
    int blocksDone = 0;
    // The data bytes each block of the running write sends, as they were
    // checked before the first byte went out (Basic, Pedal Assist, Throttle Handle).
    std::array<QByteArray, 3> prepared;
    // What became of each block of the running (or last) write, in chain order.
    std::array<BlockWrite, 3> writes{};
    // Why the block being confirmed is not known to be stored: "The controller
    // did not acknowledge the Basic write".
    QString unconfirmed;
    // What the controller holds, as far as this connection has seen it.
    HeldValues held;
    bool backedUp = false;
    LinkStep step = LinkStep::Request;
    // The block of a single read or write.
    std::uint8_t target = 0;
    int stepsDone = 0;
    int stepsPlanned = 0;
    // The identity requests sent since Connect was pressed.
    int connectAttempts = 0;
};
