// TMainForm: the handlers that start link operations, route received bytes, and
// the window's side of the conversation (what it shows, what it takes).
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/PageFields.h"
#include "app/TProgressLine.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "common/EscapedText.h"
#include "common/Preferences.h"
#include "platform/MessageBoxes.h"
#include "platform/TComm.h"
#include "protocol/Communication.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/WriteAcknowledgements.h"

#include <QAction>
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
    ConnectGuarded(this, TimerReply, &QTimer::timeout, &TMainForm::TimerReplyTimer);
    ConnectGuarded(this, TimerProgress, &QTimer::timeout, &TMainForm::TimerProgressTimer);
    ConnectGuarded(this, mnBackupBeforeWriting, &QAction::triggered,
                   &TMainForm::mnBackupBeforeWritingClick);
    ConnectGuarded(this, mnReadBackAfterWriting, &QAction::triggered,
                   &TMainForm::mnReadBackAfterWritingClick);
    connect(CommPort, &TComm::OnReceiveData, this,
            [this](QObject *sender, const char *buffer, quint16 length) {
                Guarded([&] { CommPortReceiveData(sender, buffer, length); });
            });
    connect(CommPort, &TComm::OnLinkLost, this,
            [this](QObject *sender) { Guarded([&] { CommPortLinkLost(sender); }); });
}

void TMainForm::btnPortConnectClick() {
    CommPort->SetCommName(cbbPort->currentText());
    CommPort->SetBaudRate(1200);
    // A port that cannot be opened ends the handler here, in the general error box.
    CommPort->StartComm();
    TimerConnect->stop();
    btnPortDisconnect->setEnabled(true);
    btnPortConnect->setEnabled(false);
    pending.clear();
    connectAttempts = 0;
    setNextOp(opConnect);
    SendConnectRequest(*this);
}

void TMainForm::btnPortDisconnectClick() {
    TimerConnect->stop();
    // A request in flight is given up with the port.
    if (next_op != opConnect)
        EndOperation(*this);
    pending.clear();
    CommPort->StopComm();
    btnPortDisconnect->setEnabled(false);
    btnPortConnect->setEnabled(true);
    connected_ = false;
    disableBlockButtons();
    hideProgress();
    // What this controller holds is no longer known: no field is marked against it.
    ForgetController(*this, ControllerIdentity());
}

void TMainForm::TimerConnectTimer() {
    TimerConnect->stop();
    SendConnectRequest(*this);
}

void TMainForm::btnBasReadClick() {
    StartReadPage(*this, blkBasic);
}

void TMainForm::btnPASReadClick() {
    StartReadPage(*this, blkPAS);
}

void TMainForm::btnThrReadClick() {
    StartReadPage(*this, blkThrottle);
}

void TMainForm::btnBasWriteClick() {
    StartWritePage(*this, blkBasic);
}

void TMainForm::btnPASWriteClick() {
    StartWritePage(*this, blkPAS);
}

void TMainForm::btnThrWriteClick() {
    StartWritePage(*this, blkThrottle);
}

void TMainForm::btnReadFlashClick() {
    StartReadAll(*this);
}

void TMainForm::btnWriteFlashClick() {
    StartWriteAll(*this);
}

void TMainForm::CommPortReceiveData(QObject *, const char *Buffer, quint16 BufferLength) {
    RouteReply(*this, QByteArray(Buffer, BufferLength));
}

void TMainForm::CommPortLinkLost(QObject *) {
    HandleLinkLost(*this);
}

void TMainForm::TimerReplyTimer() {
    HandleReplyTimeout(*this);
}

void TMainForm::TimerProgressTimer() {
    if (next_op != opIdle)
        ProgressLine->show();
}

void TMainForm::mnBackupBeforeWritingClick() {
    backupBeforeWriting = mnBackupBeforeWriting->isChecked();
    SaveWriteSwitches({backupBeforeWriting, readBackAfterWriting});
}

void TMainForm::mnReadBackAfterWritingClick() {
    readBackAfterWriting = mnReadBackAfterWriting->isChecked();
    SaveWriteSwitches({backupBeforeWriting, readBackAfterWriting});
}

// --- the link's view of the window ---

void TMainForm::setNextOp(int op) {
    next_op = op;
    refreshCommandStates();
    if (op == opIdle)
        hideProgress();
}

void TMainForm::refreshCommandStates() {
    const bool running = BlockOperationRunning(next_op);
    for (QPushButton *b : blockButtons())
        b->setEnabled(connected_ && !running);
    // The switches too: a write plans its steps as it starts.
    for (QAction *a :
         {mnLoad, mnRestoreBackup, mnCompare, mnBackupBeforeWriting, mnReadBackAfterWriting})
        a->setEnabled(!running);
}

void TMainForm::showProgress(const LinkProgress &progress) {
    ProgressLine->setProgress(progress);
    // Shown only once the operation has run for a while, then kept up to date.
    if (!ProgressLine->isVisible() && !TimerProgress->isActive())
        TimerProgress->start();
}

void TMainForm::hideProgress() {
    TimerProgress->stop();
    ProgressLine->hide();
}

bool TMainForm::sendFrame(const QByteArray &frame) {
    return CommPort->WriteCommData(frame.constData(), quint16(frame.size()));
}

void TMainForm::setLineSpeed(quint32 baud) {
    CommPort->SetBaudRate(baud);
}

void TMainForm::restartPort() {
    // A port closed meanwhile (Disconnect, a lost line) stays closed.
    if (!CommPort->IsOpen())
        return;
    CommPort->StopComm();
    CommPort->StartComm();
}

void TMainForm::closePort() {
    CommPort->StopComm();
}

void TMainForm::startReplyTimer(int ms) {
    TimerReply->start(ms);
}

void TMainForm::stopReplyTimer() {
    TimerReply->stop();
}

void TMainForm::linkLost() {
    TimerConnect->stop();
    btnPortDisconnect->setEnabled(false);
    btnPortConnect->setEnabled(true);
    connected_ = false;
    disableBlockButtons();
}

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
        shownIn[i]->setText(EscapedText(identity.*ControllerInfo[i].text));
    // The choices of an earlier controller go first; the typed text stays.
    cbbBasLowBat->clearItems();
    cbbBasLowBat->setItems(LowBatteryChoicesFor(identity));
    // The bound takes effect at the next set; the value shown stays as it is.
    if (identity.maxCurrentAmperes)
        speBasCurrLim->setMaximum(*identity.maxCurrentAmperes);
}

void TMainForm::linkReady() {
    btnPortDisconnect->setEnabled(true);
    connected_ = true;
    refreshCommandStates();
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
    // The operation is over but for its message.
    hideProgress();
    ShowMessage(
        {this, QStringLiteral("ERROR"), text, MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok});
}

void TMainForm::showSuccess(const QString &text) {
    hideProgress();
    ShowMessage({this, QStringLiteral("Information"), text, MsgIcon::Information, MsgButtons::Ok,
                 MsgResult::Ok});
}

void TMainForm::showRejection(const RejectionReport &report) {
    hideProgress();
    // The page shown while the box is open stays until the user has read it.
    ShowMessage({this, QStringLiteral("Error"), report.message, MsgIcon::Warning, MsgButtons::Ok,
                 MsgResult::Ok});
    showField(report.field);
}
