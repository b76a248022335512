// TMainForm: showing the window, the port list, the low-battery box, help and
// About, and exit with the questions before it.
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/TClickableImage.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "desktop/MessageBoxes.h"
#include "desktop/Shell.h"
#include "link/ControllerLink.h"
#include "link/OutcomeText.h"
#include "profiles/FileCheck.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "settings/FieldCatalogue.h"
#include "system/ApplicationTitle.h"
#include "system/IntConv.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>

namespace {
const QString MakerWebSite = QStringLiteral("https://www.tamsel.example/");

// Read Flash and Write Flash take the blocks in this order.
constexpr std::array<std::uint8_t, 3> Chain = {blkBasic, blkPAS, blkThrottle};

QString blockName(std::uint8_t block) {
    const BlockFacts *facts = BlockOf(block);
    return facts ? QString::fromLatin1(facts->name) : QString();
}

// "Basic", "Basic and Pedal Assist", "Basic, Pedal Assist and Throttle Handle".
QString listed(const QStringList &names) {
    if (names.size() < 2)
        return names.join(QString());
    return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + names.last();
}

bool writing(int op) {
    return op == opWritePage || op == opWriteAll;
}

// "Write Flash", "The Basic write".
QString operationName(const ControllerLink &link) {
    switch (link.operation()) {
    case opReadPage:
        return QStringLiteral("The %1 read").arg(blockName(link.target()));
    case opWritePage:
        return QStringLiteral("The %1 write").arg(blockName(link.target()));
    case opReadAll:
        return QStringLiteral("Read Flash");
    case opWriteAll:
        return QStringLiteral("Write Flash");
    default:
        return QStringLiteral("The read for Compare");
    }
}

// The blocks of the running operation, in chain order.
QList<std::uint8_t> operationBlocks(const ControllerLink &link) {
    const int op = link.operation();
    if (op == opReadPage || op == opWritePage)
        return {link.target()};
    return {Chain.begin(), Chain.end()};
}

// The blocks the running operation has not read or written yet. A write's block
// counts as written once it was acknowledged; a block sent and not yet
// acknowledged may or may not be stored, so it is not written yet either.
QStringList notDone(const ControllerLink &link) {
    QStringList names;
    const int op = link.operation();
    for (std::uint8_t block : operationBlocks(link)) {
        const auto index =
            std::size_t(std::find(Chain.begin(), Chain.end(), block) - Chain.begin());
        const bool done = writing(op)       ? link.writes()[index] == BlockWrite::Stored
                          : op == opFetch   ? link.held().knows(block)
                          : op == opReadAll ? int(index) < link.blocksDone()
                                            : link.blocksDone() > 0;
        if (!done)
            names << blockName(block);
    }
    return names;
}

// "Pedal Assist and Throttle Handle are not written yet"; once every block of a
// write is stored, only the read-back of its last block can still be running.
QString undoneText(const ControllerLink &link) {
    const QStringList names = notDone(link);
    if (names.isEmpty())
        return QStringLiteral("%1 is not read back yet")
            .arg(blockName(operationBlocks(link).last()));
    return QStringLiteral("%1 %2 not %3 yet")
        .arg(listed(names), names.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
             writing(link.operation()) ? QStringLiteral("written") : QStringLiteral("read"));
}

// What the operation did and did not do when it was stopped, in the words of
// its outcomes: "Basic was written; Pedal Assist and Throttle Handle were not sent".
QString leftUndoneText(const ControllerLink &link) {
    const int op = link.operation();
    if (writing(op)) {
        QString text = WriteSummary(op, link.target(), link.writes());
        if (notDone(link).isEmpty())
            text += QStringLiteral("; %1 was not read back")
                        .arg(blockName(operationBlocks(link).last()));
        return text;
    }
    if (op == opReadAll)
        return ChainProgress(link.blocksDone(), "read");
    const QStringList names = notDone(link);
    return QStringLiteral("%1 %2 not read")
        .arg(listed(names), names.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}
// The user's guide is not beside the program: it came without it, or it was removed.
QString HelpMissingText(const QString &guide) {
    return QStringLiteral(
               "The user's guide \"%1\" is missing. Install the tool again (on Debian and "
               "Ubuntu: sudo apt install --reinstall tamsel-quorvel-config-tool; on Windows: "
               "run its setup again, or unpack the whole folder of the zip), or copy Help.pdf "
               "from another installation into that folder.")
        .arg(guide);
}

// The guide is there, but the desktop has no program to show it.
QString NoViewerText(const QString &guide) {
    return QStringLiteral("The user's guide \"%1\" could not be opened: no program to show PDF "
                          "documents is set up. Install a PDF viewer (on Debian and Ubuntu: "
                          "sudo apt install evince; on Windows any PDF reader), then press F1 "
                          "again, or open the file in a PDF viewer yourself.")
        .arg(guide);
}

// Where the switches kept between runs live: a file on Linux, a registry key on Windows.
QString SettingsPlace() {
    return QDir::toNativeSeparators(QSettings(QSettings::UserScope, QStringLiteral("Tamsel"),
                                              QStringLiteral("Quorvel Configuration Tool"))
                                        .fileName());
}
} // namespace

void TMainForm::connectHandlers() {
    connectWindowHandlers();
    connectPortHandlers();
    connectLinkHandlers();
    connectProfileHandlers();
    connectMarkHandlers();
    connectCompareHandlers();
    connectHistoryHandlers();
    connectUndoHandlers();
    connectRecentProfileHandlers();
}

void TMainForm::connectWindowHandlers() {
    ConnectGuarded(this, imgTamsel, &TClickableImage::clicked, &TMainForm::imgTamselClick);
    ConnectGuarded(this, mnExit, &QAction::triggered, &TMainForm::mnExitClick);
    ConnectGuarded(this, mnHelpFile, &QAction::triggered, &TMainForm::mnHelpFileClick);
    ConnectGuarded(this, mnAbout, &QAction::triggered, &TMainForm::mnAboutClick);
    // The marks follow every change of the pages; the edited marker follows with them.
    ConnectGuarded(this, TimerMarks, &QTimer::timeout, &TMainForm::refreshEdited);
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
    ClientArea->setFixedSize(678, 586);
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

    const QString defaultProfile =
        ProfilesFolder() + QDir::separator() + QStringLiteral("DefaultProfile.el");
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
    takeSavedPages();
    startPageHistory();
}

void TMainForm::disableBlockButtons() {
    for (QPushButton *b : blockButtons())
        b->setEnabled(false);
}

void TMainForm::FormResize() {
    // The window has a fixed size; nothing to arrange.
}

void TMainForm::imgTamselClick() {
    ShellOpen(MakerWebSite);
}

void TMainForm::mnHelpFileClick() {
    const QString guide = ProgramFolder() + QStringLiteral("Help.pdf");
    if (!QFileInfo(guide).isFile()) {
        ShowMessage({this, QStringLiteral("Help"), HelpMissingText(guide), MsgIcon::Warning,
                     MsgButtons::Ok, MsgResult::Ok});
        return;
    }
    ShellOpen(guide, this, [this, guide] {
        Guarded([&] {
            ShowMessage({this, QStringLiteral("Help"), NoViewerText(guide), MsgIcon::Warning,
                         MsgButtons::Ok, MsgResult::Ok});
        });
    });
}

void TMainForm::mnAboutClick() {
    const QString text =
        QStringLiteral("%1\nVersion %2\nQt %3\n\nProfiles: %4\nBackups: %5\nSettings: %6")
            .arg(ApplicationTitle(), QCoreApplication::applicationVersion(),
                 QString::fromLatin1(qVersion()), ProfilesFolder(),
                 QDir::toNativeSeparators(backupFolder), SettingsPlace());
    const MsgResult chosen = ShowMessage({this, QStringLiteral("About"), text, MsgIcon::Information,
                                          MsgButtons::OkOpenBackups, MsgResult::Ok});
    if (chosen != MsgResult::OpenBackups)
        return;
    // No backup was taken yet: the folder is shown empty rather than not at all.
    QDir().mkpath(backupFolder);
    const QString folder = QDir::toNativeSeparators(backupFolder);
    ShellOpen(folder, this, [this, folder] {
        Guarded([&] {
            ShowMessage({this, QStringLiteral("Backups"),
                         QStringLiteral("The folder \"%1\" could not be opened: the desktop has "
                                        "no program to show folders. Open it in a file manager.")
                             .arg(folder),
                         MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok});
        });
    });
}

void TMainForm::mnExitClick() {
    close();
}

void TMainForm::closeEvent(QCloseEvent *event) {
    bool mayClose = false;
    Guarded([&] {
        mayClose =
            (!BlockOperationRunning(Link->operation()) || mayQuitOperation()) && mayDropEdits();
    });
    if (!mayClose) {
        event->ignore();
        return;
    }
    Guarded([this] { tellLeftUndone(); });
    QMainWindow::closeEvent(event);
}

bool TMainForm::mayQuitOperation() {
    const QString text = QStringLiteral("%1 is running: %2. Quit anyway?")
                             .arg(operationName(*Link), undoneText(*Link));
    return ShowMessage({this, QStringLiteral("Question"), text, MsgIcon::Question,
                        MsgButtons::YesNo, MsgResult::No}) == MsgResult::Yes;
}

void TMainForm::tellLeftUndone() {
    // The operation may have ended while the questions were open.
    if (!BlockOperationRunning(Link->operation()))
        return;
    const QString text = QStringLiteral("%1 was stopped by quitting: %2.")
                             .arg(operationName(*Link), leftUndoneText(*Link));
    // Nothing more goes out, and no outcome is shown under the message.
    Link->disconnectPort();
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    ShowMessage(
        {this, QStringLiteral("Warning"), text, MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok});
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
