// TMainForm: the handlers that start link operations and route received bytes.
#include "app/Main.h"
#include "app/fields/TFixedList.h"
#include "platform/TComm.h"
#include "protocol/Communication.h"
#include "protocol/Frames.h"

#include <QPushButton>
#include <QTimer>
#include <array>

namespace {
// A reply is told apart only by its first byte and the operation waited for.
struct Route {
    std::uint8_t firstByte;
    std::array<int, 2> pending; // the values of next_op it answers
    void (*handler)(TMainForm &form, const TRxBuffer &buf);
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

void TMainForm::btnPortConnectClick() {
    CommPort->SetCommName(cbbPort->currentText());
    CommPort->SetBaudRate(1200);
    // A port that cannot be opened ends the handler here, in the general error box.
    CommPort->StartComm();
    TimerConnect->stop();
    btnPortDisconnect->setEnabled(true);
    btnPortConnect->setEnabled(false);
    next_op = opConnect;
    SendConnectRequest(*this);
}

void TMainForm::btnPortDisconnectClick() {
    TimerConnect->stop();
    CommPort->StopComm();
    btnPortDisconnect->setEnabled(false);
    btnPortConnect->setEnabled(true);
    disableBlockButtons();
}

void TMainForm::TimerConnectTimer() {
    TimerConnect->stop();
    SendConnectRequest(*this);
}

void TMainForm::btnBasReadClick() {
    next_op = opReadPage;
    SendReadRequest(*this, blkBasic);
}

void TMainForm::btnPASReadClick() {
    next_op = opReadPage;
    SendReadRequest(*this, blkPAS);
}

void TMainForm::btnThrReadClick() {
    next_op = opReadPage;
    SendReadRequest(*this, blkThrottle);
}

void TMainForm::btnBasWriteClick() {
    next_op = opWritePage;
    SendWriteRequest(*this, blkBasic);
}

void TMainForm::btnPASWriteClick() {
    next_op = opWritePage;
    SendWriteRequest(*this, blkPAS);
}

void TMainForm::btnThrWriteClick() {
    next_op = opWritePage;
    SendWriteRequest(*this, blkThrottle);
}

void TMainForm::btnReadFlashClick() {
    next_op = opReadAll;
    SendReadRequest(*this, blkBasic);
}

void TMainForm::btnWriteFlashClick() {
    next_op = opWriteAll;
    SendWriteRequest(*this, blkBasic);
}

void TMainForm::CommPortReceiveData(QObject *, const char *Buffer, quint16 BufferLength) {
    // Each delivery is one whole reply; nothing carries over to the next.
    const TRxBuffer buf(Buffer, BufferLength);
    for (const Route &route : Routes) {
        if (buf[0] == route.firstByte &&
            (next_op == route.pending[0] || next_op == route.pending[1])) {
            route.handler(*this, buf);
            return;
        }
    }
}
