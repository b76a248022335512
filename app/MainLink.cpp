// TMainForm: the handlers that start link operations, and the window's side of
// the conversation: what it shows of the link's progress and outcomes, and what
// it takes from the blocks read.
#include "app/GeneralErrorBox.h"
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/PageFields.h"
#include "app/TClickableImage.h"
#include "app/TProgressLine.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "demo/DemoPort.h"
#include "desktop/MessageBoxes.h"
#include "link/ControllerLink.h"
#include "link/OutcomeText.h"
#include "link/Transport.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "serial/SerialPortWatch.h"
#include "serial/TComm.h"
#include "settings/FieldCatalogue.h"
#include "system/EscapedText.h"
#include "system/Exceptions.h"
#include "system/Preferences.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

// Turns clicks into link operations and the link's reports into what the window shows. A click
// only starts an operation, handing the link a snapshot of the pages for a write; results come
// back later as signals, which run guarded so that an exception ends in the error box. next_op
// mirrors the link's current operation and, with Link->connected(), decides which controls are
// enabled and what the status line says. readOntoPages_ remembers which blocks the pages took from
// this controller, and reviewed_ carries the blocks of a write from reviewWanted to confirmWrite.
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
    ConnectGuarded(this, TimerProgress, &QTimer::timeout, &TMainForm::TimerProgressTimer);
    ConnectGuarded(this, mnBackupBeforeWriting, &QAction::triggered,
                   &TMainForm::mnBackupBeforeWritingClick);
    ConnectGuarded(this, mnReadBackAfterWriting, &QAction::triggered,
                   &TMainForm::mnReadBackAfterWritingClick);
    ConnectGuarded(this, mnShowChangesBeforeWriting, &QAction::triggered,
                   &TMainForm::mnShowChangesBeforeWritingClick);
    // What the link reports; a failure in showing it goes to the general error box.
    connect(Link, &ControllerLink::operationChanged, this,
            [this](int op) { Guarded([&] { operationChanged(op); }); });
    connect(Link, &ControllerLink::progress, this,
            [this](const LinkProgress &p) { Guarded([&] { showProgress(p); }); });
    connect(Link, &ControllerLink::identified, this,
            [this](const ControllerIdentity &id) { Guarded([&] { takeIdentity(id); }); });
    connect(Link, &ControllerLink::disconnected, this, [this] { Guarded([&] { linkLost(); }); });
    connect(Link, &ControllerLink::blockTaken, this,
            [this](std::uint8_t block, const Settings &settings, FieldSet fields) {
                Guarded([&] { takeBlock(block, settings, fields); });
            });
    connect(Link, &ControllerLink::heldChanged, this, [this] { Guarded([&] { heldChanged(); }); });
    connect(Link, &ControllerLink::finished, this,
            [this](const LinkOutcome &outcome) { Guarded([&] { showOutcome(outcome); }); });
    showConnectionState();
    showStatus();
}

void TMainForm::btnPortConnectClick() {
    connectedPort_ = selectedPort();
    // A port that cannot be opened ends the handler here, in the general error box.
    if (const std::optional<QString> error = Link->connectTo(connectedPort_))
        throw ECommsError(*error);
}

void TMainForm::btnPortDisconnectClick() {
    // The link is closed first, since the calls below ask it for its state. The handler then
    // resets the window itself and does not depend on a report from the link.
    Link->disconnectPort();
    btnPortDisconnect->setEnabled(false);
    btnPortConnect->setEnabled(true);
    disableBlockButtons();
    hideProgress();
    // The next connection may be to another controller, so no block counts as read from it yet.
    readOntoPages_ = {};
    showConnectionState();
    showStatus();
}

void TMainForm::btnBasReadClick() {
    // Nothing reaches the page here. The values arrive through blockTaken, and takeBlock puts them
    // on the page.
    Link->readBlock(blkBasic);
}

void TMainForm::btnPASReadClick() {
    Link->readBlock(blkPAS);
}

void TMainForm::btnThrReadClick() {
    Link->readBlock(blkThrottle);
}

void TMainForm::btnBasWriteClick() {
    // The pages are captured at the click, so edits made while the write runs are not part of it.
    // The whole of the settings is passed, and the block number tells which part is meant.
    Link->writeBlock(blkBasic, CaptureSettings(*this));
}

void TMainForm::btnPASWriteClick() {
    Link->writeBlock(blkPAS, CaptureSettings(*this));
}

void TMainForm::btnThrWriteClick() {
    Link->writeBlock(blkThrottle, CaptureSettings(*this));
}

void TMainForm::btnReadFlashClick() {
    Link->readAll();
}

void TMainForm::btnWriteFlashClick() {
    // The same snapshot as for a single block, here for all blocks at once.
    Link->writeAll(CaptureSettings(*this));
}

void TMainForm::CommPortReceiveData(QObject *, const char *Buffer, quint16 BufferLength) {
    // The byte array copies the given length, so the caller may reuse its buffer after the call,
    // and zero bytes in the data do not cut it short.
    Link->CommPortReceiveData(QByteArray(Buffer, BufferLength));
}

void TMainForm::TimerProgressTimer() {
    // Leaves the status line in place when there is no progress to show: nothing runs, or a
    // connection attempt is reporting there itself.
    if (next_op == opIdle || next_op == opConnect)
        return;
    StatusLine->hide();
    ProgressLine->show();
}

namespace {
void saveSwitches(const TMainForm &form) {
    // The values go in by position and have to follow the member order of WriteSwitches. All three
    // are saved together, so a click on one switch also writes the present state of the others.
    SaveWriteSwitches({form.mnBackupBeforeWriting->isChecked(),
                       form.mnReadBackAfterWriting->isChecked(),
                       form.mnShowChangesBeforeWriting->isChecked()});
}
} // namespace

void TMainForm::mnBackupBeforeWritingClick() {
    // The link has its own copy of this switch, which has to change together with the menu item.
    Link->backupBeforeWriting = mnBackupBeforeWriting->isChecked();
    saveSwitches(*this);
}

void TMainForm::mnReadBackAfterWritingClick() {
    Link->readBackAfterWriting = mnReadBackAfterWriting->isChecked();
    saveSwitches(*this);
}

void TMainForm::mnShowChangesBeforeWritingClick() {
    // No link setting to update: reviewWanted reads the menu item at the moment it is asked.
    saveSwitches(*this);
}

// --- what the link reports ---

void TMainForm::operationChanged(int op) {
    // Has to be set first, because showConnectionState and refreshCommandStates below decide by
    // it.
    next_op = op;
    if (op == opConnect) {
        // Disconnect is available from the first attempt on, so the user can give up on a
        // controller that does not answer.
        btnPortDisconnect->setEnabled(true);
        btnPortConnect->setEnabled(false);
        showConnectionState();
    }
    refreshCommandStates();
    if (op == opIdle)
        hideProgress();
}

void TMainForm::refreshCommandStates() {
    const bool running = BlockOperationRunning(next_op);
    for (QPushButton *b : blockButtons())
        b->setEnabled(Link->connected() && !running);
    // The switches too: a write plans its steps as it starts.
    for (QAction *a : {mnLoad, mnRestoreBackup, mnCompare, mnHistory, mnBackupBeforeWriting,
                       mnReadBackAfterWriting, mnShowChangesBeforeWriting})
        a->setEnabled(!running);
    refreshUndoActions();
}

void TMainForm::showProgress(const LinkProgress &progress) {
    // Connecting is told by the status line, with its attempts.
    if (next_op == opConnect) {
        showStatus(progress.step);
        return;
    }
    // The line is updated even while hidden, so it shows the latest step when it appears. The
    // timer is started only if it is not already running: reports less than 500 ms apart would
    // otherwise keep pushing the timeout back.
    ProgressLine->setProgress(progress);
    // Shown only once the operation has run for a while, then kept up to date.
    if (!ProgressLine->isVisible() && !TimerProgress->isActive())
        TimerProgress->start();
}

void TMainForm::hideProgress() {
    // Stopped first, or a pending timeout could bring the progress line up after the operation
    // ended. Calling this twice does no harm, and the end of an operation does so through
    // operationChanged and showOutcome.
    TimerProgress->stop();
    ProgressLine->hide();
    StatusLine->show();
}

void TMainForm::linkLost() {
    btnPortDisconnect->setEnabled(false);
    btnPortConnect->setEnabled(true);
    disableBlockButtons();
    // What the pages show no longer counts as read from the controller, so a write after
    // reconnecting is reviewed again if the switch is on.
    readOntoPages_ = {};
    showConnectionState();
    showStatus();
}

void TMainForm::showStatus(int attempt) {
    if (Link->connected()) {
        // The three texts go in with a single arg call, which replaces all places in one pass. A
        // "%1" inside a name sent by the controller is therefore left alone.
        StatusLine->setStatus(QStringLiteral("Connected to %1 %2 on %3")
                                  .arg(EscapedText(Identity.manufacturer),
                                       EscapedText(Identity.model), connectedPort_));
    } else if (next_op == opConnect && Line->isOpen()) {
        // A count below 1 is shown as attempt 1. Attempts 1 and 2 give the plain text; from
        // attempt 3 on the question is added.
        QString text = QStringLiteral("Connecting to %1: no answer yet (attempt %2).")
                           .arg(connectedPort_)
                           .arg(std::max(attempt, 1));
        // Most often the controller is off, or the adapter is another one.
        if (attempt >= 3)
            text += QStringLiteral(" Is the controller switched on, and is this its adapter?");
        StatusLine->setStatus(text);
    } else {
        StatusLine->setStatus(QStringLiteral("Not connected"));
    }
}

void TMainForm::showConnectionState() {
    const bool connected = Link->connected();
    // The port in use cannot be changed under the link.
    const bool portFree = !connected && !(next_op == opConnect && Line->isOpen());
    cbbPort->setEnabled(portFree);
    imgSearchPorts->setEnabled(portFree);
    // Adapters plugged in or pulled out show in the list while it may change.
    if (portFree)
        PortWatch->start();
    else
        PortWatch->stop();
    if (auto *rescan = findChild<QShortcut *>(QStringLiteral("scRescanPorts")))
        rescan->setEnabled(portFree);
    // The last controller's texts stay, drawn dimmed while it is not connected.
    for (TDisplayField *label : {lbManuf, lbModel, lbHWVer, lbFWVer, lbNomVolt, lbMaxCurr}) {
        label->setEnabled(connected);
        label->setAccessibleDescription(
            connected || label->text().isEmpty()
                ? QString()
                : QStringLiteral("last connected controller, not connected now"));
    }
}

void TMainForm::takeIdentity(const ControllerIdentity &identity) {
    Identity = identity;
    // Offered first the next time, where it is listed. The demo controller is
    // always listed and would hide an adapter plugged in later.
    if (!IsDemoPort(connectedPort_))
        SaveLastPort(connectedPort_);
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
    btnPortDisconnect->setEnabled(true);
    refreshCommandStates();
    readOntoPages_ = {};
    showConnectionState();
    showStatus();
    // A write to this controller that did not finish, once the link is done
    // with the identity.
    QTimer::singleShot(0, this, [this, identity] {
        Guarded([&] {
            if (Link->connected() && Link->identity() == identity)
                tellInterruptedWrites(identity);
        });
    });
}

void TMainForm::takeBlock(std::uint8_t block, const Settings &settings, FieldSet fields) {
    // A Basic block brings the low-battery choices of the nominal voltage on show.
    if (block == blkBasic) {
        cbbBasLowBat->clearItems();
        const QStringList choices = LowBatteryChoicesFor(Identity);
        if (!choices.isEmpty())
            cbbBasLowBat->setItems(choices);
    }
    // An edit being typed is a step of its own, before the one of the read.
    recordEdits(true);
    ApplySettings(*this, settings, fields, LowBatteryTake::Choice);
    const BlockFacts *facts = BlockOf(block);
    if (facts)
        readOntoPages_[std::size_t(facts - Blocks.data())] = true;
    // Read Flash's blocks make one step. Its pages are the controller's, no
    // profile's: the step begins a span of its own, and Undo of it gives back
    // the profile the pages came from before.
    if (Link->operation() == opReadAll) {
        if (block == blkThrottle)
            pagesProfile_.clear();
        recordPageStep(QStringLiteral("Read Flash"), Link->blocksDone() > 0, true);
        // Kept for the read's span, when the read changed the pages and so began one.
        if (block == blkThrottle && !profilesInUse_.count(pageHistory_.profileSpan()))
            keepProfileInUse();
    } else
        recordPageStep(
            QStringLiteral("Read %1").arg(facts ? QString::fromLatin1(facts->name) : QString()));
}

bool TMainForm::reviewWanted(std::span<const std::uint8_t> blocks) {
    // Copied because the span is only a view, while confirmWrite needs the blocks later. This is
    // done before the switch is looked at, so the list always belongs to the latest write.
    reviewed_.assign(blocks.begin(), blocks.end());
    if (!mnShowChangesBeforeWriting->isChecked())
        return false;
    // Pages that show what was read from this controller show what changes.
    return std::any_of(blocks.begin(), blocks.end(), [this](std::uint8_t block) {
        // One unread block is enough. With only Basic read, writing Basic asks nothing, while
        // writing Basic together with Pedal Assist asks for a review.
        const BlockFacts *facts = BlockOf(block);
        return facts && !readOntoPages_[std::size_t(facts - Blocks.data())];
    });
}

bool TMainForm::confirmWrite(const HeldValues &held) {
    FieldSet written;
    for (std::uint8_t block : reviewed_)
        written |= FieldsOfBlock(block);
    QStringList lines;
    for (const FieldDifference &d : HeldDifferences(held, CaptureSettings(*this)))
        if (written.test(Index(d.field)))
            lines << PageCaption(Info(d.field).page) + QStringLiteral(": ") + DifferenceText(d);
    const QString text =
        lines.isEmpty()
            ? QStringLiteral("Nothing changes: the controller already holds what the pages show.")
            : QStringLiteral("The write changes %1 of the controller's fields (the controller's "
                             "value, then the page's):\n\n%2")
                  .arg(lines.size())
                  .arg(lines.join(u'\n'));
    MessageRequest question{this,
                            QStringLiteral("Changes to Write"),
                            text,
                            MsgIcon::Question,
                            MsgButtons::WriteCancel,
                            MsgResult::Write};
    // The technician's note goes into the service record with the write.
    question.input = &writeNote_;
    question.inputCaption = QStringLiteral("&Note for the service record:");
    return ShowMessage(question) == MsgResult::Write;
}

void TMainForm::showField(FieldId field) {
    // The page comes to the front first, so that the focus lands on a field the user can see.
    pctrlProfile->setCurrentIndex(int(Info(field).page));
    FieldWidget(*this, field)->setFocus();
}

void TMainForm::showOutcome(const LinkOutcome &outcome) {
    // The operation is over but for its message.
    hideProgress();
    const QString text = OutcomeMessage(outcome);
    switch (BoxOf(outcome)) {
    case OutcomeBox::None:
        break;
    case OutcomeBox::Information: {
        QString shown = text;
        // A write names the backup of this connection, where one was saved.
        if ((outcome.op == opWritePage || outcome.op == opWriteAll) && !outcome.backup.isEmpty())
            shown += QStringLiteral("\n\nWhat the controller held before is kept in %1.")
                         .arg(QDir::toNativeSeparators(outcome.backup));
        ShowMessage({this, QStringLiteral("Information"), shown, MsgIcon::Information,
                     MsgButtons::Ok, MsgResult::Ok});
        break;
    }
    case OutcomeBox::Error:
        ShowMessage(
            {this, QStringLiteral("ERROR"), text, MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok});
        // The first field that did not stick.
        if (outcome.kind == LinkOutcome::Kind::ReadBackDiffers && outcome.field)
            showField(*outcome.field);
        break;
    case OutcomeBox::Rejection:
        // The page shown while the box is open stays until the user has read it.
        ShowMessage(
            {this, QStringLiteral("Error"), text, MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok});
        showField(*outcome.field);
        break;
    case OutcomeBox::General:
        if (outcome.field)
            showField(*outcome.field);
        ShowGeneralError(text);
        break;
    }
    tellRecordError();
    if (outcome.op == opFetch && outcome.done())
        fetchDone();
}
