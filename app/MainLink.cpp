// TMainForm: the handlers that start link operations, route received bytes, and
// the window's side of the conversation (what it shows, what it takes).
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/PageFields.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "platform/MessageBoxes.h"
#include "platform/TComm.h"
#include "protocol/Communication.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/WriteAcknowledgements.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

void TMainForm::connectLinkHandlers() {
    ConnectGuarded(this, btnBasRead, &QPushButton::clicked, &TMainForm::btnBasReadClick);
    ConnectGuarded(this, btnBasWrite, &QPushButton::clicked, &TMainForm::btnBasWriteClick);
    ConnectGuarded(this, btnPASRead, &QPushButton::clicked, &TMainForm::btnPASReadClick);
    ConnectGuarded(this, btnPASWrite, &QPushButton::clicked, &TMainForm::btnPASWriteClick);
    ConnectGuarded(this, btnThrRead, &QPushButton::clicked, &TMainForm::btnThrReadClick);
    ConnectGuarded(this, btnThrWrite, &QPushButton::clicked, &TMainForm::btnThrWriteClick);
    ConnectGuarded(this, btnReadFlash, &QPushButton::clicked, &TMainForm::btnReadFlashClick);
    ConnectGuarded(this, btnWriteFlash, &QPushButton::clicked, &TMainForm::btnWriteFlashClick);
    ConnectGuarded(this, btnPortConnect, &QPushButton::clicked, &TMainForm::btnPortConnectClick);
    ConnectGuarded(this, btnPortDisconnect, &QPushButton::clicked,
                   &TMainForm::btnPortDisconnectClick);
    ConnectGuarded(this, TimerConnect, &QTimer::timeout, &TMainForm::TimerConnectTimer);
    connect(CommPort, &TComm::OnReceiveData, this,
            [this](QObject *sender, const char *buffer, quint16 length) {
                Guarded([&] { CommPortReceiveData(sender, buffer, length); });
            });
}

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
    RouteReply(*this, TRxBuffer(Buffer, BufferLength));
}

// --- the link's view of the window ---

void TMainForm::startConnectTimer() {
    TimerConnect->start();
}

void TMainForm::stopConnectTimer() {
    TimerConnect->stop();
}

Settings TMainForm::pageValues() const {
    return CaptureSettings(*this);
}

void TMainForm::takeIdentity(const ControllerIdentity &identity) {
    Identity = identity;
    const std::array<TDisplayField *, ControllerInfo.size()> shownIn = {
        lbManuf, lbModel, lbHWVer, lbFWVer, lbNomVolt, lbMaxCurr};
    for (std::size_t i = 0; i < ControllerInfo.size(); ++i)
        shownIn[i]->setText(identity.*ControllerInfo[i].text);
    // The choices of an earlier controller go first; the typed text stays.
    cbbBasLowBat->clearItems();
    cbbBasLowBat->setItems(LowBatteryChoicesFor(identity));
    // The bound takes effect at the next set; the value shown stays as it is.
    if (identity.maxCurrentAmperes)
        speBasCurrLim->setMaximum(*identity.maxCurrentAmperes);
}

void TMainForm::linkReady() {
    btnPortDisconnect->setEnabled(true);
    for (QPushButton *b : blockButtons())
        b->setEnabled(true);
}

void TMainForm::takeBlock(std::uint8_t block, const Settings &settings, FieldSet fields) {
    // A Basic block brings the low-battery choices of the nominal voltage on show.
    if (block == blkBasic) {
        cbbBasLowBat->clearItems();
        const QStringList choices = LowBatteryChoicesFor(Identity);
        if (!choices.isEmpty())
            cbbBasLowBat->setItems(choices);
    }
    ApplySettings(*this, settings, fields, LowBatteryTake::Choice);
}

void TMainForm::showField(FieldId field) {
    pctrlProfile->setCurrentIndex(int(Info(field).page));
    FieldWidget(*this, field)->setFocus();
}

void TMainForm::showError(const QString &text) {
    ShowMessage(
        {this, QStringLiteral("ERROR"), text, MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok});
}

void TMainForm::showSuccess(const QString &text) {
    ShowMessage({this, QStringLiteral("Information"), text, MsgIcon::Information, MsgButtons::Ok,
                 MsgResult::Ok});
}

void TMainForm::showRejection(const RejectionReport &report) {
    // The page shown while the box is open stays until the user has read it.
    ShowMessage({this, QStringLiteral("Error"), report.message, MsgIcon::Warning, MsgButtons::Ok,
                 MsgResult::Ok});
    showField(report.field);
}
