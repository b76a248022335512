#include "protocol/Communication.h"

#include "platform/BlockingWait.h"
#include "platform/Exceptions.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "protocol/WriteAcknowledgements.h"

#include <QStringList>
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

void takeBlock(LinkHost &host, std::uint8_t block, const TRxBuffer &buf) {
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
}

void begin(LinkHost &host, int op) {
    host.pending.clear();
    host.blocksDone = 0;
    host.setNextOp(op);
}

bool send(LinkHost &host, const QByteArray &frame, std::uint8_t block, ReplyKind kind) {
    if (!host.sendFrame(frame))
        return false;
    host.pending.expect(block, kind);
    host.startReplyTimer(PendingReply::TimeoutMs(int(frame.size()), host.pending.length()));
    return true;
}

// The acknowledgement index of a write: a rejection is reported with its
// field; an index that is neither a rejection nor the success is said as it is.
// Either ends the operation. True when the block was stored.
bool acknowledged(LinkHost &host, std::uint8_t block, int index) {
    if (index == BlockOf(block)->successIndex) {
        ++host.blocksDone;
        return true;
    }
    if (const auto report = RejectionFor(block, index)) {
        host.showRejection(*report);
    } else {
        host.showError(QStringLiteral("The controller answered the %1 write with %2, which is "
                                      "neither a success nor a field it rejects.")
                           .arg(blockName(block))
                           .arg(index));
    }
    EndOperation(host);
    RestartPort(host);
    return false;
}
} // namespace

QString ChainProgress(int blocksDone, const char *verb) {
    QStringList done, rest;
    for (std::size_t i = 0; i < Chain.size(); ++i)
        (int(i) < blocksDone ? done : rest) << blockName(Chain[i]);
    auto list = [](const QStringList &names) {
        if (names.size() < 2)
            return names.join(QString());
        return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) +
               QStringLiteral(" and ") + names.last();
    };
    auto were = [](const QStringList &names) {
        return names.size() == 1 ? QStringLiteral("was") : QStringLiteral("were");
    };
    if (done.isEmpty())
        return QStringLiteral("nothing was %1").arg(text(verb));
    if (rest.isEmpty())
        return QStringLiteral("%1 %2 %3").arg(list(done), were(done), text(verb));
    return QStringLiteral("%1 %2 %3, %4 %5 not")
        .arg(list(done), were(done), text(verb), list(rest), were(rest));
}

void StartReadPage(LinkHost &host, std::uint8_t block) {
    begin(host, opReadPage);
    SendReadRequest(host, block);
}

void StartWritePage(LinkHost &host, std::uint8_t block) {
    prepareWrites(host, std::array<std::uint8_t, 1>{block});
    begin(host, opWritePage);
    SendWriteRequest(host, block);
}

void StartReadAll(LinkHost &host) {
    begin(host, opReadAll);
    SendReadRequest(host, Chain.front());
}

void StartWriteAll(LinkHost &host) {
    prepareWrites(host, Chain);
    begin(host, opWriteAll);
    SendWriteRequest(host, Chain.front());
}

void EndOperation(LinkHost &host) {
    host.pending.clear();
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
    // A reply cut by a pause may be completed by its rest after a repetition.
    if (!host.pending.active() || host.pending.kind() != ReplyKind::Identity)
        host.pending.expect(blkInfo, ReplyKind::Identity);
    BlockingWait(IdentityWaitMs);
    host.setLineSpeed(LineSpeed);
    host.startConnectTimer();
}

void RestartPort(LinkHost &host) {
    host.restartPort();
}

void SendReadRequest(LinkHost &host, std::uint8_t block) {
    BlockingWait(RequestWaitMs);
    if (!send(host, BuildReadRequest(block), block, ReplyKind::Read)) {
        EndOperation(host);
        host.showError(QStringLiteral("Communication error!"));
    }
}

void SendWriteRequest(LinkHost &host, std::uint8_t block) {
    const QByteArray frame =
        BuildWriteRequest(block, host.prepared[std::size_t(chainIndex(block))]);
    BlockingWait(RequestWaitMs);
    if (!send(host, frame, block, ReplyKind::Acknowledgement)) {
        EndOperation(host);
        host.showError(QStringLiteral("Cannot send to controller!"));
    }
}

void HandleInfoReply(LinkHost &host, const TRxBuffer &buf) {
    if (buf.delivered() < InfoReplyLength)
        return;
    host.stopConnectTimer();
    host.takeIdentity(DecodeIdentity(buf));
    host.linkReady();
    host.setNextOp(opIdle);
    RestartPort(host);
}

namespace {
// A block read: taken into the pages, then the next block of Read Flash, or the
// message that ends a single read.
void handleRead(LinkHost &host, std::uint8_t block, const TRxBuffer &buf) {
    if (!holdsReadReply(buf, block))
        return;
    takeBlock(host, block, buf);
    RestartPort(host);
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
    RestartPort(host);
    const bool last = block == Chain.back();
    if (host.nextOp() == opWriteAll && !last) {
        SendWriteRequest(host, Chain[std::size_t(chainIndex(block) + 1)]);
        return;
    }
    host.showSuccess(host.nextOp() == opWritePage ? text(BlockOf(block)->writeSuccess)
                                                  : QStringLiteral("Flash write successful"));
    EndOperation(host);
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
    QString message =
        QStringLiteral("The controller did not answer the %1 %2. Check the cable "
                       "and the controller's power, then try again.")
            .arg(blockName(block), reading ? QStringLiteral("read") : QStringLiteral("write"));
    if ((op == opReadAll || op == opWriteAll) && done > 0)
        message += u' ' + ChainProgress(done, reading ? "read" : "written") + u'.';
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
                      .arg(ChainProgress(done, "written"));
        break;
    case opReadPage:
        message = QStringLiteral("The connection was lost during the %1 read: it was not read.")
                      .arg(blockName(block));
        break;
    case opWritePage:
        message = QStringLiteral("The connection was lost during the %1 write: the controller "
                                 "did not confirm it.")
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
    host.linkLost();
    host.showError(message);
}
