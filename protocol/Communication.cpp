#include "protocol/Communication.h"

#include "platform/BlockingWait.h"
#include "platform/Exceptions.h"
#include "platform/TComm.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "protocol/WriteAcknowledgements.h"

#include <array>

namespace {
constexpr quint32 LineSpeed = 1200;
// Fixed waits that give the controller time between frames.
constexpr int IdentityWaitMs = 80; // before and after the identity request
constexpr int RequestWaitMs = 50;  // before a read or write request
// An acknowledgement is the block command and the index.
constexpr int AckLength = 2;

bool send(LinkHost &host, const QByteArray &frame) {
    return host.link().WriteCommData(frame.constData(), quint16(frame.size()));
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
}

QString text(const char *latin1) {
    return QString::fromLatin1(latin1);
}

void reportRejection(LinkHost &host, std::uint8_t block, int index) {
    if (const auto report = RejectionFor(block, index))
        host.showRejection(*report);
}

bool accepted(std::uint8_t block, int index) {
    return index == BlockOf(block)->successIndex;
}
} // namespace

void SendConnectRequest(LinkHost &host) {
    BlockingWait(IdentityWaitMs);
    if (!send(host, BuildIdentityRequest())) {
        // Without the timer no further request follows: the user disconnects.
        host.showError(QStringLiteral("Cannot connect to controller!"));
        return;
    }
    BlockingWait(IdentityWaitMs);
    host.link().SetBaudRate(LineSpeed);
    host.startConnectTimer();
}

void RestartPort(LinkHost &host) {
    host.link().StopComm();
    host.link().StartComm();
}

void SendReadRequest(LinkHost &host, std::uint8_t block) {
    BlockingWait(RequestWaitMs);
    if (!send(host, BuildReadRequest(block)))
        host.showError(QStringLiteral("Communication error!"));
}

void SendWriteRequest(LinkHost &host, std::uint8_t block) {
    // A field that cannot be encoded ends the write here, before anything is sent.
    const EncodedBlock encoded = EncodeBlock(host.pageValues(), block);
    if (encoded.refusal) {
        if (encoded.refusal->field)
            host.showField(*encoded.refusal->field);
        throw EError(encoded.refusal->message);
    }
    const QByteArray frame = BuildWriteRequest(block, encoded.data);
    BlockingWait(RequestWaitMs);
    if (!send(host, frame))
        host.showError(QStringLiteral("Cannot send to controller!"));
}

void HandleInfoReply(LinkHost &host, const TRxBuffer &buf) {
    if (buf.delivered() < InfoReplyLength)
        return;
    host.stopConnectTimer();
    host.takeIdentity(DecodeIdentity(buf));
    host.linkReady();
    host.nextOp() = opIdle;
    RestartPort(host);
}

void HandleBasicRead(LinkHost &host, const TRxBuffer &buf) {
    if (!holdsReadReply(buf, blkBasic))
        return;
    takeBlock(host, blkBasic, buf);
    RestartPort(host);
    if (host.nextOp() == opReadPage) {
        host.nextOp() = opIdle;
        host.showSuccess(text(BlockOf(blkBasic)->readSuccess));
    } else {
        host.nextOp() = opReadAll;
        SendReadRequest(host, blkPAS);
    }
}

void HandlePASRead(LinkHost &host, const TRxBuffer &buf) {
    if (!holdsReadReply(buf, blkPAS))
        return;
    takeBlock(host, blkPAS, buf);
    RestartPort(host);
    if (host.nextOp() == opReadPage) {
        host.nextOp() = opIdle;
        host.showSuccess(text(BlockOf(blkPAS)->readSuccess));
    } else {
        host.nextOp() = opReadAll;
        SendReadRequest(host, blkThrottle);
    }
}

void HandleThrRead(LinkHost &host, const TRxBuffer &buf) {
    if (!holdsReadReply(buf, blkThrottle))
        return;
    takeBlock(host, blkThrottle, buf);
    RestartPort(host);
    // Deliveries handled while the box is open still see the operation pending.
    host.showSuccess(host.nextOp() == opReadPage ? text(BlockOf(blkThrottle)->readSuccess)
                                                 : QStringLiteral("Flash read successful"));
    host.nextOp() = opIdle;
}

void HandleBasicWriteAck(LinkHost &host, const TRxBuffer &buf) {
    if (buf.delivered() < AckLength)
        return;
    const int index = buf[1];
    reportRejection(host, blkBasic, index);
    if (accepted(blkBasic, index)) {
        if (host.nextOp() == opWriteAll) {
            RestartPort(host);
            SendWriteRequest(host, blkPAS);
        } else {
            host.showSuccess(text(BlockOf(blkBasic)->writeSuccess));
        }
    }
    if (host.nextOp() == opWritePage) {
        host.nextOp() = opIdle;
        RestartPort(host);
    }
}

void HandlePASWriteAck(LinkHost &host, const TRxBuffer &buf) {
    if (buf.delivered() < AckLength)
        return;
    const int index = buf[1];
    const bool ok = accepted(blkPAS, index);
    reportRejection(host, blkPAS, index);
    if (ok && host.nextOp() == opWriteAll) {
        RestartPort(host);
        SendWriteRequest(host, blkThrottle);
    }
    if (host.nextOp() == opWritePage) {
        host.nextOp() = opIdle;
        RestartPort(host);
        if (ok)
            host.showSuccess(text(BlockOf(blkPAS)->writeSuccess));
    }
}

void HandleThrWriteAck(LinkHost &host, const TRxBuffer &buf) {
    if (buf.delivered() < AckLength)
        return;
    const int index = buf[1];
    if (accepted(blkThrottle, index)) {
        RestartPort(host);
        host.showSuccess(host.nextOp() == opWritePage ? text(BlockOf(blkThrottle)->writeSuccess)
                                                      : QStringLiteral("Flash write successful"));
        host.nextOp() = opIdle;
        return;
    }
    reportRejection(host, blkThrottle, index);
    // A single-block write ends here as it does for the other two blocks.
    if (host.nextOp() == opWritePage) {
        host.nextOp() = opIdle;
        RestartPort(host);
    }
}

namespace {
// A reply is told apart only by its first byte and the operation waited for.
struct Route {
    std::uint8_t firstByte;
    std::array<int, 2> pending; // the values of next_op it answers
    void (*handler)(LinkHost &host, const TRxBuffer &buf);
};

const std::array<Route, 7> Routes = {{
    {blkInfo, {opConnect, opConnect}, HandleInfoReply},
    {blkBasic, {opReadPage, opReadAll}, HandleBasicRead},
    {blkBasic, {opWritePage, opWriteAll}, HandleBasicWriteAck},
    {blkPAS, {opReadPage, opReadAll}, HandlePASRead},
    {blkPAS, {opWritePage, opWriteAll}, HandlePASWriteAck},
    {blkThrottle, {opReadPage, opReadAll}, HandleThrRead},
    {blkThrottle, {opWritePage, opWriteAll}, HandleThrWriteAck},
}};
} // namespace

void RouteReply(LinkHost &host, const TRxBuffer &buf) {
    const int op = host.nextOp();
    for (const Route &route : Routes) {
        if (buf[0] == route.firstByte && (op == route.pending[0] || op == route.pending[1])) {
            route.handler(host, buf);
            return;
        }
    }
}
