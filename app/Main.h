#pragma once
// Module Main: the tool's one window. It owns every field of the three settings
// pages, the Controller Info display, the serial link, the connect-retry timer,
// the file dialogs, the pending operation and the current profile path.
#include "protocol/LinkHost.h"

#include <QMainWindow>
#include <QString>
#include <memory>
#include <utility>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;
class TClickableImage;
class TComm;
class TDisplayField;
class TFileDialog;
class TFixedList;
class TLowBatteryBox;
class TNumberField;

class TMainForm : public QMainWindow, public LinkHost {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // --- public state ---
    int next_op = opIdle;
    QString ActiveFile;
    // The controller last connected; its texts are on show in Controller Info.
    ControllerIdentity Identity;

    // --- page control and pages ---
    QTabWidget *pctrlProfile = nullptr;
    QWidget *tabGeneral = nullptr;
    QWidget *tabPedalAssist = nullptr;
    QWidget *tabThrottleHandle = nullptr;

    // Basic page
    TLowBatteryBox *cbbBasLowBat = nullptr;
    TNumberField *speBasCurrLim = nullptr;
    TNumberField *speBasAssist0CurrLim = nullptr, *speBasAssist1CurrLim = nullptr,
                 *speBasAssist2CurrLim = nullptr, *speBasAssist3CurrLim = nullptr,
                 *speBasAssist4CurrLim = nullptr, *speBasAssist5CurrLim = nullptr,
                 *speBasAssist6CurrLim = nullptr, *speBasAssist7CurrLim = nullptr,
                 *speBasAssist8CurrLim = nullptr, *speBasAssist9CurrLim = nullptr;
    TNumberField *speBasAssist0SpdLim = nullptr, *speBasAssist1SpdLim = nullptr,
                 *speBasAssist2SpdLim = nullptr, *speBasAssist3SpdLim = nullptr,
                 *speBasAssist4SpdLim = nullptr, *speBasAssist5SpdLim = nullptr,
                 *speBasAssist6SpdLim = nullptr, *speBasAssist7SpdLim = nullptr,
                 *speBasAssist8SpdLim = nullptr, *speBasAssist9SpdLim = nullptr;
    TFixedList *cbbBasSpdMtrType = nullptr;
    TNumberField *speBasSpdMtrSig = nullptr;
    TFixedList *cbbBasWheelDiam = nullptr;
    QPushButton *btnBasRead = nullptr, *btnBasWrite = nullptr;

    // Pedal Assist page
    TFixedList *cbbPASPedalSensType = nullptr;
    TFixedList *cbbPASDesigAssist = nullptr;
    TFixedList *cbbPASSpdLim = nullptr;
    TNumberField *spePASStartCurr = nullptr;
    TFixedList *cbbPASSlowStartMode = nullptr;
    TNumberField *spePASStartDeg = nullptr;
    TFixedList *cbbPASWorkMode = nullptr;
    TNumberField *spePASStopDelay = nullptr;
    TNumberField *spePASCurrDecay = nullptr;
    TNumberField *spePASStopDecay = nullptr;
    TNumberField *spePASKeepCurr = nullptr;
    QPushButton *btnPASRead = nullptr, *btnPASWrite = nullptr;

    // Throttle Handle page
    TNumberField *speThrStartVolt = nullptr;
    TNumberField *speThrEndVolt = nullptr;
    TFixedList *cbbThrMode = nullptr;
    TFixedList *cbbThrAssistLvl = nullptr;
    TFixedList *edThrSpeedLim = nullptr; // a list despite its prefix
    TNumberField *speThrStartCurr = nullptr;
    QPushButton *btnThrRead = nullptr, *btnThrWrite = nullptr;

    // --- right-hand panel ---
    QWidget *pGeneral = nullptr;
    TClickableImage *imgTamsel = nullptr;
    QGroupBox *gbCommIF = nullptr;
    QLabel *lbCOMPort = nullptr;
    TFixedList *cbbPort = nullptr;
    TClickableImage *imgSearchPorts = nullptr;
    QPushButton *btnPortConnect = nullptr;
    QPushButton *btnPortDisconnect = nullptr;
    QGroupBox *gbControllerInfo = nullptr;
    TDisplayField *lbManuf = nullptr, *lbModel = nullptr, *lbHWVer = nullptr, *lbFWVer = nullptr,
                  *lbNomVolt = nullptr, *lbMaxCurr = nullptr;
    QPushButton *btnReadFlash = nullptr;
    QPushButton *btnWriteFlash = nullptr;

    // --- menu ---
    QMenu *mnFile = nullptr;
    QAction *mnSave = nullptr, *mnSaveAs = nullptr, *mnLoad = nullptr, *mnExit = nullptr;
    QMenu *mnHelp = nullptr;
    QAction *mnHelpFile = nullptr;

    // --- components ---
    TComm *CommPort = nullptr;
    QTimer *TimerConnect = nullptr;
    std::unique_ptr<TFileDialog> LoadFileDialog;
    std::unique_ptr<TFileDialog> SaveFileDialog;

    // The number fields of the assist levels, by level 0 to 9.
    TNumberField *assistCurrLim(int level) const;
    TNumberField *assistSpdLim(int level) const;
    // The eight buttons that start block operations.
    QList<QPushButton *> blockButtons() const;
    // The READ and WRITE buttons of a page.
    std::pair<QPushButton *, QPushButton *> BlockButtons(Page page) const;

    // The fields' content to and from the profile file at path.
    void LoadProfile(const QString &path);
    void SaveProfile(const QString &path);

    // --- the link's view of the window ---
    int &nextOp() override { return next_op; }
    TComm &link() override { return *CommPort; }
    void startConnectTimer() override;
    void stopConnectTimer() override;
    Settings pageValues() const override;
    void takeIdentity(const ControllerIdentity &identity) override;
    void linkReady() override;
    void takeBlock(std::uint8_t block, const Settings &settings, FieldSet fields) override;
    void showField(FieldId field) override;
    void showError(const QString &text) override;
    void showSuccess(const QString &text) override;
    void showRejection(const RejectionReport &report) override;

    // --- event handlers: window ---
    void FormShow();
    void FormResize();
    void imgTamselClick();
    void mnExitClick();
    void mnHelpFileClick();
    void imgSearchPortsClick();

    // --- event handlers: low-battery box ---
    void cbbBasLowBatKeyPress(QChar &key);
    void cbbBasLowBatChange();

    // --- event handlers: link ---
    void btnPortConnectClick();
    void btnPortDisconnectClick();
    void TimerConnectTimer();
    void btnBasReadClick();
    void btnPASReadClick();
    void btnThrReadClick();
    void btnBasWriteClick();
    void btnPASWriteClick();
    void btnThrWriteClick();
    void btnReadFlashClick();
    void btnWriteFlashClick();
    void CommPortReceiveData(QObject *Sender, const char *Buffer, quint16 BufferLength);

    // --- event handlers: profiles ---
    void mnSaveClick();
    void mnSaveAsClick();
    void mnLoadClick();
    void SaveFileDialogCanClose(TFileDialog &Sender, bool &CanClose);
    void LoadFileDialogCanClose(TFileDialog &Sender, bool &CanClose);

    // The folder of the program file, with a trailing separator.
    static QString ProgramFolder();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildPages();
    void buildPanel();
    void buildMenu();
    void buildComponents();
    void connectHandlers();
    void connectWindowHandlers();
    void connectLinkHandlers();
    void connectProfileHandlers();
    void setTabOrders();
    void refreshPortList();
    void disableBlockButtons();
};
