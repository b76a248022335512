#pragma once
// The conversation with the controller: one object owns the line, the reply
// awaited, what the controller holds, the running operation and its plan of
// requests, the timers and the switches of writing. It runs on the
// user-interface thread; the window and quorvel call its operations and show
// what it reports.
//
// One request is in flight at a time: an operation starts only when none is
// running, a reply is taken only as the answer to the request in flight, and
// every operation ends exactly once with finished(): its success, the field the
// tool refused or the controller rejected, the read-back that differs, the
// reply that never came, or the line that was lost. A finished operation is
// reported before it is reset: while a message box opened from finished() is
// up, operation() still names it.
#include "backups/Backups.h"
#include "link/LinkOperation.h"
#include "link/LinkOutcome.h"
#include "link/WriteRecorder.h"
#include "protocol/HeldValues.h"
#include "protocol/PendingReply.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <span>

class Transport;
class TRxBuffer;

class ControllerLink : public QObject {
    Q_OBJECT
public:
    explicit ControllerLink(Transport &transport, QObject *parent = nullptr);
    ~ControllerLink() override;

    // --- the switches of writing ---
    // Before the first write of a connection, what the controller holds is saved
    // by the backup saver; a backup that cannot be saved stops the write.
    bool backupBeforeWriting = true;
    // After every acknowledged write the block is read back and compared byte
    // for byte with what was sent.
    bool readBackAfterWriting = true;
    // Saves what the controller holds; the link opens no files and reads no clock.
    using BackupSaver = std::function<BackupResult(const HeldValues &)>;
    void setBackupSaver(BackupSaver saver) { saveBackup_ = std::move(saver); }
    // Before the first frame of a write goes out, what it would change may be
    // shown: wanted tells for which writes (by their blocks); the blocks are
    // then read, if they are not known, and confirm answers whether to write.
    struct WriteReview {
        std::function<bool(std::span<const std::uint8_t> blocks)> wanted;
        std::function<bool(const HeldValues &held)> confirm;
    };
    void setWriteReview(WriteReview review) { review_ = std::move(review); }
    // Every write is told to the service record: its start before the first
    // frame goes out (a start that cannot be recorded stops the write), each
    // block stored, and its end.
    void setWriteRecorder(WriteRecorder recorder) { recorder_ = std::move(recorder); }
    // How the fixed waits before a request pass. By default the thread sleeps
    // through them, and nothing is dispatched meanwhile. Timed, the request goes
    // out from a timer and the event loop keeps running, so that one thread can
    // carry many links at once: a delivery meanwhile is no reply (nothing is
    // awaited yet), and whatever ends the operation or the line meanwhile
    // cancels the request.
    void setTimedPauses(bool timed) { timedPauses_ = timed; }

    // --- operations ---
    // Opens the port and asks for the identity until the controller answers
    // (identified()) or disconnectPort(); the port's error when it cannot be opened.
    std::optional<QString> connectTo(const QString &port);
    // Closes the port; a running operation ends without a word.
    void disconnectPort();
    void readBlock(std::uint8_t block);
    // A write checks every block it will send, from pages, before the first byte
    // goes out: a refusal ends it at once (finished(), Refused).
    void writeBlock(std::uint8_t block, const Settings &pages);
    void readAll();
    void writeAll(const Settings &pages);
    // Reads the blocks whose held values are not known yet, into held() only.
    void fetch();

    // --- state ---
    int operation() const { return op_; }
    bool connected() const { return connected_; }
    const HeldValues &held() const { return held_; }
    const ControllerIdentity &identity() const { return held_.values().identity; }
    // The backup of this connection, once it is saved.
    const QString &lastBackup() const { return lastBackup_; }
    // What became of each block of the running or last write, in chain order.
    const std::array<BlockWrite, 3> &writes() const { return writes_; }
    // The blocks of the running operation that are done, in chain order, and
    // the block of a single read or write.
    int blocksDone() const { return blocksDone_; }
    std::uint8_t target() const { return target_; }
    const PendingReply &pending() const { return pending_; }
    int connectAttempts() const { return connectAttempts_; }
    // The connect-retry timer (the window's TimerConnect).
    QTimer *connectTimer() { return &connectTimer_; }

    // --- the conversation's routines, by their names ---
    void SendConnectRequest();
    // Closes and opens the port again. When it cannot be opened, the line
    // counts as lost, the running operation ends with what it did, and false
    // is returned.
    bool RestartPort();
    void SendReadRequest(std::uint8_t block);
    // Sends the block's data as the running operation checked it.
    void SendWriteRequest(std::uint8_t block);
    // Takes one delivery of received bytes: the reply in flight, once complete,
    // goes to its handler; anything else is dropped.
    void CommPortReceiveData(const QByteArray &delivery);
    // The reply in flight did not come in time.
    void HandleReplyTimeout();
    // The line is gone (hang-up, adapter pulled, port error).
    void HandleLinkLost();

signals:
    // The pending operation changed (the window's next_op).
    void operationChanged(int op);
    // A request of the running operation went out.
    void progress(const LinkProgress &progress);
    // The controller identified itself on the open port: block operations may
    // start.
    void identified(const ControllerIdentity &identity);
    // The line is gone; the port is closed.
    void disconnected();
    // A block read for the pages: the fields of settings it set.
    void blockTaken(std::uint8_t block, const Settings &settings, FieldSet fields);
    // What the controller holds changed: a block was read, written or read back,
    // or the connection began or ended.
    void heldChanged();
    // The operation ended (see above).
    void finished(const LinkOutcome &outcome);

private:
    void HandleInfoReply(const TRxBuffer &buf);
    void handleRead(std::uint8_t block, const TRxBuffer &buf);
    void handleWriteAck(std::uint8_t block, const TRxBuffer &buf);

    void setOperation(int op);
    void begin(int op, std::uint8_t target, int steps);
    // Reports the outcome, then resets the operation.
    void finish(LinkOutcome outcome);
    // Ends the running operation without a word.
    void endQuietly();
    LinkOutcome outcome(LinkOutcome::Kind kind, std::uint8_t block = 0) const;
    void forgetController(const ControllerIdentity &identity);
    bool prepareWrites(std::span<const std::uint8_t> blocks, const Settings &pages);
    // Records the start of the running write; false when it could not be (the
    // write has then ended).
    bool recordStart();
    // Tells the record how the running write ended; none: stopped.
    void recordEnd(const std::optional<LinkOutcome> &outcome);
    bool send(const QByteArray &frame, std::uint8_t block, ReplyKind kind);
    bool acknowledged(std::uint8_t block, int index);
    void continueWrite();
    void continueFetch();
    void writeConfirmed(std::uint8_t block);
    void checkReadBack(std::uint8_t block, const QByteArray &held);
    void confirmWrite(std::uint8_t block, LinkOutcome::Unacknowledged why, int index);
    void confirmRead(std::uint8_t block, const QByteArray &held);
    void takeHeld(std::uint8_t block, const QByteArray &data);
    void portLost(const QString &cause);
    // The line is gone: the port closed, nothing known of the controller.
    void dropLine();
    int readsBeforeWriting(std::span<const std::uint8_t> blocks) const;
    bool readBeforeWriting(std::uint8_t block) const;
    int unknownBlocks() const;
    int writeSteps(int blocks) const;
    QString operationName() const;
    // Runs next after the wait, at once when the wait sleeps; see setTimedPauses.
    void pauseThen(int milliseconds, std::function<void()> next);
    void cancelPause();

    Transport &transport_;
    QTimer connectTimer_;
    QTimer replyTimer_;
    bool timedPauses_ = false;
    QTimer pauseTimer_;
    // What runs when the timed wait is over.
    std::function<void()> paused_;
    BackupSaver saveBackup_;
    WriteReview review_;
    WriteRecorder recorder_;
    // The running write, as the service record is told of it.
    std::optional<WriteFacts> recording_;
    // The running write is to be shown before its first frame.
    bool reviewPending_ = false;

    int op_ = opIdle;
    // finished() is being emitted: the operation is reported, not yet reset.
    bool finishing_ = false;
    bool connected_ = false;
    PendingReply pending_;
    HeldValues held_;
    bool backedUp_ = false;
    QString lastBackup_;
    // The blocks of the running operation that are done (read and taken, or
    // written and acknowledged), in chain order.
    int blocksDone_ = 0;
    // The data bytes each block of the running write sends, as they were
    // checked before the first byte went out (Basic, Pedal Assist, Throttle Handle).
    std::array<QByteArray, 3> prepared_;
    std::array<BlockWrite, 3> writes_{};
    // An acknowledgement that did not tell: why, and a garbled one's index.
    LinkOutcome::Unacknowledged unacknowledged_ = LinkOutcome::Unacknowledged::Silent;
    int garbledIndex_ = 0;
    LinkStep step_ = LinkStep::Request;
    // The block of a single read or write.
    std::uint8_t target_ = 0;
    int stepsDone_ = 0;
    int stepsPlanned_ = 0;
    // The identity requests sent since Connect.
    int connectAttempts_ = 0;
};
