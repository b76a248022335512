#include "protocol/Communication.h"

#include "common/Backups.h"
#include "platform/BlockingWait.h"
#include "platform/Exceptions.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "protocol/WriteAcknowledgements.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <array>

namespace {
constexpr quint32 LineSpeed = 1200;
// Fixed waits that give the controller time between frames.
constexpr int IdentityWaitMs = 80; // before and after the identity request
constexpr int RequestWaitMs = 50;  // before a read or write request
// An acknowledgement is the block command and the index.
constexpr int AckLength = 2;
// Read Flash and Write Flash take the blocks in this order.
constexpr std::array<std::uint8_t, 3> Chain = {blkBasic, blkPAS, blkThrottle};

int chainIndex(std::uint8_t block) {
    for (std::size_t i = 0; i < Chain.size(); ++i)
        if (Chain[i] == block)
            return int(i);
    return -1;
}

QString text(const char *latin1) {
    return QString::fromLatin1(latin1);
}

QString blockName(std::uint8_t block) {
    const BlockFacts *facts = BlockOf(block);
    return facts ? text(facts->name) : QString();
}

// Positions past the delivered bytes were never received: decoding them would
// write zeros into the fields.
bool holdsReadReply(const TRxBuffer &reply, std::uint8_t block) {
    return reply.delivered() >= 2 + BlockLength(block);
}

QByteArray dataOf(const TRxBuffer &reply, std::uint8_t block) {
    return QByteArray(reinterpret_cast<const char *>(reply.data()) + 2, BlockLength(block));
}

void takeHeld(LinkHost &host, std::uint8_t block, const QByteArray &data) {
    host.held.take(block, data);
    host.heldChanged();
}

void takeBlock(LinkHost &host, std::uint8_t block, const TRxBuffer &buf) {
    // What the controller holds is known before the pages show it, so that the
    // pages' values never count as changed against an older read.
    takeHeld(host, block, dataOf(buf, block));
    Settings settings = host.pageValues();
    const FieldSet fields = DecodeBlock(settings, block, buf);
    host.takeBlock(block, settings, fields);
    ++host.blocksDone;
}

// A refusal shows its field and ends the handler; nothing has been sent.
[[noreturn]] void refuse(LinkHost &host, const Refusal &refusal) {
    if (refusal.field)
        host.showField(*refusal.field);
    throw EError(refusal.message);
}

// Encodes each block before anything is sent, so that a refusal of the last
// one cannot leave the first ones written.
void prepareWrites(LinkHost &host, std::span<const std::uint8_t> blocks) {
    const Settings settings = host.pageValues();
    std::array<QByteArray, 3> prepared;
    for (std::uint8_t block : blocks) {
        EncodedBlock encoded = EncodeBlock(settings, block);
        if (encoded.refusal)
            refuse(host, *encoded.refusal);
        prepared[std::size_t(chainIndex(block))] = encoded.data;
    }
    host.prepared = prepared;
    host.writes.fill(BlockWrite::NotSent);
    host.unconfirmed.clear();
}

void begin(LinkHost &host, int op, std::uint8_t target, int steps) {
    host.pending.clear();
    host.blocksDone = 0;
    host.target = target;
    host.step = LinkStep::Request;
    host.stepsDone = 0;
    host.stepsPlanned = steps;
    host.setNextOp(op);
}

QString operationName(const LinkHost &host) {
    switch (host.nextOp()) {
    case opReadPage:
        return QStringLiteral("%1 read").arg(blockName(host.target));
    case opWritePage:
        return QStringLiteral("%1 write").arg(blockName(host.target));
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

QString actionText(LinkStep step, std::uint8_t block, bool write) {
    const QString name = blockName(block);
    switch (step) {
    case LinkStep::Backup:
        return QStringLiteral("backing up %1").arg(name);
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

// The blocks a backup still has to read: none when it is off or done.
int backupReads(const LinkHost &host) {
    if (!host.backupBeforeWriting || host.backedUp)
        return 0;
    int n = 0;
    for (std::uint8_t block : Chain)
        n += host.held.knows(block) ? 0 : 1;
    return n;
}

int unknownBlocks(const LinkHost &host) {
    int n = 0;
    for (std::uint8_t block : Chain)
        n += host.held.knows(block) ? 0 : 1;
    return n;
}

void confirmWrite(LinkHost &host, std::uint8_t block, const QString &why);

bool send(LinkHost &host, const QByteArray &frame, std::uint8_t block, ReplyKind kind) {
    if (!host.sendFrame(frame))
        return false;
    host.showProgress({operationName(host),
                       actionText(host.step, block, kind == ReplyKind::Acknowledgement),
                       ++host.stepsDone, std::max(host.stepsPlanned, host.stepsDone)});
    host.pending.expect(block, kind);
    host.startReplyTimer(PendingReply::TimeoutMs(int(frame.size()), host.pending.length()));
    return true;
}

// The acknowledgement index of a write: a rejection is reported with its
// field and ends the operation; an index that is neither a rejection nor the
// success leaves open whether the block was stored, which a read then tells.
// True when the block was stored.
bool acknowledged(LinkHost &host, std::uint8_t block, int index) {
    BlockWrite &state = host.writes[std::size_t(chainIndex(block))];
    if (index == BlockOf(block)->successIndex) {
        state = BlockWrite::Stored;
        ++host.blocksDone;
        return true;
    }
    if (const auto report = RejectionFor(block, index)) {
        state = BlockWrite::NotStored;
        host.showRejection(*report);
        EndOperation(host);
        RestartPort(host);
        return false;
    }
    // A garbled acknowledgement: whether the block was stored is found out.
    confirmWrite(host, block,
                 QStringLiteral("The controller answered the %1 write with %2, which is neither "
                                "a success nor a field it rejects")
                     .arg(blockName(block))
                     .arg(index));
    return false;
}
} // namespace

namespace {
// "Basic", "Basic and Pedal Assist", "Basic, Pedal Assist and Throttle Handle".
QString list(const QStringList &names) {
    if (names.size() < 2)
        return names.join(QString());
    return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + names.last();
}

QString were(const QStringList &names) {
    return names.size() == 1 ? QStringLiteral("was") : QStringLiteral("were");
}
} // namespace

QString ChainProgress(int blocksDone, const char *verb) {
    QStringList done, rest;
    for (std::size_t i = 0; i < Chain.size(); ++i)
        (int(i) < blocksDone ? done : rest) << blockName(Chain[i]);
    if (done.isEmpty())
        return QStringLiteral("nothing was %1").arg(text(verb));
    if (rest.isEmpty())
        return QStringLiteral("%1 %2 %3").arg(list(done), were(done), text(verb));
    return QStringLiteral("%1 %2 %3, %4 %5 not")
        .arg(list(done), were(done), text(verb), list(rest), were(rest));
}

QString WriteSummary(const LinkHost &host) {
    QStringList stored, unknown, notStored, notSent;
    for (std::size_t i = 0; i < Chain.size(); ++i) {
        if (host.nextOp() == opWritePage && Chain[i] != host.target)
            continue;
        const QString name = blockName(Chain[i]);
        switch (host.writes[i]) {
        case BlockWrite::Stored:
            stored << name;
            break;
        case BlockWrite::Unknown:
            unknown << name;
            break;
        case BlockWrite::NotStored:
            notStored << name;
            break;
        case BlockWrite::NotSent:
            notSent << name;
            break;
        }
    }
    QStringList parts;
    if (!stored.isEmpty())
        parts << QStringLiteral("%1 %2 written").arg(list(stored), were(stored));
    if (!unknown.isEmpty())
        parts << QStringLiteral("it is not known whether %1 %2 written")
                     .arg(list(unknown), were(unknown));
    if (!notStored.isEmpty())
        parts << QStringLiteral("%1 %2 not stored").arg(list(notStored), were(notStored));
    if (!notSent.isEmpty())
        parts << QStringLiteral("%1 %2 not sent").arg(list(notSent), were(notSent));
    return parts.join(QStringLiteral("; "));
}

namespace {
QString notKnown(std::uint8_t block) {
    return QStringLiteral("It is not known whether %1 was written.").arg(blockName(block));
}

bool anyUnknown(const LinkHost &host) {
    return std::find(host.writes.begin(), host.writes.end(), BlockWrite::Unknown) !=
           host.writes.end();
}

// The port could not be opened again after a reply: the line is gone, and the
// message says what the running operation had done.
void portLost(LinkHost &host, const QString &cause) {
    QString done;
    switch (host.nextOp()) {
    case opWritePage:
    case opWriteAll:
        done = WriteSummary(host);
        break;
    case opReadAll:
        done = ChainProgress(host.blocksDone, "read");
        break;
    case opReadPage:
        done = QStringLiteral("%1 %2").arg(blockName(host.target),
                                           host.blocksDone > 0 ? QStringLiteral("was read")
                                                               : QStringLiteral("was not read"));
        break;
    default:
        break;
    }
    QString message = QStringLiteral("The serial port could not be opened again after the "
                                     "controller's reply");
    message += done.isEmpty() ? QStringLiteral(".") : QStringLiteral(": %1.").arg(done);
    const QString why = cause.simplified();
    if (!why.isEmpty())
        message += u' ' + why + (why.endsWith(u'.') ? QString() : QStringLiteral("."));
    host.stopConnectTimer();
    EndOperation(host);
    host.closePort();
    ForgetController(host, ControllerIdentity());
    host.linkLost();
    host.showError(message);
}

// The write of block got no acknowledgement that tells (none came, or a
// garbled one): what the controller holds now is read, to tell whether it was
// stored. why: "The controller did not acknowledge the Basic write".
void confirmWrite(LinkHost &host, std::uint8_t block, const QString &why) {
    host.pending.clear();
    host.stopReplyTimer();
    host.unconfirmed = why;
    // A late acknowledgement is dropped with the bytes of the old port.
    if (!RestartPort(host))
        return;
    host.step = LinkStep::Confirm;
    ++host.stepsPlanned;
    SendReadRequest(host, block);
}

void confirmRead(LinkHost &host, std::uint8_t block, const QByteArray &held) {
    takeHeld(host, block, held);
    const std::size_t i = std::size_t(chainIndex(block));
    const bool stored = held == host.prepared[i];
    host.writes[i] = stored ? BlockWrite::Stored : BlockWrite::NotStored;
    QString message = QStringLiteral("%1; reading it back shows it was %2.")
                          .arg(host.unconfirmed,
                               stored ? QStringLiteral("stored") : QStringLiteral("not stored"));
    if (host.nextOp() == opWriteAll)
        message += QStringLiteral(" Write Flash stopped: %1.").arg(WriteSummary(host));
    EndOperation(host);
    host.showError(message);
    RestartPort(host);
}

// The next request of a write: the backup's reads while the controller's
// values are not all known, the backup itself, then the next block to write.
void continueWrite(LinkHost &host) {
    if (host.backupBeforeWriting && !host.backedUp) {
        for (std::uint8_t block : Chain) {
            if (!host.held.knows(block)) {
                host.step = LinkStep::Backup;
                SendReadRequest(host, block);
                return;
            }
        }
        const BackupResult saved =
            SaveBackup(host.backupFolder, host.held, QDateTime::currentDateTime());
        if (!saved.error.isEmpty()) {
            EndOperation(host);
            host.showError(saved.error + QStringLiteral(" Nothing was written."));
            return;
        }
        host.backedUp = true;
        host.lastBackup = saved.path;
    }
    host.step = LinkStep::Request;
    SendWriteRequest(host, host.nextOp() == opWritePage
                               ? host.target
                               : Chain[std::size_t(std::min(host.blocksDone, 2))]);
}

// The next read of a fetch, or its end once every block is known.
void continueFetch(LinkHost &host) {
    for (std::uint8_t block : Chain) {
        if (!host.held.knows(block)) {
            host.step = LinkStep::Fetch;
            SendReadRequest(host, block);
            return;
        }
    }
    EndOperation(host);
    host.fetchDone();
}

int writeSteps(const LinkHost &host, int blocks) {
    return backupReads(host) + blocks * (host.readBackAfterWriting ? 2 : 1);
}
} // namespace

void StartReadPage(LinkHost &host, std::uint8_t block) {
    begin(host, opReadPage, block, 1);
    SendReadRequest(host, block);
}

void StartWritePage(LinkHost &host, std::uint8_t block) {
    prepareWrites(host, std::array<std::uint8_t, 1>{block});
    begin(host, opWritePage, block, writeSteps(host, 1));
    continueWrite(host);
}

void StartReadAll(LinkHost &host) {
    begin(host, opReadAll, 0, int(Chain.size()));
    SendReadRequest(host, Chain.front());
}

void StartWriteAll(LinkHost &host) {
    prepareWrites(host, Chain);
    begin(host, opWriteAll, 0, writeSteps(host, int(Chain.size())));
    continueWrite(host);
}

void StartFetch(LinkHost &host) {
    begin(host, opFetch, 0, unknownBlocks(host));
    continueFetch(host);
}

void ForgetController(LinkHost &host, const ControllerIdentity &identity) {
    host.held.reset(identity);
    host.backedUp = false;
    host.lastBackup.clear();
    host.heldChanged();
}

void EndOperation(LinkHost &host) {
    host.pending.clear();
    host.step = LinkStep::Request;
    host.stopReplyTimer();
    host.blocksDone = 0;
    host.setNextOp(opIdle);
}

void SendConnectRequest(LinkHost &host) {
    BlockingWait(IdentityWaitMs);
    if (!host.sendFrame(BuildIdentityRequest())) {
        // Without the timer no further request follows: the user disconnects.
        host.showError(QStringLiteral("Cannot connect to controller!"));
        return;
    }
    host.showProgress({QStringLiteral("Connecting"), QStringLiteral("waiting for the controller"),
                       ++host.connectAttempts, 0});
    // Every repetition starts a fresh reply: bytes of an earlier answer, cut
    // short, are never glued to the next.
    host.pending.expect(blkInfo, ReplyKind::Identity);
    BlockingWait(IdentityWaitMs);
    host.setLineSpeed(LineSpeed);
    host.startConnectTimer();
}

bool RestartPort(LinkHost &host) {
    try {
        host.restartPort();
        return true;
    } catch (const ECommsError &e) {
        portLost(host, e.message());
        return false;
    }
}

void SendReadRequest(LinkHost &host, std::uint8_t block) {
    BlockingWait(RequestWaitMs);
    if (send(host, BuildReadRequest(block), block, ReplyKind::Read))
        return;
    if (host.step == LinkStep::Confirm) {
        const QString message = QStringLiteral("%1, and it could not be read back. %2")
                                    .arg(host.unconfirmed, notKnown(block));
        EndOperation(host);
        host.showError(message);
        return;
    }
    EndOperation(host);
    host.showError(QStringLiteral("Communication error!"));
}

void SendWriteRequest(LinkHost &host, std::uint8_t block) {
    const QByteArray frame =
        BuildWriteRequest(block, host.prepared[std::size_t(chainIndex(block))]);
    BlockingWait(RequestWaitMs);
    if (!send(host, frame, block, ReplyKind::Acknowledgement)) {
        EndOperation(host);
        host.showError(QStringLiteral("Cannot send to controller!"));
        return;
    }
    // Sent: from now on the block may be stored, whatever comes back.
    host.writes[std::size_t(chainIndex(block))] = BlockWrite::Unknown;
}

void HandleInfoReply(LinkHost &host, const TRxBuffer &buf) {
    if (buf.delivered() < InfoReplyLength)
        return;
    host.stopConnectTimer();
    const ControllerIdentity identity = DecodeIdentity(buf);
    // A new connection: nothing is known of what this controller holds.
    ForgetController(host, identity);
    host.takeIdentity(identity);
    host.linkReady();
    host.setNextOp(opIdle);
    RestartPort(host);
}

namespace {
// The names of the blocks after block in the chain: "Pedal Assist and Throttle Handle".
QString blocksAfter(std::uint8_t block) {
    QStringList names;
    for (int i = chainIndex(block) + 1; i < int(Chain.size()); ++i)
        names << blockName(Chain[std::size_t(i)]);
    return names.join(QStringLiteral(" and "));
}

// A write is confirmed (read back, or acknowledged when nothing is read back):
// the next block of Write Flash, or the message that ends the write.
void writeConfirmed(LinkHost &host, std::uint8_t block) {
    if (host.nextOp() == opWriteAll && block != Chain.back()) {
        continueWrite(host);
        return;
    }
    host.showSuccess(host.nextOp() == opWritePage ? text(BlockOf(block)->writeSuccess)
                                                  : QStringLiteral("Flash write successful"));
    EndOperation(host);
}

// The read-back of a written block: what the controller holds now, compared
// byte for byte with what it acknowledged.
void checkReadBack(LinkHost &host, std::uint8_t block, const QByteArray &held) {
    takeHeld(host, block, held);
    if (!RestartPort(host))
        return;
    const QByteArray sent = host.prepared[std::size_t(chainIndex(block))];
    if (held == sent) {
        writeConfirmed(host, block);
        return;
    }
    const QList<Mismatch> mismatches =
        ReadBackMismatches(block, sent, held, host.held.values().identity);
    QString message = ReadBackReport(block, mismatches);
    if (host.nextOp() == opWriteAll && block != Chain.back())
        message += QStringLiteral(" Write Flash stopped: %1 %2 not written.")
                       .arg(blocksAfter(block), chainIndex(block) == 1 ? QStringLiteral("was")
                                                                       : QStringLiteral("were"));
    EndOperation(host);
    host.showError(message);
    if (!mismatches.isEmpty())
        host.showField(mismatches.first().field);
}

// A block read: into the held values only for a backup or a fetch, compared
// for a read-back, else taken into the pages, then the next block of Read
// Flash, or the message that ends a single read.
void handleRead(LinkHost &host, std::uint8_t block, const TRxBuffer &buf) {
    if (!holdsReadReply(buf, block))
        return;
    switch (host.step) {
    case LinkStep::Backup:
        takeHeld(host, block, dataOf(buf, block));
        if (RestartPort(host))
            continueWrite(host);
        return;
    case LinkStep::Fetch:
        takeHeld(host, block, dataOf(buf, block));
        if (RestartPort(host))
            continueFetch(host);
        return;
    case LinkStep::ReadBack:
        checkReadBack(host, block, dataOf(buf, block));
        return;
    case LinkStep::Confirm:
        confirmRead(host, block, dataOf(buf, block));
        return;
    case LinkStep::Request:
        break;
    }
    takeBlock(host, block, buf);
    if (!RestartPort(host))
        return;
    const bool last = block == Chain.back();
    if (host.nextOp() == opReadPage || last) {
        const QString message = host.nextOp() == opReadPage
                                    ? text(BlockOf(block)->readSuccess)
                                    : QStringLiteral("Flash read successful");
        // Deliveries handled while the box is open still see the operation pending.
        host.showSuccess(message);
        EndOperation(host);
        return;
    }
    SendReadRequest(host, Chain[std::size_t(chainIndex(block) + 1)]);
}

// A block write acknowledged: the next block of Write Flash, or the message that
// ends the write.
void handleWriteAck(LinkHost &host, std::uint8_t block, const TRxBuffer &buf) {
    if (buf.delivered() < AckLength)
        return;
    if (!acknowledged(host, block, buf[1]))
        return;
    if (!RestartPort(host))
        return;
    if (host.readBackAfterWriting) {
        host.step = LinkStep::ReadBack;
        SendReadRequest(host, block);
        return;
    }
    // Unread, the block counts as holding what the controller acknowledged.
    takeHeld(host, block, host.prepared[std::size_t(chainIndex(block))]);
    writeConfirmed(host, block);
}
} // namespace

void HandleBasicRead(LinkHost &host, const TRxBuffer &buf) {
    handleRead(host, blkBasic, buf);
}

void HandlePASRead(LinkHost &host, const TRxBuffer &buf) {
    handleRead(host, blkPAS, buf);
}

void HandleThrRead(LinkHost &host, const TRxBuffer &buf) {
    handleRead(host, blkThrottle, buf);
}

void HandleBasicWriteAck(LinkHost &host, const TRxBuffer &buf) {
    handleWriteAck(host, blkBasic, buf);
}

void HandlePASWriteAck(LinkHost &host, const TRxBuffer &buf) {
    handleWriteAck(host, blkPAS, buf);
}

void HandleThrWriteAck(LinkHost &host, const TRxBuffer &buf) {
    handleWriteAck(host, blkThrottle, buf);
}

namespace {
struct Route {
    std::uint8_t block;
    ReplyKind kind;
    void (*handler)(LinkHost &host, const TRxBuffer &buf);
};

const std::array<Route, 7> Routes = {{
    {blkInfo, ReplyKind::Identity, HandleInfoReply},
    {blkBasic, ReplyKind::Read, HandleBasicRead},
    {blkBasic, ReplyKind::Acknowledgement, HandleBasicWriteAck},
    {blkPAS, ReplyKind::Read, HandlePASRead},
    {blkPAS, ReplyKind::Acknowledgement, HandlePASWriteAck},
    {blkThrottle, ReplyKind::Read, HandleThrRead},
    {blkThrottle, ReplyKind::Acknowledgement, HandleThrWriteAck},
}};
} // namespace

void RouteReply(LinkHost &host, const QByteArray &delivery) {
    const std::uint8_t block = host.pending.block();
    const ReplyKind kind = host.pending.kind();
    const std::optional<QByteArray> reply = host.pending.take(delivery);
    if (!reply)
        return;
    host.stopReplyTimer();
    const TRxBuffer buf(reply->constData(), std::size_t(reply->size()));
    for (const Route &route : Routes) {
        if (route.block == block && route.kind == kind) {
            route.handler(host, buf);
            return;
        }
    }
}

void HandleReplyTimeout(LinkHost &host) {
    if (!host.pending.active() || host.pending.kind() == ReplyKind::Identity)
        return;
    const std::uint8_t block = host.pending.block();
    const bool reading = host.pending.kind() == ReplyKind::Read;
    const int op = host.nextOp();
    const int done = host.blocksDone;
    const QString check =
        QStringLiteral("Check the cable and the controller's power, then try again.");
    // An acknowledgement that never came: the block may be stored or not.
    if (host.step == LinkStep::Request && !reading) {
        confirmWrite(host, block,
                     QStringLiteral("The controller did not acknowledge the %1 write")
                         .arg(blockName(block)));
        return;
    }
    QString message;
    switch (host.step) {
    case LinkStep::Confirm:
        message = QStringLiteral("%1, and did not answer its read-back either. %2 %3")
                      .arg(host.unconfirmed, notKnown(block), check);
        if (op == opWriteAll)
            message += QStringLiteral(" Write Flash stopped: %1.").arg(WriteSummary(host));
        EndOperation(host);
        host.showError(message);
        RestartPort(host);
        return;
    case LinkStep::Backup:
        message = QStringLiteral("The controller did not answer the %1 read for the backup. %2 "
                                 "Nothing was written.")
                      .arg(blockName(block), check);
        break;
    case LinkStep::ReadBack:
        message = QStringLiteral("The controller acknowledged the %1 write but did not answer its "
                                 "read-back. %2")
                      .arg(blockName(block), check);
        break;
    case LinkStep::Request:
    case LinkStep::Fetch:
        message = QStringLiteral("The controller did not answer the %1 %2. %3")
                      .arg(blockName(block),
                           reading ? QStringLiteral("read") : QStringLiteral("write"), check);
        break;
    }
    // Write Flash counts the blocks acknowledged, Read Flash the blocks read.
    if ((op == opReadAll || op == opWriteAll) && done > 0)
        message += u' ' + ChainProgress(done, op == opReadAll ? "read" : "written") + u'.';
    EndOperation(host);
    host.showError(message);
    // A reply that comes late is dropped with the bytes of the old port.
    RestartPort(host);
}

void HandleLinkLost(LinkHost &host) {
    const int op = host.nextOp();
    const int done = host.blocksDone;
    // A single read or write whose reply has come is over but for its message.
    const bool awaited = host.pending.active() && host.pending.kind() != ReplyKind::Identity;
    const std::uint8_t block = awaited ? host.pending.block() : 0;
    QString message;
    switch (awaited || op == opReadAll || op == opWriteAll ? op : opIdle) {
    case opReadAll:
        message = QStringLiteral("The connection was lost during Read Flash: %1.")
                      .arg(ChainProgress(done, "read"));
        break;
    case opWriteAll:
        message = QStringLiteral("The connection was lost during Write Flash: %1.")
                      .arg(anyUnknown(host) ? WriteSummary(host) : ChainProgress(done, "written"));
        break;
    case opReadPage:
        message = QStringLiteral("The connection was lost during the %1 read: it was not read.")
                      .arg(blockName(block));
        break;
    case opWritePage:
        if (host.step == LinkStep::Backup)
            message = QStringLiteral("The connection was lost during the %1 write: nothing was "
                                     "written.")
                          .arg(blockName(host.target));
        else if (host.step == LinkStep::ReadBack)
            message = QStringLiteral("The connection was lost during the %1 write: the controller "
                                     "acknowledged it, but it was not read back.")
                          .arg(blockName(block));
        else
            message = QStringLiteral("The connection was lost during the %1 write: it is not "
                                     "known whether it was written.")
                          .arg(blockName(block));
        break;
    default:
        message = QStringLiteral("The connection to the controller was lost. Check the cable "
                                 "and the adapter, then connect again.");
        break;
    }
    host.stopConnectTimer();
    EndOperation(host);
    host.closePort();
    ForgetController(host, ControllerIdentity());
    host.linkLost();
    host.showError(message);
}
