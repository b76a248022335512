#include "link/ControllerLink.h"

#include "link/Transport.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "protocol/WriteAcknowledgements.h"
#include "system/BlockingWait.h"

#include <algorithm>
#include <utility>

namespace {
constexpr quint32 LineSpeed = 1200;
// The identity request is repeated this long after the last one until the
// controller answers.
constexpr int ConnectRetryMs = 500;
// Fixed waits that give the controller time between frames.
constexpr int IdentityWaitMs = 80; // before and after the identity request
constexpr int RequestWaitMs = 50;  // before a read or write request
// An acknowledgement is the block command and the index.
constexpr int AckLength = 2;
// Read Flash and Write Flash take the blocks in this order.
constexpr std::array<std::uint8_t, 3> Chain = {blkBasic, blkPAS, blkThrottle};

std::size_t chainIndex(std::uint8_t block) {
    return std::size_t(std::find(Chain.begin(), Chain.end(), block) - Chain.begin());
}

QString blockName(std::uint8_t block) {
    const BlockFacts *facts = BlockOf(block);
    return facts ? QString::fromLatin1(facts->name) : QString();
}

// Positions past the delivered bytes were never received: decoding them would
// write zeros into the fields.
bool holdsReadReply(const TRxBuffer &reply, std::uint8_t block) {
    return reply.delivered() >= 2 + BlockLength(block);
}

QByteArray dataOf(const TRxBuffer &reply, std::uint8_t block) {
    return QByteArray(reinterpret_cast<const char *>(reply.data()) + 2, BlockLength(block));
}

QString actionText(LinkStep step, std::uint8_t block, bool write) {
    const QString name = blockName(block);
    switch (step) {
    case LinkStep::Backup:
        return QStringLiteral("backing up %1").arg(name);
    case LinkStep::Review:
        return QStringLiteral("reading %1 to show what changes").arg(name);
    case LinkStep::ReadBack:
        return QStringLiteral("reading back %1").arg(name);
    case LinkStep::Confirm:
        return QStringLiteral("checking whether %1 was stored").arg(name);
    case LinkStep::Request:
    case LinkStep::Fetch:
        break;
    }
    return write ? QStringLiteral("writing %1").arg(name) : QStringLiteral("reading %1").arg(name);
}
} // namespace

ControllerLink::ControllerLink(Transport &transport, QObject *parent)
    : QObject(parent), transport_(transport) {
    connectTimer_.setObjectName(QStringLiteral("TimerConnect"));
    connectTimer_.setInterval(ConnectRetryMs);
    replyTimer_.setSingleShot(true);
    pauseTimer_.setSingleShot(true);
    // The waits are part of the line's timing: to the millisecond, as a sleep.
    pauseTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pauseTimer_, &QTimer::timeout, this, [this] {
        if (const std::function<void()> next = std::exchange(paused_, nullptr))
            next();
    });
    connect(&connectTimer_, &QTimer::timeout, this, [this] {
        connectTimer_.stop();
        SendConnectRequest();
    });
    connect(&replyTimer_, &QTimer::timeout, this, [this] { HandleReplyTimeout(); });
    connect(&transport_, &Transport::received, this,
            [this](const QByteArray &bytes) { CommPortReceiveData(bytes); });
    connect(&transport_, &Transport::lineLost, this, [this] { HandleLinkLost(); });
}

ControllerLink::~ControllerLink() {
    connectTimer_.stop();
    replyTimer_.stop();
    cancelPause();
    transport_.disconnect(this);
}

// --- operations ---

std::optional<QString> ControllerLink::connectTo(const QString &port) {
    if (const std::optional<QString> error = transport_.open(port, LineSpeed))
        return error;
    connectTimer_.stop();
    cancelPause();
    pending_.clear();
    connectAttempts_ = 0;
    setOperation(opConnect);
    SendConnectRequest();
    return std::nullopt;
}

void ControllerLink::disconnectPort() {
    connectTimer_.stop();
    cancelPause();
    // A request in flight is given up with the port; a connect keeps its name.
    if (op_ != opConnect)
        endQuietly();
    pending_.clear();
    transport_.close();
    connected_ = false;
    // What this controller holds is no longer known.
    forgetController(ControllerIdentity());
}

void ControllerLink::readBlock(std::uint8_t block) {
    begin(opReadPage, block, 1);
    SendReadRequest(block);
}

void ControllerLink::writeBlock(std::uint8_t block, const Settings &pages) {
    const std::array<std::uint8_t, 1> blocks{block};
    if (!prepareWrites(blocks, pages))
        return;
    reviewPending_ = review_.wanted && review_.wanted(blocks);
    begin(opWritePage, block, readsBeforeWriting(blocks) + writeSteps(1));
    continueWrite();
}

void ControllerLink::readAll() {
    begin(opReadAll, 0, int(Chain.size()));
    SendReadRequest(Chain.front());
}

void ControllerLink::writeAll(const Settings &pages) {
    if (!prepareWrites(Chain, pages))
        return;
    reviewPending_ = review_.wanted && review_.wanted(Chain);
    begin(opWriteAll, 0, readsBeforeWriting(Chain) + writeSteps(int(Chain.size())));
    continueWrite();
}

void ControllerLink::fetch() {
    begin(opFetch, 0, unknownBlocks());
    continueFetch();
}

// --- the state of an operation ---

void ControllerLink::setOperation(int op) {
    if (op_ == op)
        return;
    op_ = op;
    emit operationChanged(op);
}

void ControllerLink::begin(int op, std::uint8_t target, int steps) {
    cancelPause();
    pending_.clear();
    blocksDone_ = 0;
    target_ = target;
    step_ = LinkStep::Request;
    stepsDone_ = 0;
    stepsPlanned_ = steps;
    setOperation(op);
}

LinkOutcome ControllerLink::outcome(LinkOutcome::Kind kind, std::uint8_t block) const {
    LinkOutcome o;
    o.kind = kind;
    o.op = op_;
    o.block = op_ == opReadPage || op_ == opWritePage ? target_ : block;
    o.step = step_;
    o.blocksDone = blocksDone_;
    o.writes = writes_;
    o.backup = lastBackup_;
    return o;
}

void ControllerLink::finish(LinkOutcome outcome) {
    // Nothing is awaited any more: a delivery while the outcome is shown is dropped.
    pending_.clear();
    replyTimer_.stop();
    cancelPause();
    // The record has the end before anyone is told of it.
    recordEnd(outcome);
    // An outcome told while an earlier one is still being shown (the line lost
    // under a message box) leaves the resetting to the earlier one.
    const bool nested = finishing_;
    finishing_ = true;
    emit finished(outcome);
    if (nested)
        return;
    finishing_ = false;
    step_ = LinkStep::Request;
    blocksDone_ = 0;
    // A connect whose request could not go out stays a connect: the user disconnects.
    if (outcome.op != opConnect)
        setOperation(opIdle);
}

void ControllerLink::endQuietly() {
    recordEnd(std::nullopt);
    cancelPause();
    pending_.clear();
    step_ = LinkStep::Request;
    replyTimer_.stop();
    blocksDone_ = 0;
    setOperation(opIdle);
}

void ControllerLink::forgetController(const ControllerIdentity &identity) {
    held_.reset(identity);
    backedUp_ = false;
    lastBackup_.clear();
    emit heldChanged();
}

// Encodes each block before anything is sent, so that a refusal of the last
// one cannot leave the first ones written.
bool ControllerLink::prepareWrites(std::span<const std::uint8_t> blocks, const Settings &pages) {
    std::array<QByteArray, 3> prepared;
    for (std::uint8_t block : blocks) {
        EncodedBlock encoded = EncodeBlock(pages, block);
        if (encoded.refusal) {
            // Nothing was sent: no operation began.
            LinkOutcome o;
            o.kind = LinkOutcome::Kind::Refused;
            o.op = blocks.size() == 1 ? opWritePage : opWriteAll;
            o.block = block;
            o.field = encoded.refusal->field;
            o.reason = encoded.refusal->message;
            if (recorder_.ended) {
                WriteFacts facts{o.op,        blocks.front(),       held_, pages,
                                 lastBackup_, readBackAfterWriting, {},    false};
                facts.writes.fill(BlockWrite::NotSent);
                recorder_.ended(facts, o);
            }
            emit finished(o);
            return false;
        }
        prepared[chainIndex(block)] = encoded.data;
    }
    prepared_ = prepared;
    writes_.fill(BlockWrite::NotSent);
    recording_ = WriteFacts{blocks.size() == 1 ? opWritePage : opWriteAll,
                            blocks.front(),
                            held_,
                            pages,
                            QString(),
                            readBackAfterWriting,
                            writes_,
                            false};
    return true;
}

bool ControllerLink::recordStart() {
    if (!recording_ || recording_->started)
        return true;
    recording_->before = held_;
    recording_->backup = lastBackup_;
    const QString error = recorder_.started ? recorder_.started(*recording_) : QString();
    if (!error.isEmpty()) {
        // Nothing was sent: there is no end to record either.
        recording_.reset();
        LinkOutcome o = outcome(LinkOutcome::Kind::RecordFailed);
        o.reason = error;
        finish(o);
        return false;
    }
    recording_->started = true;
    return true;
}

void ControllerLink::recordEnd(const std::optional<LinkOutcome> &outcome) {
    if (!recording_)
        return;
    WriteFacts facts = std::move(*recording_);
    recording_.reset();
    facts.writes = writes_;
    if (!facts.started) {
        facts.before = held_;
        facts.backup = lastBackup_;
    }
    if (recorder_.ended)
        recorder_.ended(facts, outcome);
}

QString ControllerLink::operationName() const {
    switch (op_) {
    case opReadPage:
        return QStringLiteral("%1 read").arg(blockName(target_));
    case opWritePage:
        return QStringLiteral("%1 write").arg(blockName(target_));
    case opReadAll:
        return QStringLiteral("Read Flash");
    case opWriteAll:
        return QStringLiteral("Write Flash");
    case opFetch:
        return QStringLiteral("Reading the controller");
    default:
        return QString();
    }
}

int ControllerLink::unknownBlocks() const {
    return int(std::count_if(Chain.begin(), Chain.end(),
                             [this](std::uint8_t block) { return !held_.knows(block); }));
}

// Whether block is read before the first frame of the running write: for the
// backup (every block), or to show what the write changes (its own blocks).
bool ControllerLink::readBeforeWriting(std::uint8_t block) const {
    if (held_.knows(block))
        return false;
    if (backupBeforeWriting && !backedUp_)
        return true;
    return reviewPending_ && (op_ != opWritePage || block == target_);
}

int ControllerLink::readsBeforeWriting(std::span<const std::uint8_t> blocks) const {
    int n = 0;
    for (std::uint8_t block : Chain) {
        const bool written = std::find(blocks.begin(), blocks.end(), block) != blocks.end();
        if (!held_.knows(block) &&
            ((backupBeforeWriting && !backedUp_) || (reviewPending_ && written)))
            ++n;
    }
    return n;
}

int ControllerLink::writeSteps(int blocks) const {
    return blocks * (readBackAfterWriting ? 2 : 1);
}

bool ControllerLink::send(const QByteArray &frame, std::uint8_t block, ReplyKind kind) {
    if (!transport_.send(frame))
        return false;
    emit progress({operationName(), actionText(step_, block, kind == ReplyKind::Acknowledgement),
                   ++stepsDone_, std::max(stepsPlanned_, stepsDone_)});
    pending_.expect(block, kind);
    replyTimer_.start(PendingReply::TimeoutMs(int(frame.size()), pending_.length()));
    return true;
}

void ControllerLink::takeHeld(std::uint8_t block, const QByteArray &data) {
    held_.take(block, data);
    emit heldChanged();
}

// --- the requests ---

void ControllerLink::pauseThen(int milliseconds, std::function<void()> next) {
    if (!timedPauses_) {
        BlockingWait(milliseconds);
        next();
        return;
    }
    paused_ = std::move(next);
    pauseTimer_.start(milliseconds);
}

void ControllerLink::cancelPause() {
    pauseTimer_.stop();
    paused_ = nullptr;
}

void ControllerLink::SendConnectRequest() {
    pauseThen(IdentityWaitMs, [this] {
        if (!transport_.send(BuildIdentityRequest())) {
            // Without the timer no further request follows: the user disconnects.
            finish(outcome(LinkOutcome::Kind::NotSent));
            return;
        }
        emit progress({QStringLiteral("Connecting"), QStringLiteral("waiting for the controller"),
                       ++connectAttempts_, 0});
        // Every repetition starts a fresh reply: bytes of an earlier answer, cut
        // short, are never glued to the next.
        pending_.expect(blkInfo, ReplyKind::Identity);
        // An answer during a timed wait has ended the connect, and the wait with it.
        pauseThen(IdentityWaitMs, [this] {
            transport_.setSpeed(LineSpeed);
            connectTimer_.start();
        });
    });
}

bool ControllerLink::RestartPort() {
    if (const std::optional<QString> error = transport_.restart()) {
        portLost(*error);
        return false;
    }
    return true;
}

void ControllerLink::SendReadRequest(std::uint8_t block) {
    pauseThen(RequestWaitMs, [this, block] {
        if (send(BuildReadRequest(block), block, ReplyKind::Read))
            return;
        if (step_ == LinkStep::Confirm) {
            LinkOutcome o = outcome(LinkOutcome::Kind::Unacknowledged, block);
            o.unacknowledged = unacknowledged_;
            o.index = garbledIndex_;
            finish(o);
            return;
        }
        finish(outcome(LinkOutcome::Kind::NotSent, block));
    });
}

void ControllerLink::SendWriteRequest(std::uint8_t block) {
    pauseThen(RequestWaitMs, [this, block] {
        const QByteArray frame = BuildWriteRequest(block, prepared_[chainIndex(block)]);
        if (!send(frame, block, ReplyKind::Acknowledgement)) {
            finish(outcome(LinkOutcome::Kind::NotSent, block));
            return;
        }
        // Sent: from now on the block may be stored, whatever comes back.
        writes_[chainIndex(block)] = BlockWrite::Unknown;
    });
}

// --- the sequence of a write and of a fetch ---

// The next request of a write: the backup's reads while the controller's
// values are not all known, the backup itself, then the next block to write.
void ControllerLink::continueWrite() {
    for (std::uint8_t block : Chain) {
        if (readBeforeWriting(block)) {
            step_ = backupBeforeWriting && !backedUp_ ? LinkStep::Backup : LinkStep::Review;
            SendReadRequest(block);
            return;
        }
    }
    if (std::exchange(reviewPending_, false)) {
        const int op = op_;
        const bool confirmed = !review_.confirm || review_.confirm(held_);
        // The line may have gone while the changes were shown.
        if (op_ != op)
            return;
        if (!confirmed) {
            finish(outcome(LinkOutcome::Kind::Cancelled));
            return;
        }
    }
    if (backupBeforeWriting && !backedUp_) {
        const BackupResult saved =
            saveBackup_ ? saveBackup_(held_)
                        : BackupResult{QString(), QStringLiteral("No backup can be saved.")};
        if (!saved.error.isEmpty()) {
            LinkOutcome o = outcome(LinkOutcome::Kind::BackupFailed);
            o.reason = saved.error;
            finish(o);
            return;
        }
        backedUp_ = true;
        lastBackup_ = saved.path;
    }
    step_ = LinkStep::Request;
    if (!recordStart())
        return;
    SendWriteRequest(op_ == opWritePage ? target_ : Chain[std::size_t(std::min(blocksDone_, 2))]);
}

// The next read of a fetch, or its end once every block is known.
void ControllerLink::continueFetch() {
    for (std::uint8_t block : Chain) {
        if (!held_.knows(block)) {
            step_ = LinkStep::Fetch;
            SendReadRequest(block);
            return;
        }
    }
    finish(outcome(LinkOutcome::Kind::Done));
}

// A write is confirmed (read back, or acknowledged when nothing is read back):
// the next block of Write Flash, or the end of the write.
void ControllerLink::writeConfirmed(std::uint8_t block) {
    if (op_ == opWriteAll && block != Chain.back()) {
        continueWrite();
        return;
    }
    finish(outcome(LinkOutcome::Kind::Done, block));
}

// The read-back of a written block: what the controller holds now, compared
// byte for byte with what it acknowledged.
void ControllerLink::checkReadBack(std::uint8_t block, const QByteArray &held) {
    takeHeld(block, held);
    if (!RestartPort())
        return;
    const QByteArray sent = prepared_[chainIndex(block)];
    if (held == sent) {
        writeConfirmed(block);
        return;
    }
    LinkOutcome o = outcome(LinkOutcome::Kind::ReadBackDiffers, block);
    o.block = block;
    o.mismatches = ReadBackMismatches(block, sent, held, held_.values().identity);
    if (!o.mismatches.isEmpty())
        o.field = o.mismatches.first().field;
    finish(o);
}

// The write of block got no acknowledgement that tells (none came, or a
// garbled one): what the controller holds now is read, to tell whether it was
// stored.
void ControllerLink::confirmWrite(std::uint8_t block, LinkOutcome::Unacknowledged why, int index) {
    pending_.clear();
    replyTimer_.stop();
    unacknowledged_ = why;
    garbledIndex_ = index;
    // A late acknowledgement is dropped with the bytes of the old port.
    if (!RestartPort())
        return;
    step_ = LinkStep::Confirm;
    ++stepsPlanned_;
    SendReadRequest(block);
}

void ControllerLink::confirmRead(std::uint8_t block, const QByteArray &held) {
    takeHeld(block, held);
    const bool stored = held == prepared_[chainIndex(block)];
    writes_[chainIndex(block)] = stored ? BlockWrite::Stored : BlockWrite::NotStored;
    LinkOutcome o = outcome(LinkOutcome::Kind::Unacknowledged, block);
    o.unacknowledged = unacknowledged_;
    o.index = garbledIndex_;
    o.stored = stored;
    // A late answer is dropped with the bytes of the old port; a port that does
    // not open again is told after this outcome.
    pending_.clear();
    replyTimer_.stop();
    finish(o);
    RestartPort();
}

// The port could not be opened again after a reply: the line is gone, and the
// outcome says what the running operation had done.
void ControllerLink::portLost(const QString &cause) {
    LinkOutcome o = outcome(LinkOutcome::Kind::PortLost, pending_.block());
    o.reason = cause;
    if (o.op == opConnect)
        o.op = opIdle;
    dropLine();
    finish(o);
}

void ControllerLink::dropLine() {
    connectTimer_.stop();
    cancelPause();
    transport_.close();
    connected_ = false;
    forgetController(ControllerIdentity());
    emit disconnected();
}

// --- the replies ---

void ControllerLink::HandleInfoReply(const TRxBuffer &buf) {
    if (buf.delivered() < InfoReplyLength)
        return;
    connectTimer_.stop();
    cancelPause();
    const ControllerIdentity identity = DecodeIdentity(buf);
    // A new connection: nothing is known of what this controller holds.
    forgetController(identity);
    connected_ = true;
    setOperation(opIdle);
    emit identified(identity);
    RestartPort();
}

// A block read: into the held values only for a backup or a fetch, compared
// for a read-back or a check, else taken into the pages, then the next block
// of Read Flash, or the end of a single read.
void ControllerLink::handleRead(std::uint8_t block, const TRxBuffer &buf) {
    if (!holdsReadReply(buf, block))
        return;
    switch (step_) {
    case LinkStep::Backup:
    case LinkStep::Review:
        takeHeld(block, dataOf(buf, block));
        if (RestartPort())
            continueWrite();
        return;
    case LinkStep::Fetch:
        takeHeld(block, dataOf(buf, block));
        if (RestartPort())
            continueFetch();
        return;
    case LinkStep::ReadBack:
        checkReadBack(block, dataOf(buf, block));
        return;
    case LinkStep::Confirm:
        confirmRead(block, dataOf(buf, block));
        return;
    case LinkStep::Request:
        break;
    }
    // What the controller holds is known before the pages show it, so that the
    // pages' values never count as changed against an older read.
    takeHeld(block, dataOf(buf, block));
    Settings settings;
    settings.identity = identity();
    const FieldSet fields = DecodeBlock(settings, block, buf);
    emit blockTaken(block, settings, fields);
    ++blocksDone_;
    if (!RestartPort())
        return;
    if (op_ == opReadPage || block == Chain.back()) {
        finish(outcome(LinkOutcome::Kind::Done, block));
        return;
    }
    SendReadRequest(Chain[chainIndex(block) + 1]);
}

// The acknowledgement index of a write: a rejection is reported with its
// field and ends the operation; an index that is neither a rejection nor the
// success leaves open whether the block was stored, which a read then tells.
// True when the block was stored.
bool ControllerLink::acknowledged(std::uint8_t block, int index) {
    BlockWrite &state = writes_[chainIndex(block)];
    if (index == BlockOf(block)->successIndex) {
        state = BlockWrite::Stored;
        ++blocksDone_;
        if (recording_ && recorder_.stored) {
            recording_->writes = writes_;
            recorder_.stored(*recording_, block);
        }
        return true;
    }
    if (const std::optional<RejectionReport> report = RejectionFor(block, index)) {
        state = BlockWrite::NotStored;
        LinkOutcome o = outcome(LinkOutcome::Kind::Rejected, block);
        o.block = block;
        o.field = report->field;
        o.reason = report->message;
        finish(o);
        RestartPort();
        return false;
    }
    confirmWrite(block, LinkOutcome::Unacknowledged::Garbled, index);
    return false;
}

void ControllerLink::handleWriteAck(std::uint8_t block, const TRxBuffer &buf) {
    if (buf.delivered() < AckLength)
        return;
    if (!acknowledged(block, buf[1]))
        return;
    if (!RestartPort())
        return;
    if (readBackAfterWriting) {
        step_ = LinkStep::ReadBack;
        SendReadRequest(block);
        return;
    }
    // Unread, the block counts as holding what the controller acknowledged.
    takeHeld(block, prepared_[chainIndex(block)]);
    writeConfirmed(block);
}

void ControllerLink::CommPortReceiveData(const QByteArray &delivery) {
    const std::uint8_t block = pending_.block();
    const ReplyKind kind = pending_.kind();
    const std::optional<QByteArray> reply = pending_.take(delivery);
    if (!reply)
        return;
    replyTimer_.stop();
    const TRxBuffer buf(reply->constData(), std::size_t(reply->size()));
    switch (kind) {
    case ReplyKind::Identity:
        HandleInfoReply(buf);
        return;
    case ReplyKind::Read:
        handleRead(block, buf);
        return;
    case ReplyKind::Acknowledgement:
        handleWriteAck(block, buf);
        return;
    }
}

void ControllerLink::HandleReplyTimeout() {
    if (!pending_.active() || pending_.kind() == ReplyKind::Identity)
        return;
    const std::uint8_t block = pending_.block();
    // An acknowledgement that never came: the block may be stored or not.
    if (step_ == LinkStep::Request && pending_.kind() == ReplyKind::Acknowledgement) {
        confirmWrite(block, LinkOutcome::Unacknowledged::Silent, 0);
        return;
    }
    LinkOutcome o = outcome(step_ == LinkStep::Confirm ? LinkOutcome::Kind::Unacknowledged
                                                       : LinkOutcome::Kind::NoAnswer,
                            block);
    o.block = block;
    o.unacknowledged = unacknowledged_;
    o.index = garbledIndex_;
    o.checkFailed = step_ == LinkStep::Confirm;
    finish(o);
    // A reply that comes late is dropped with the bytes of the old port.
    RestartPort();
}

void ControllerLink::HandleLinkLost() {
    // A single read or write whose reply has come is over but for its message.
    const bool awaited = pending_.active() && pending_.kind() != ReplyKind::Identity;
    // A request waiting out its timed pause is as good as sent.
    const bool waiting = paused_ && op_ != opConnect;
    const bool chain = op_ == opReadAll || op_ == opWriteAll;
    LinkOutcome o = outcome(LinkOutcome::Kind::LineLost, awaited ? pending_.block() : 0);
    if ((!awaited && !waiting && !chain) || finishing_ || o.op == opConnect)
        o.op = opIdle;
    dropLine();
    finish(o);
}
