// TMainForm: creation of the window with every control in its start state.
#include "app/Accessibility.h"
#include "app/CommandKeys.h"
#include "app/GeneralErrorBox.h"
#include "app/Main.h"
#include "app/NamedWidgets.h"
#include "app/PageFields.h"
#include "app/ScreenFit.h"
#include "app/TClickableImage.h"
#include "app/TFieldMark.h"
#include "app/TProgressLine.h"
#include "app/UiFonts.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "backups/Backups.h"
#include "desktop/FileDialogs.h"
#include "desktop/Pictures.h"
#include "link/ControllerLink.h"
#include "link/PortTransport.h"
#include "link/SerialTransport.h"
#include "protocol/ControllerInfo.h"
#include "record/History.h"
#include "record/ServiceRecorder.h"
#include "serial/SerialPortWatch.h"
#include "serial/TComm.h"
#include "settings/FieldCatalogue.h"
#include "system/ApplicationTitle.h"
#include "system/Preferences.h"

#include <QApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {
// Builds the main window in code, with fixed pixel geometry, start values, menu, timers and file
// dialogs, and takes it down again in a set order. The constructor first settles the line and the
// link on it, then runs build steps that lean on one another: fields before their marks and the
// tab order, the link before the menu and the timers, the controls before their handlers. The
// table PageButtonRows describes the pages' READ and WRITE buttons, and building, tab order and
// button lookups go through it. The destructor silences the controls and deletes the link before
// Qt deletes the child widgets.
constexpr int ClientWidth = 678;
constexpr int ClientHeight = 586;
constexpr int ListHeight = 21;
constexpr int LabelHeight = 13;
// The strip of the client area below the pages' buttons.
constexpr int ProgressLeft = 12;
// In client coordinates the strip ends at 562 + 17 = 579, inside the height of 586, and at 12 +
// 393 = 405, inside the tab widget's width of 417. A change to one of these sizes has to keep both
// sums within bounds.
constexpr int ProgressTop = 562;
constexpr int ProgressWidth = 393;
constexpr int ProgressHeight = 17;

QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y,
              bool bold = false) {
    auto *l = MakeNamed<QLabel>(parent, name);
    l->setText(text);
    l->setFont(UiFont(11, bold));
    l->setGeometry(x, y, l->sizeHint().width(), LabelHeight);
    return l;
}

TFixedList *list(QWidget *parent, const char *name, int x, int y, int width,
                 const QStringList &items, int selected) {
    // Lists take the application's font: a font set on a list builds its
    // drop-down at once, which costs more than all the rest of the window.
    auto *l = MakeNamed<TFixedList>(parent, name);
    l->setGeometry(x, y, width, ListHeight);
    l->addItems(items);
    l->setCurrentIndex(selected);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, int x, int y, int w,
                    int h, const QString &hint) {
    auto *b = MakeNamed<QPushButton>(parent, name);
    b->setText(caption);
    b->setFont(UiFont(11, true));
    b->setGeometry(x, y, w, h);
    b->setToolTip(hint);
    return b;
}

} // namespace

TMainForm::TMainForm(QWidget *parent, Transport *line) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    backupFolder = DefaultBackupFolder();
    recordFolder = DefaultRecordFolder();
    if (line) {
        Line = line;
    } else {
        // The serial port, or the demo controller when its entry is connected.
        auto *port = new PortTransport(this);
        CommPort = port->serial().comm();
        Line = port;
    }
    Link = new ControllerLink(*Line, this);
    Link->setWriteReview(
        {[this](std::span<const std::uint8_t> blocks) { return reviewWanted(blocks); },
         [this](const HeldValues &held) { return confirmWrite(held); }});
    Link->setBackupSaver([this](const HeldValues &held) {
        return SaveBackup(backupFolder, held, QDateTime::currentDateTime());
    });
    recordWrites();
    // "[*]" stands for the edited marker, shown only while the pages hold edits.
    setWindowTitle(ApplicationTitle() + QStringLiteral("[*]"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Lists answer typed characters that come less than 500 ms apart as one search.
    QApplication::setKeyboardInputInterval(500);
    // Every text of the window is Tahoma at 11 pixels unless a control says otherwise.
    QApplication::setFont(UiFont(11));

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);
    ClientArea = client;

    pctrlProfile = MakeNamed<QTabWidget>(client, "pctrlProfile");
    pctrlProfile->setGeometry(0, 0, 417, ClientHeight);
    pctrlProfile->tabBar()->setFont(UiFont(21));
    tabGeneral = MakeNamed<QWidget>(nullptr, "tabGeneral");
    tabPedalAssist = MakeNamed<QWidget>(nullptr, "tabPedalAssist");
    tabThrottleHandle = MakeNamed<QWidget>(nullptr, "tabThrottleHandle");
    for (QWidget *page : {tabGeneral, tabPedalAssist, tabThrottleHandle})
        page->setFont(UiFont(11));
    pctrlProfile->addTab(tabGeneral, QStringLiteral("Basic"));
    pctrlProfile->addTab(tabPedalAssist, QStringLiteral("Pedal Assist"));
    pctrlProfile->addTab(tabThrottleHandle, QStringLiteral("Throttle Handle"));

    pGeneral = MakeNamed<QWidget>(client, "pGeneral");
    pGeneral->setGeometry(417, 0, 261, ClientHeight);
    pGeneral->setFont(UiFont(11));

    buildPages();
    buildPanel();
    buildMarks();
    buildProgress();
    buildMenu();
    buildShortcuts();
    buildComponents();
    connectHandlers();
    setTabOrders();
    MakeAccessible(*this);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // A screen smaller than the window: it fits inside, and its content scrolls.
    new ScreenFit(*this, *client);
}

// The child widgets still exist while this body runs; Qt deletes them afterwards, in the base
// classes. Whatever could call back into the window has to be cut off here, while the members it
// would use are still there.
TMainForm::~TMainForm() {
    // No handler may run on a window being destroyed: the low-battery box loses
    // the focus while its siblings go, and the link may still post a delivery.
    cbbBasLowBat->onChange = {};
    cbbBasLowBat->onKeyPress = {};
    TimerProgress->stop();
    TimerMarks->stop();
    // The link goes before its line.
    Link->disconnect(this);
    // As a child the link would otherwise be deleted together with its siblings, where the line,
    // created before it, could go first.
    delete Link;
    Link = nullptr;
    // The timer was obtained from the link, so the pointer is dropped together with it.
    TimerConnect = nullptr;
    for (const FieldInfo &f : Catalogue)
        FieldWidget(*this, f.id)->disconnect(this);
}

namespace {
// Buttons of a page stand at its foot: READ at 85, WRITE at 235.
struct PageButtons {
    // Has to equal the row's position in PageButtonRows, because BlockButtons uses the page as an
    // index into the table.
    Page page;
    // Pointers to members, not to buttons: the table is constant and shared, and this->*row.read
    // finds the button of the window at hand. They are null-valued in a window until buildPages
    // assigns through them, so lookups belong after it.
    QPushButton *TMainForm::*read;
    QPushButton *TMainForm::*write;
    const char *readName, *writeName;
    const char *what; // in the hints: "Read only the <what> from controller"
};

const std::array<PageButtons, PageCount> PageButtonRows = {{
    {Page::Basic, &TMainForm::btnBasRead, &TMainForm::btnBasWrite, "btnBasRead", "btnBasWrite",
     "general settings"},
    {Page::PedalAssist, &TMainForm::btnPASRead, &TMainForm::btnPASWrite, "btnPASRead",
     "btnPASWrite", "pedal assist settings"},
    {Page::ThrottleHandle, &TMainForm::btnThrRead, &TMainForm::btnThrWrite, "btnThrRead",
     "btnThrWrite", "throttle handle settings"},
}};
} // namespace

void TMainForm::buildPages() {
    // Indexed by Page, so the order here has to follow that enumeration too, or fields and buttons
    // would land on the wrong tab.
    const std::array<QWidget *, PageCount> pages = {tabGeneral, tabPedalAssist, tabThrottleHandle};
    for (const PageButtons &row : PageButtonRows) {
        QWidget *page = pages[std::size_t(row.page)];
        BuildPageFields(*this, row.page, page);
        const QString what = QString::fromLatin1(row.what);
        // For the Basic row %1 becomes "general settings", which gives "Read only the general
        // settings from controller". The buttons take 85 to 174 and 235 to 324 across the page.
        this->*row.read = button(page, row.readName, QStringLiteral("READ"), 85, 502, 89, 25,
                                 QStringLiteral("Read only the %1 from controller").arg(what));
        this->*row.write = button(page, row.writeName, QStringLiteral("WRITE"), 235, 502, 89, 25,
                                  QStringLiteral("Write only the %1 to controller").arg(what));
    }
    // These column titles belong to the Basic page alone and therefore stand outside the loop over
    // the pages.
    label(tabGeneral, "lbBasAssistTitle", QStringLiteral("Assist levels"), 12, 80, true);
    label(tabGeneral, "lbBasCurrLimTItle", QStringLiteral("Current Limit [%]"), 147, 80, true);
    label(tabGeneral, "lbBasSpdLimTitle", QStringLiteral("Speed Limit [%]"), 283, 80, true);
}

void TMainForm::buildPanel() {
    imgTamsel = MakeNamed<TClickableImage>(pGeneral, "imgTamsel");
    imgTamsel->setGeometry(12, 8, 237, 203);
    imgTamsel->setPixmap(RenderedPicture(QStringLiteral(":/images/logo.png"), devicePixelRatioF()));

    gbCommIF = MakeNamed<QGroupBox>(pGeneral, "gbCommIF");
    gbCommIF->setTitle(QStringLiteral(" Communication Interface "));
    gbCommIF->setFont(UiFont(11, true));
    gbCommIF->setGeometry(12, 220, 237, 93);
    lbCOMPort = label(gbCommIF, "lbCOMPort", QStringLiteral("COM Port:"), 12, 26);
    cbbPort =
        list(gbCommIF, "cbbPort", 81, 22, 120, {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"}, 0);
    cbbPort->setFont(UiFont(11, true));
    imgSearchPorts = MakeNamed<TClickableImage>(gbCommIF, "imgSearchPorts");
    imgSearchPorts->setGeometry(208, 24, 16, 16);
    imgSearchPorts->setPixmap(
        RenderedPicture(QStringLiteral(":/images/rescan.png"), devicePixelRatioF()));
    imgSearchPorts->setToolTip(QStringLiteral("Click to rescan for available COM ports"));
    btnPortConnect = button(gbCommIF, "btnPortConnect", QStringLiteral("Connect"), 12, 58, 100, 25,
                            QStringLiteral("Connect to selected COM port"));
    btnPortDisconnect = button(gbCommIF, "btnPortDisconnect", QStringLiteral("Disconnect"), 124, 58,
                               100, 25, QStringLiteral("Disconnect from COM port"));

    gbControllerInfo = MakeNamed<QGroupBox>(pGeneral, "gbControllerInfo");
    gbControllerInfo->setTitle(QStringLiteral(" Controller Info "));
    gbControllerInfo->setFont(UiFont(11, true));
    gbControllerInfo->setGeometry(12, 320, 237, 201);
    // In the order of ControllerInfo, whose captions they show.
    struct InfoRow {
        const char *title, *field;
        TDisplayField *TMainForm::*member;
    };
    const std::array<InfoRow, ControllerInfo.size()> rows = {{
        {"lbManufTitle", "lbManuf", &TMainForm::lbManuf},
        {"lbModelTitle", "lbModel", &TMainForm::lbModel},
        {"lbHWVerTitle", "lbHWVer", &TMainForm::lbHWVer},
        {"lbFWVerTitle", "lbFWVer", &TMainForm::lbFWVer},
        {"lbNomVoltTitle", "lbNomVolt", &TMainForm::lbNomVolt},
        {"lbMaxCurrTitle", "lbMaxCurr", &TMainForm::lbMaxCurr},
    }};
    int top = 24;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const InfoRow &row = rows[i];
        label(gbControllerInfo, row.title, QString::fromLatin1(ControllerInfo[i].label), 12, top);
        auto *field = MakeNamed<TDisplayField>(gbControllerInfo, row.field);
        field->setFont(UiFont(11));
        field->setGeometry(107, top, 110, LabelHeight);
        this->*row.member = field;
        top += 30;
    }

    btnReadFlash = button(pGeneral, "btnReadFlash", QStringLiteral("Read Flash"), 20, 538, 100, 25,
                          QStringLiteral("Read all settings from controller"));
    btnWriteFlash = button(pGeneral, "btnWriteFlash", QStringLiteral("Write Flash"), 141, 538, 100,
                           25, QStringLiteral("Write all settings to controller"));
}

void TMainForm::buildMenu() {
    mnFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnFile->setObjectName(QStringLiteral("mnFile"));
    auto item = [this](QMenu *menu, const char *name, const QString &caption,
                       const QKeySequence &shortcut) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(shortcut);
        // Shortcuts work while the menu is closed; a disabled item's does nothing.
        addAction(a);
        return a;
    };
    mnSave = item(mnFile, "mnSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    mnSaveAs = item(mnFile, "mnSaveAs", QStringLiteral("Save &As..."), QKeySequence());
    mnLoad = item(mnFile, "mnLoad", QStringLiteral("&Load"), QKeySequence(Qt::CTRL | Qt::Key_L));
    mnRecentProfiles = mnFile->addMenu(QStringLiteral("Recent &Profiles"));
    mnRecentProfiles->setObjectName(QStringLiteral("mnRecentProfiles"));
    mnRecentProfiles->setToolTipsVisible(true);
    mnRestoreBackup =
        item(mnFile, "mnRestoreBackup", QStringLiteral("Res&tore Backup..."), QKeySequence());
    mnFile->addSeparator();
    mnCompare = item(mnFile, "mnCompare", QStringLiteral("&Compare..."), CommandKeys::Compare);
    mnHistory = item(mnFile, "mnHistory", QStringLiteral("H&istory..."), CommandKeys::History);
    mnFile->addSeparator();
    mnBackupBeforeWriting = item(mnFile, "mnBackupBeforeWriting",
                                 QStringLiteral("&Back Up Before Writing"), QKeySequence());
    mnReadBackAfterWriting = item(mnFile, "mnReadBackAfterWriting",
                                  QStringLiteral("&Read Back After Writing"), QKeySequence());
    mnShowChangesBeforeWriting =
        item(mnFile, "mnShowChangesBeforeWriting", QStringLiteral("S&how Changes Before Writing"),
             QKeySequence());
    // The switches as the user last left them.
    const WriteSwitches switches = LoadWriteSwitches();
    Link->backupBeforeWriting = switches.backupBeforeWriting;
    Link->readBackAfterWriting = switches.readBackAfterWriting;
    for (auto [action, on] :
         {std::pair{mnBackupBeforeWriting, switches.backupBeforeWriting},
          std::pair{mnReadBackAfterWriting, switches.readBackAfterWriting},
          std::pair{mnShowChangesBeforeWriting, switches.showChangesBeforeWriting}}) {
        action->setCheckable(true);
        action->setChecked(on);
    }
    mnFile->addSeparator();
    mnExit = item(mnFile, "mnExit", QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_X));
    mnEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnEdit->setObjectName(QStringLiteral("mnEdit"));
    // The desktop's own keys: Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z as it knows Redo.
    mnUndo = item(mnEdit, "mnUndo", QStringLiteral("&Undo"), QKeySequence());
    mnUndo->setShortcuts(QKeySequence::Undo);
    mnRedo = item(mnEdit, "mnRedo", QStringLiteral("&Redo"), QKeySequence());
    mnRedo->setShortcuts(QKeySequence::Redo);
    mnHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnHelp->setObjectName(QStringLiteral("mnHelp"));
    mnHelpFile = item(mnHelp, "mnHelpFile", QStringLiteral("&Help File"), QKeySequence(Qt::Key_F1));
    mnAbout = item(mnHelp, "mnAbout", QStringLiteral("&About..."), QKeySequence());
}

void TMainForm::buildComponents() {
    TimerConnect = Link->connectTimer();
    PortWatch = new SerialPortWatch(this);
    TimerProgress = new QTimer(this);
    TimerProgress->setObjectName(QStringLiteral("TimerProgress"));
    TimerProgress->setSingleShot(true);
    // Shorter operations finish before anything shows.
    TimerProgress->setInterval(500);
    TimerMarks = new QTimer(this);
    TimerMarks->setObjectName(QStringLiteral("TimerMarks"));
    TimerMarks->setSingleShot(true);
    TimerMarks->setInterval(0);

    const QString filter = QStringLiteral("Quorvel Configuration Tool Profile (*.el)|*.el");
    LoadFileDialog = std::make_unique<TFileDialog>(TFileDialog::Open);
    LoadFileDialog->Title = QStringLiteral("Select profile to load");
    SaveFileDialog = std::make_unique<TFileDialog>(TFileDialog::Save);
    SaveFileDialog->Title = QStringLiteral("Save profile");
    CompareFileDialog = std::make_unique<TFileDialog>(TFileDialog::Open);
    CompareFileDialog->Title = QStringLiteral("Select profile to compare");
    for (TFileDialog *dialog :
         {LoadFileDialog.get(), SaveFileDialog.get(), CompareFileDialog.get()}) {
        dialog->Filter = filter;
        dialog->DefaultExt = QStringLiteral("*.el");
    }
}

void TMainForm::buildMarks() {
    // Stores one mark for each field of the catalogue at the field's index. FieldWidget has to
    // find a widget for each of them, so buildPages must have run.
    for (const FieldInfo &f : Catalogue)
        FieldMarkWidgets[Index(f.id)] = new TFieldMark(FieldWidget(*this, f.id));
}

void TMainForm::buildProgress() {
    // Below the pages' READ and WRITE buttons, where no page has anything.
    ProgressLine = new TProgressLine(centralWidget());
    // Both lines get the same rectangle and take turns in it: TimerProgressTimer puts the progress
    // in place of the status, hideProgress swaps them back.
    ProgressLine->setObjectName(QStringLiteral("ProgressLine"));
    ProgressLine->setGeometry(ProgressLeft, ProgressTop, ProgressWidth, ProgressHeight);
    StatusLine = new TProgressLine(centralWidget());
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusLine->setGeometry(ProgressLeft, ProgressTop, ProgressWidth, ProgressHeight);
    StatusLine->show();
}

void TMainForm::setTabOrders() {
    QList<QWidget *> order = {cbbPort,      btnPortConnect, btnPortDisconnect,
                              btnReadFlash, btnWriteFlash,  pctrlProfile};
    for (const PageButtons &row : PageButtonRows)
        order << PageFocusOrder(*this, row.page);
    // Chains each widget to the one before it, so the loop starts at 1. Tab then goes from the
    // port list over the panel's buttons and the tab widget to the pages, in the order of
    // PageButtonRows.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// The current limits of the assist levels have consecutive field ids, so level 3 is the field
// three places after BasAssist0CurrLim. The level has to be one that exists, and the cast relies
// on these fields being number fields.
TNumberField *TMainForm::assistCurrLim(int level) const {
    return static_cast<TNumberField *>(
        FieldWidget(*this, FieldAt(Index(FieldId::BasAssist0CurrLim) + std::size_t(level))));
}

// Counts from the speed limit of level 0 as assistCurrLim does from the current limit, with the
// same conditions on the level.
TNumberField *TMainForm::assistSpdLim(int level) const {
    return static_cast<TNumberField *>(
        FieldWidget(*this, FieldAt(Index(FieldId::BasAssist0SpdLim) + std::size_t(level))));
}

// Returns READ first and WRITE second. The row is found by position, not by searching for the
// page.
std::pair<QPushButton *, QPushButton *> TMainForm::BlockButtons(Page page) const {
    const PageButtons &row = PageButtonRows[std::size_t(page)];
    return {this->*row.read, this->*row.write};
}

// The page buttons and the two for the whole flash: the set that refreshCommandStates enables and
// disables as one.
QList<QPushButton *> TMainForm::blockButtons() const {
    QList<QPushButton *> buttons;
    for (const PageButtons &row : PageButtonRows)
        buttons << this->*row.read << this->*row.write;
    return buttons << btnReadFlash << btnWriteFlash;
}
