// TMainForm: creation of the window with every control in its start state.
#include "app/Accessibility.h"
#include "app/ApplicationTitle.h"
#include "app/GeneralErrorBox.h"
#include "app/Main.h"
#include "app/TClickableImage.h"
#include "app/UiFonts.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "platform/FileDialogs.h"
#include "platform/Pictures.h"
#include "platform/TComm.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {
constexpr int ClientWidth = 678;
constexpr int ClientHeight = 586;
constexpr int ListHeight = 21;
constexpr int NumberHeight = 22;
constexpr int LabelHeight = 13;

template <class W> W *make(QWidget *parent, const char *name) {
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y,
              bool bold = false) {
    auto *l = make<QLabel>(parent, name);
    l->setText(text);
    l->setFont(UiFont(11, bold));
    l->setGeometry(x, y, l->sizeHint().width(), LabelHeight);
    return l;
}

TNumberField *number(QWidget *parent, const QString &name, int x, int y, int width, int lo,
                     int hi) {
    auto *f = new TNumberField(parent);
    f->setObjectName(name);
    // Fields carry their font themselves: a style sheet resets inherited fonts
    // of controls on the pages of a tab widget.
    f->setFont(UiFont(11));
    f->setGeometry(x, y, width, NumberHeight);
    f->setRange(lo, hi);
    f->setValue(1);
    return f;
}

TFixedList *list(QWidget *parent, const char *name, int x, int y, int width,
                 const QStringList &items, int selected) {
    // Lists take the application's font: a font set on a list builds its
    // drop-down at once, which costs more than all the rest of the window.
    auto *l = make<TFixedList>(parent, name);
    l->setGeometry(x, y, width, ListHeight);
    l->addItems(items);
    l->setCurrentIndex(selected);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, int x, int y, int w,
                    int h, const QString &hint) {
    auto *b = make<QPushButton>(parent, name);
    b->setText(caption);
    b->setFont(UiFont(11, true));
    b->setGeometry(x, y, w, h);
    b->setToolTip(hint);
    return b;
}

QStringList numbers(int from, int to, const QString &suffix = QString()) {
    QStringList items;
    for (int i = from; i <= to; ++i)
        items << QString::number(i) + suffix;
    return items;
}

QStringList byDisplay(const QStringList &rest) {
    return QStringList{QStringLiteral("By Display's Command")} + rest;
}
} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ApplicationTitle());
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

    pctrlProfile = make<QTabWidget>(client, "pctrlProfile");
    pctrlProfile->setGeometry(0, 0, 417, ClientHeight);
    pctrlProfile->tabBar()->setFont(UiFont(21));
    tabGeneral = make<QWidget>(nullptr, "tabGeneral");
    tabPedalAssist = make<QWidget>(nullptr, "tabPedalAssist");
    tabThrottleHandle = make<QWidget>(nullptr, "tabThrottleHandle");
    for (QWidget *page : {tabGeneral, tabPedalAssist, tabThrottleHandle})
        page->setFont(UiFont(11));
    pctrlProfile->addTab(tabGeneral, QStringLiteral("Basic"));
    pctrlProfile->addTab(tabPedalAssist, QStringLiteral("Pedal Assist"));
    pctrlProfile->addTab(tabThrottleHandle, QStringLiteral("Throttle Handle"));

    pGeneral = make<QWidget>(client, "pGeneral");
    pGeneral->setGeometry(417, 0, 261, ClientHeight);
    pGeneral->setFont(UiFont(11));

    buildBasicPage();
    buildPedalAssistPage();
    buildThrottlePage();
    buildPanel();
    buildMenu();
    buildComponents();
    connectHandlers();
    setTabOrders();
    MakeAccessible(*this);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TMainForm::~TMainForm() = default;

void TMainForm::buildBasicPage() {
    QWidget *page = tabGeneral;
    label(page, "lbBasLowBatProt", QStringLiteral("Low Battery Protection [V]:"), 12, 16);
    cbbBasLowBat = make<TLowBatteryBox>(page, "cbbBasLowBat");
    cbbBasLowBat->setGeometry(147, 12, 100, ListHeight);
    cbbBasLowBat->setItems(numbers(18, 55));
    cbbBasLowBat->setText(QString());

    label(page, "lbBasCurrLimit", QStringLiteral("Current Limit [A]:"), 12, 46);
    speBasCurrLim = number(page, QStringLiteral("speBasCurrLim"), 147, 42, 100, 1, 255);

    label(page, "lbBasAssistTitle", QStringLiteral("Assist levels"), 12, 80, true);
    label(page, "lbBasCurrLimTItle", QStringLiteral("Current Limit [%]"), 147, 80, true);
    label(page, "lbBasSpdLimTitle", QStringLiteral("Speed Limit [%]"), 283, 80, true);

    TNumberField **curr[10] = {&speBasAssist0CurrLim, &speBasAssist1CurrLim, &speBasAssist2CurrLim,
                               &speBasAssist3CurrLim, &speBasAssist4CurrLim, &speBasAssist5CurrLim,
                               &speBasAssist6CurrLim, &speBasAssist7CurrLim, &speBasAssist8CurrLim,
                               &speBasAssist9CurrLim};
    TNumberField **spd[10] = {&speBasAssist0SpdLim, &speBasAssist1SpdLim, &speBasAssist2SpdLim,
                              &speBasAssist3SpdLim, &speBasAssist4SpdLim, &speBasAssist5SpdLim,
                              &speBasAssist6SpdLim, &speBasAssist7SpdLim, &speBasAssist8SpdLim,
                              &speBasAssist9SpdLim};
    for (int n = 0; n < 10; ++n) {
        const int top = 102 + 30 * n;
        const QByteArray labelName = "lbBasAssist" + QByteArray::number(n);
        label(page, labelName.constData(), QStringLiteral("Assist %1:").arg(n), 12, top + 4);
        *curr[n] =
            number(page, QStringLiteral("speBasAssist%1CurrLim").arg(n), 147, top, 100, 0, 100);
        *spd[n] =
            number(page, QStringLiteral("speBasAssist%1SpdLim").arg(n), 283, top, 100, 0, 100);
    }

    label(page, "lbBasSpdMtrType", QStringLiteral("Speed Meter Type: "), 12, 406);
    cbbBasSpdMtrType = list(page, "cbbBasSpdMtrType", 147, 402, 150, {}, -1);
    label(page, "lbBasSpdMtrSig", QStringLiteral("Speed Meter Signals: "), 12, 436);
    speBasSpdMtrSig = number(page, QStringLiteral("speBasSpdMtrSig"), 147, 432, 100, 1, 36);
    label(page, "lbBasWheelDiam", QStringLiteral("Wheel Diameler [Inch]: "), 12, 466);
    cbbBasWheelDiam = list(page, "cbbBasWheelDiam", 147, 462, 100, {}, -1);

    btnBasRead = button(page, "btnBasRead", QStringLiteral("READ"), 85, 502, 89, 25,
                        QStringLiteral("Read only the general settings from controller"));
    btnBasWrite = button(page, "btnBasWrite", QStringLiteral("WRITE"), 235, 502, 89, 25,
                         QStringLiteral("Write only the general settings to controller"));
}

void TMainForm::buildPedalAssistPage() {
    QWidget *page = tabPedalAssist;
    constexpr int x = 245, width = 148;
    auto rowTop = [](int r) { return 12 + 30 * r; };
    auto rowLabel = [&](int r, const char *name, const char *text) {
        label(page, name, QString::fromLatin1(text), 12, rowTop(r) + 4);
    };

    rowLabel(0, "lbPASPedalSensType", "Pedal Sensor Type: ");
    cbbPASPedalSensType = list(page, "cbbPASPedalSensType", x, rowTop(0), width,
                               {"None", "DH-Sensor-12", "BB-Sensor-32", "DoubleSignal-24"}, 0);
    rowLabel(1, "lbPASDesigAssist", "Designated Assist Level: ");
    cbbPASDesigAssist =
        list(page, "cbbPASDesigAssist", x, rowTop(1), width, byDisplay(numbers(0, 9)), -1);
    rowLabel(2, "lbPASSpdLim", "Speed Limit: ");
    cbbPASSpdLim = list(page, "cbbPASSpdLim", x, rowTop(2), width,
                        byDisplay(numbers(15, 40, QStringLiteral("km/h"))), -1);
    rowLabel(3, "lbPASStartCurr", "Start Current [%]: ");
    spePASStartCurr = number(page, QStringLiteral("spePASStartCurr"), x, rowTop(3), width, 1, 20);
    rowLabel(4, "lbPASSlowStartMode", "Slow-start Mode (1-8) ");
    cbbPASSlowStartMode = list(page, "cbbPASSlowStartMode", x, rowTop(4), width, numbers(1, 8), 0);
    rowLabel(5, "lbPASStartDeg", "Start Degree (Signal No.): ");
    spePASStartDeg = number(page, QStringLiteral("spePASStartDeg"), x, rowTop(5), width, 1, 100);
    rowLabel(6, "lbPASWorkMode", "Work Mode (Angular Pedal Speed/wheel*10): ");
    cbbPASWorkMode = list(page, "cbbPASWorkMode", x, rowTop(6), width,
                          QStringList{QStringLiteral("Undeterminated")} + numbers(10, 80), 0);
    rowLabel(7, "lbPASStopDelay", "Stop Delay [x10ms]: ");
    spePASStopDelay = number(page, QStringLiteral("spePASStopDelay"), x, rowTop(7), width, 0, 255);
    rowLabel(8, "lbPASCurrDecay", "Current Decay (1-8): ");
    spePASCurrDecay = number(page, QStringLiteral("spePASCurrDecay"), x, rowTop(8), width, 1, 8);
    rowLabel(9, "lbPASStopDecay", "Stop Decay [x10ms]: ");
    spePASStopDecay = number(page, QStringLiteral("spePASStopDecay"), x, rowTop(9), width, 0, 255);
    rowLabel(10, "lbPASKeepCurr", "Keep Current [%]");
    spePASKeepCurr = number(page, QStringLiteral("spePASKeepCurr"), x, rowTop(10), width, 1, 100);

    btnPASRead = button(page, "btnPASRead", QStringLiteral("READ"), 85, 502, 89, 25,
                        QStringLiteral("Read only the pedal assist settings from controller"));
    btnPASWrite = button(page, "btnPASWrite", QStringLiteral("WRITE"), 235, 502, 89, 25,
                         QStringLiteral("Write only the pedal assist settings to controller"));
}

void TMainForm::buildThrottlePage() {
    QWidget *page = tabThrottleHandle;
    constexpr int x = 147, width = 148;
    auto rowTop = [](int r) { return 12 + 30 * r; };

    label(page, "lbThrStartVolt", QStringLiteral("Start Voltage [x100mV]: "), 12, 16);
    speThrStartVolt = number(page, QStringLiteral("speThrStartVolt"), x, rowTop(0), width, 0, 50);
    label(page, "lbThrEndVolt", QStringLiteral("End Voltage [x100mV]: "), 12, 45);
    speThrEndVolt = number(page, QStringLiteral("speThrEndVolt"), x, rowTop(1), width, 0, 50);
    label(page, "lbThrMode", QStringLiteral("Mode: "), 12, 75);
    cbbThrMode = list(page, "cbbThrMode", x, rowTop(2), width, {"Speed", "Current"}, 0);
    label(page, "lbThrAsistLevel", QStringLiteral("Designated Assist Level: "), 12, 105);
    cbbThrAssistLvl =
        list(page, "cbbThrAssistLvl", x, rowTop(3), width, byDisplay(numbers(0, 9)), 0);
    label(page, "lbThrSpdLim", QStringLiteral("Speed Limit: "), 12, 135);
    edThrSpeedLim = list(page, "edThrSpeedLim", x, rowTop(4), width,
                         byDisplay(numbers(15, 40, QStringLiteral("km/h"))), -1);
    label(page, "lbThrStartCurr", QStringLiteral("Start Current [%]: "), 12, 165);
    speThrStartCurr = number(page, QStringLiteral("speThrStartCurr"), x, rowTop(5), width, 1, 100);

    btnThrRead = button(page, "btnThrRead", QStringLiteral("READ"), 85, 502, 89, 25,
                        QStringLiteral("Read only the throttle handle settings from controller"));
    btnThrWrite = button(page, "btnThrWrite", QStringLiteral("WRITE"), 235, 502, 89, 25,
                         QStringLiteral("Write only the throttle handle settings to controller"));
}

void TMainForm::buildPanel() {
    imgTamsel = make<TClickableImage>(pGeneral, "imgTamsel");
    imgTamsel->setGeometry(12, 8, 237, 203);
    imgTamsel->setPixmap(RenderedPicture(QStringLiteral(":/images/logo.png"), devicePixelRatioF()));

    gbCommIF = make<QGroupBox>(pGeneral, "gbCommIF");
    gbCommIF->setTitle(QStringLiteral(" Communication Interface "));
    gbCommIF->setFont(UiFont(11, true));
    gbCommIF->setGeometry(12, 220, 237, 93);
    lbCOMPort = label(gbCommIF, "lbCOMPort", QStringLiteral("COM Port:"), 12, 26);
    cbbPort =
        list(gbCommIF, "cbbPort", 81, 22, 120, {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"}, 0);
    cbbPort->setFont(UiFont(11, true));
    imgSearchPorts = make<TClickableImage>(gbCommIF, "imgSearchPorts");
    imgSearchPorts->setGeometry(208, 24, 16, 16);
    imgSearchPorts->setPixmap(
        RenderedPicture(QStringLiteral(":/images/rescan.png"), devicePixelRatioF()));
    imgSearchPorts->setToolTip(QStringLiteral("Click to rescan for available COM ports"));
    btnPortConnect = button(gbCommIF, "btnPortConnect", QStringLiteral("Connect"), 12, 58, 100, 25,
                            QStringLiteral("Connect to selected COM port"));
    btnPortDisconnect = button(gbCommIF, "btnPortDisconnect", QStringLiteral("Disconnect"), 124, 58,
                               100, 25, QStringLiteral("Disconnect from COM port"));

    gbControllerInfo = make<QGroupBox>(pGeneral, "gbControllerInfo");
    gbControllerInfo->setTitle(QStringLiteral(" Controller Info "));
    gbControllerInfo->setFont(UiFont(11, true));
    gbControllerInfo->setGeometry(12, 320, 237, 201);
    struct InfoRow {
        const char *title, *titleText, *field;
        TDisplayField *TMainForm::*member;
    };
    const InfoRow rows[] = {
        {"lbManufTitle", "Manufacturer:", "lbManuf", &TMainForm::lbManuf},
        {"lbModelTitle", "Model:", "lbModel", &TMainForm::lbModel},
        {"lbHWVerTitle", "Hardware Ver.:", "lbHWVer", &TMainForm::lbHWVer},
        {"lbFWVerTitle", "Firmware Ver.:", "lbFWVer", &TMainForm::lbFWVer},
        {"lbNomVoltTitle", "Nominal Voltage:", "lbNomVolt", &TMainForm::lbNomVolt},
        {"lbMaxCurrTitle", "Max.Current:", "lbMaxCurr", &TMainForm::lbMaxCurr},
    };
    int top = 24;
    for (const InfoRow &row : rows) {
        label(gbControllerInfo, row.title, QString::fromLatin1(row.titleText), 12, top);
        auto *field = make<TDisplayField>(gbControllerInfo, row.field);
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
    mnExit = item(mnFile, "mnExit", QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_X));
    mnHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnHelp->setObjectName(QStringLiteral("mnHelp"));
    mnHelpFile = item(mnHelp, "mnHelpFile", QStringLiteral("&Help File"), QKeySequence(Qt::Key_F1));
}

void TMainForm::buildComponents() {
    CommPort = new TComm(this);
    CommPort->setObjectName(QStringLiteral("CommPort"));
    TimerConnect = new QTimer(this);
    TimerConnect->setObjectName(QStringLiteral("TimerConnect"));
    TimerConnect->setInterval(500);

    const QString filter = QStringLiteral("Quorvel Configuration Tool Profile (*.el)|*.el");
    LoadFileDialog = std::make_unique<TFileDialog>(TFileDialog::Open);
    LoadFileDialog->Title = QStringLiteral("Select profile to load");
    SaveFileDialog = std::make_unique<TFileDialog>(TFileDialog::Save);
    SaveFileDialog->Title = QStringLiteral("Save profile");
    for (TFileDialog *dialog : {LoadFileDialog.get(), SaveFileDialog.get()}) {
        dialog->Filter = filter;
        dialog->DefaultExt = QStringLiteral("*.el");
    }
}

void TMainForm::connectHandlers() {
    // Every handler runs inside the guard of the general error box.
    auto on = [this](auto *sender, auto signal, void (TMainForm::*handler)()) {
        connect(sender, signal, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    on(btnBasRead, &QPushButton::clicked, &TMainForm::btnBasReadClick);
    on(btnBasWrite, &QPushButton::clicked, &TMainForm::btnBasWriteClick);
    on(btnPASRead, &QPushButton::clicked, &TMainForm::btnPASReadClick);
    on(btnPASWrite, &QPushButton::clicked, &TMainForm::btnPASWriteClick);
    on(btnThrRead, &QPushButton::clicked, &TMainForm::btnThrReadClick);
    on(btnThrWrite, &QPushButton::clicked, &TMainForm::btnThrWriteClick);
    on(btnReadFlash, &QPushButton::clicked, &TMainForm::btnReadFlashClick);
    on(btnWriteFlash, &QPushButton::clicked, &TMainForm::btnWriteFlashClick);
    on(btnPortConnect, &QPushButton::clicked, &TMainForm::btnPortConnectClick);
    on(btnPortDisconnect, &QPushButton::clicked, &TMainForm::btnPortDisconnectClick);
    on(imgTamsel, &TClickableImage::clicked, &TMainForm::imgTamselClick);
    on(imgSearchPorts, &TClickableImage::clicked, &TMainForm::imgSearchPortsClick);
    on(TimerConnect, &QTimer::timeout, &TMainForm::TimerConnectTimer);
    on(mnSave, &QAction::triggered, &TMainForm::mnSaveClick);
    on(mnSaveAs, &QAction::triggered, &TMainForm::mnSaveAsClick);
    on(mnLoad, &QAction::triggered, &TMainForm::mnLoadClick);
    on(mnExit, &QAction::triggered, &TMainForm::mnExitClick);
    on(mnHelpFile, &QAction::triggered, &TMainForm::mnHelpFileClick);

    connect(CommPort, &TComm::OnReceiveData, this,
            [this](QObject *sender, const char *buffer, quint16 length) {
                Guarded([&] { CommPortReceiveData(sender, buffer, length); });
            });
    cbbBasLowBat->onKeyPress = [this](QChar &key) { Guarded([&] { cbbBasLowBatKeyPress(key); }); };
    cbbBasLowBat->onChange = [this] { Guarded([&] { cbbBasLowBatChange(); }); };
    LoadFileDialog->OnCanClose = [this](TFileDialog &sender, bool &canClose) {
        Guarded([&] { LoadFileDialogCanClose(sender, canClose); });
    };
    SaveFileDialog->OnCanClose = [this](TFileDialog &sender, bool &canClose) {
        Guarded([&] { SaveFileDialogCanClose(sender, canClose); });
    };
}

void TMainForm::setTabOrders() {
    QList<QWidget *> order = {cbbPort,      btnPortConnect, btnPortDisconnect,
                              btnReadFlash, btnWriteFlash,  pctrlProfile};
    order << cbbBasLowBat << cbbBasSpdMtrType << cbbBasWheelDiam << btnBasRead << btnBasWrite
          << speBasCurrLim << speBasSpdMtrSig;
    for (int n = 0; n < 10; ++n)
        order << assistCurrLim(n);
    for (int n = 0; n < 10; ++n)
        order << assistSpdLim(n);
    order << cbbPASPedalSensType << cbbPASDesigAssist << cbbPASSpdLim << cbbPASSlowStartMode
          << cbbPASWorkMode << btnPASRead << btnPASWrite << spePASStartCurr << spePASStartDeg
          << spePASStopDelay << spePASCurrDecay << spePASStopDecay << spePASKeepCurr;
    order << cbbThrMode << cbbThrAssistLvl << edThrSpeedLim << btnThrRead << btnThrWrite
          << speThrStartVolt << speThrEndVolt << speThrStartCurr;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

TNumberField *TMainForm::assistCurrLim(int level) const {
    TNumberField *const fields[10] = {
        speBasAssist0CurrLim, speBasAssist1CurrLim, speBasAssist2CurrLim, speBasAssist3CurrLim,
        speBasAssist4CurrLim, speBasAssist5CurrLim, speBasAssist6CurrLim, speBasAssist7CurrLim,
        speBasAssist8CurrLim, speBasAssist9CurrLim};
    return fields[level];
}

TNumberField *TMainForm::assistSpdLim(int level) const {
    TNumberField *const fields[10] = {speBasAssist0SpdLim, speBasAssist1SpdLim, speBasAssist2SpdLim,
                                      speBasAssist3SpdLim, speBasAssist4SpdLim, speBasAssist5SpdLim,
                                      speBasAssist6SpdLim, speBasAssist7SpdLim, speBasAssist8SpdLim,
                                      speBasAssist9SpdLim};
    return fields[level];
}

QList<QPushButton *> TMainForm::blockButtons() const {
    return {btnBasRead, btnBasWrite, btnPASRead,   btnPASWrite,
            btnThrRead, btnThrWrite, btnReadFlash, btnWriteFlash};
}
