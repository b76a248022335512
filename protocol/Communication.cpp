#include "protocol/Communication.h"

#include "app/Main.h"
#include "platform/BlockingWait.h"
#include "platform/MessageBoxes.h"
#include "platform/TComm.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "protocol/WriteAcknowledgements.h"

#include <QPushButton>
#include <QTimer>

namespace {
constexpr quint32 LineSpeed = 1200;
// Fixed waits that give the controller time between frames.
constexpr int IdentityWaitMs = 80; // before and after the identity request
constexpr int RequestWaitMs = 50;  // before a read or write request
// An acknowledgement is the block command and the index.
constexpr int AckLength = 2;

void showError(TMainForm &form, const char *text) {
    ShowMessage({&form, QStringLiteral("ERROR"), QString::fromLatin1(text), MsgIcon::Error,
                 MsgButtons::Ok, MsgResult::Ok});
}

void showSuccess(TMainForm &form, const char *text) {
    ShowMessage({&form, QStringLiteral("Information"), QString::fromLatin1(text),
                 MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok});
}

bool send(TMainForm &form, const QByteArray &frame) {
    return form.CommPort->WriteCommData(frame.constData(), quint16(frame.size()));
}

// Positions past the delivered bytes were never received: decoding them would
// write zeros into the fields.
bool holdsReadReply(const TRxBuffer &reply, std::uint8_t block) {
    return reply.delivered() >= 2 + BlockLength(block);
}
} // namespace

void SendConnectRequest(TMainForm &form) {
    BlockingWait(IdentityWaitMs);
    if (!send(form, BuildIdentityRequest())) {
        // Without the timer no further request follows: the user disconnects.
        showError(form, "Cannot connect to controller!");
        return;
    }
    BlockingWait(IdentityWaitMs);
    form.CommPort->SetBaudRate(LineSpeed);
    form.TimerConnect->start();
}

void RestartPort(TMainForm &form) {
    form.CommPort->StopComm();
    form.CommPort->StartComm();
}

void SendReadRequest(TMainForm &form, std::uint8_t block) {
    BlockingWait(RequestWaitMs);
    if (!send(form, BuildReadRequest(block)))
        showError(form, "Communication error!");
}

void SendWriteRequest(TMainForm &form, std::uint8_t block) {
    // A field that cannot be encoded ends the write here, before anything is sent.
    const QByteArray frame = BuildWriteRequest(block, EncodeBlock(form, block));
    BlockingWait(RequestWaitMs);
    if (!send(form, frame))
        showError(form, "Cannot send to controller!");
}

void HandleInfoReply(TMainForm &form, const TRxBuffer &buf) {
    if (buf.delivered() < InfoReplyLength)
        return;
    form.TimerConnect->stop();
    ShowControllerInfo(form, buf);
    for (QPushButton *b : {form.btnPortDisconnect, form.btnThrWrite, form.btnThrRead,
                           form.btnPASWrite, form.btnPASRead, form.btnBasWrite, form.btnBasRead,
                           form.btnWriteFlash, form.btnReadFlash})
        b->setEnabled(true);
    form.next_op = opIdle;
    RestartPort(form);
}

void HandleBasicRead(TMainForm &form, const TRxBuffer &buf) {
    if (!holdsReadReply(buf, blkBasic))
        return;
    DecodeBlock(form, blkBasic, buf);
    RestartPort(form);
    if (form.next_op == opReadPage) {
        form.next_op = opIdle;
        showSuccess(form, "Basic flash read successful");
    } else {
        form.next_op = opReadAll;
        SendReadRequest(form, blkPAS);
    }
}

void HandlePASRead(TMainForm &form, const TRxBuffer &buf) {
    if (!holdsReadReply(buf, blkPAS))
        return;
    DecodeBlock(form, blkPAS, buf);
    RestartPort(form);
    if (form.next_op == opReadPage) {
        form.next_op = opIdle;
        showSuccess(form, "Pedal Assist flash read successful");
    } else {
        form.next_op = opReadAll;
        SendReadRequest(form, blkThrottle);
    }
}

void HandleThrRead(TMainForm &form, const TRxBuffer &buf) {
    if (!holdsReadReply(buf, blkThrottle))
        return;
    DecodeBlock(form, blkThrottle, buf);
    RestartPort(form);
    // Deliveries handled while the box is open still see the operation pending.
    showSuccess(form, form.next_op == opReadPage ? "Throttle Handle flash read successful"
                                                 : "Flash read successful");
    form.next_op = opIdle;
}

void HandleBasicWriteAck(TMainForm &form, const TRxBuffer &buf) {
    if (buf.delivered() < AckLength)
        return;
    const int index = buf[1];
    ReportRejection(form, blkBasic, index);
    if (index == AckTableOf(blkBasic)->successIndex) {
        if (form.next_op == opWriteAll) {
            RestartPort(form);
            SendWriteRequest(form, blkPAS);
        } else {
            showSuccess(form, "Basic flash write successful");
        }
    }
    if (form.next_op == opWritePage) {
        form.next_op = opIdle;
        RestartPort(form);
    }
}

void HandlePASWriteAck(TMainForm &form, const TRxBuffer &buf) {
    if (buf.delivered() < AckLength)
        return;
    const int index = buf[1];
    const bool accepted = index == AckTableOf(blkPAS)->successIndex;
    ReportRejection(form, blkPAS, index);
    if (accepted && form.next_op == opWriteAll) {
        RestartPort(form);
        SendWriteRequest(form, blkThrottle);
    }
    if (form.next_op == opWritePage) {
        form.next_op = opIdle;
        RestartPort(form);
        if (accepted)
            showSuccess(form, "Pedal Assist flash write successful");
    }
}

void HandleThrWriteAck(TMainForm &form, const TRxBuffer &buf) {
    if (buf.delivered() < AckLength)
        return;
    const int index = buf[1];
    if (index == AckTableOf(blkThrottle)->successIndex) {
        RestartPort(form);
        showSuccess(form, form.next_op == opWritePage ? "Throttle Handle flash write successful"
                                                      : "Flash write successful");
        form.next_op = opIdle;
        return;
    }
    ReportRejection(form, blkThrottle, index);
    // A single-block write ends here as it does for the other two blocks.
    if (form.next_op == opWritePage) {
        form.next_op = opIdle;
        RestartPort(form);
    }
}
