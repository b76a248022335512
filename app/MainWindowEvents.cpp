// TMainForm: showing the window, the port list, the low-battery box, help and exit.
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/TClickableImage.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "serial/CommonFunctions.h"
#include "profiles/FileCheck.h"
#include "system/IntConv.h"
#include "desktop/Shell.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>

namespace {
const QString MakerWebSite = QStringLiteral("https://www.tamsel.example/");
}

void TMainForm::connectHandlers() {
    connectWindowHandlers();
    connectLinkHandlers();
    connectProfileHandlers();
    connectMarkHandlers();
    connectCompareHandlers();
}

void TMainForm::connectWindowHandlers() {
    ConnectGuarded(this, imgTamsel, &TClickableImage::clicked, &TMainForm::imgTamselClick);
    ConnectGuarded(this, imgSearchPorts, &TClickableImage::clicked,
                   &TMainForm::imgSearchPortsClick);
    ConnectGuarded(this, mnExit, &QAction::triggered, &TMainForm::mnExitClick);
    ConnectGuarded(this, mnHelpFile, &QAction::triggered, &TMainForm::mnHelpFileClick);
    cbbBasLowBat->onKeyPress = [this](QChar &key) { Guarded([&] { cbbBasLowBatKeyPress(key); }); };
    cbbBasLowBat->onChange = [this] { Guarded([&] { cbbBasLowBatChange(); }); };
}

QString TMainForm::ProgramFolder() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator();
}

void TMainForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // A restore from the task bar is no new showing of the window.
    if (!event->spontaneous())
        Guarded([this] { FormShow(); });
}

void TMainForm::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    Guarded([this] { FormResize(); });
}

void TMainForm::FormShow() {
    TimerConnect->stop();
    centralWidget()->setFixedSize(678, 586);
    ActiveFile.clear();
    mnSave->setEnabled(false);
    next_op = opIdle;
    refreshPortList();
    btnPortConnect->setEnabled(true);
    btnPortDisconnect->setEnabled(false);
    pctrlProfile->setCurrentIndex(0);

    // 16 to 30 inches with "700C" where "28" stood, and the three meter types.
    cbbBasWheelDiam->clear();
    cbbBasWheelDiam->addItems(ItemsOf(ItemSet::WheelSizes));
    cbbBasSpdMtrType->clear();
    cbbBasSpdMtrType->addItems(ItemsOf(ItemSet::SpeedMeterTypes));

    disableBlockButtons();

    const QString defaultProfile = ProgramFolder() + QStringLiteral("Profiles") +
                                   QDir::separator() + QStringLiteral("DefaultProfile.el");
    // Something there that is no profile file is not opened: the fields take their
    // defaults, and the refusal is shown once the window is up, since a box opened
    // while it is being shown would keep it from appearing until the box is closed.
    if (const FileCheck check = CheckProfileFile(defaultProfile);
        check.verdict == FileCheck::Refused)
        QTimer::singleShot(0, this, [refusal = check.refusal] { ShowGeneralError(refusal); });
    // The program's own start values are no profile the user chose: nothing of
    // them is marked.
    LoadProfile(defaultProfile);
    profileDefaults_ = {};
}

void TMainForm::disableBlockButtons() {
    for (QPushButton *b : blockButtons())
        b->setEnabled(false);
}

void TMainForm::FormResize() {
    // The window has a fixed size; nothing to arrange.
}

void TMainForm::refreshPortList() {
    const QStringList ports = GetSerialPorts();
    cbbPort->clear();
    cbbPort->addItems(ports);
    cbbPort->setCurrentIndex(0);
}

void TMainForm::imgSearchPortsClick() {
    refreshPortList();
}

void TMainForm::imgTamselClick() {
    ShellOpen(MakerWebSite);
}

void TMainForm::mnHelpFileClick() {
    ShellOpen(ProgramFolder() + QStringLiteral("Help.pdf"));
}

void TMainForm::mnExitClick() {
    close();
}

void TMainForm::cbbBasLowBatKeyPress(QChar &key) {
    const bool passes = key == QChar(8) || (key >= u'0' && key <= u'9');
    if (!passes)
        key = QChar(0);
}

void TMainForm::cbbBasLowBatChange() {
    if (cbbBasLowBat->text().isEmpty())
        return;
    const QStringList items = cbbBasLowBat->items();
    // Without items there are no bounds to keep the text within.
    if (items.isEmpty())
        return;
    const qint32 last = StrToInt(items.last());
    if (last < StrToInt(cbbBasLowBat->text()))
        cbbBasLowBat->setItemIndex(int(items.size()) - 1);
    const qint32 first = StrToInt(items.first());
    if (first > StrToInt(cbbBasLowBat->text()))
        cbbBasLowBat->setItemIndex(0);
}
