#pragma once
// Module Main: the tool's one window. It owns every field of the three settings
// pages, the Controller Info display, the serial link, the connect-retry timer,
// the file dialogs, the pending operation and the current profile path.
#include "link/LinkOperation.h"
#include "link/LinkOutcome.h"
#include "marks/Comparison.h"
#include "marks/FieldMarks.h"
#include "serial/SerialPortList.h"
#include "settings/PageHistory.h"

#include <QMainWindow>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class HeldValues;
class ServiceRecorder;
class UnfinishedWrites;
class THistoryForm;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;
class TClickableImage;
class ControllerLink;
class Transport;
class TComm;
class TCompareForm;
class TDisplayField;
class TFieldMark;
class TFileDialog;
class TFixedList;
class TLowBatteryBox;
class TNumberField;
class TProgressLine;
class SerialPortWatch;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The link talks over line when one is given (a test's), else over the
    // serial port CommPort, or the demo controller when its entry is connected.
    explicit TMainForm(QWidget *parent = nullptr, Transport *line = nullptr);
    ~TMainForm() override;

    // --- public state ---
    // The link's pending operation, as the link last reported it.
    int next_op = opIdle;
    // The folder the backups go to.
    QString backupFolder;
    // The folder of the service record.
    QString recordFolder;
    QString ActiveFile;
    // The controller last connected; its texts are on show in Controller Info.
    ControllerIdentity Identity;

    // The pages and the panel, 678 × 586: the window's central widget, or the
    // content of a scroll area where the screen is smaller (ScreenFit).
    QWidget *ClientArea = nullptr;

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
    QAction *mnRestoreBackup = nullptr;
    QAction *mnCompare = nullptr;
    QAction *mnHistory = nullptr;
    // Checkable, remembered between runs; they set the link's switches.
    QAction *mnBackupBeforeWriting = nullptr, *mnReadBackAfterWriting = nullptr;
    // Checkable, remembered: a write to a controller whose blocks were not read
    // onto the pages shows what it changes first.
    QAction *mnShowChangesBeforeWriting = nullptr;
    // The profiles last loaded or saved, kept between runs.
    QMenu *mnRecentProfiles = nullptr;
    // Undo and Redo over every change of the pages; they never touch the
    // controller or a file.
    QMenu *mnEdit = nullptr;
    QAction *mnUndo = nullptr, *mnRedo = nullptr;
    QMenu *mnHelp = nullptr;
    QAction *mnHelpFile = nullptr;
    QAction *mnAbout = nullptr;

    // --- components ---
    // The conversation with the controller, and the line it talks over.
    Transport *Line = nullptr;
    ControllerLink *Link = nullptr;
    // The serial component of the line (none on a test's line), and the link's
    // connect-retry timer.
    TComm *CommPort = nullptr;
    QTimer *TimerConnect = nullptr;
    // Follows the ports coming and going while the port list may change.
    SerialPortWatch *PortWatch = nullptr;
    std::unique_ptr<TFileDialog> LoadFileDialog;
    std::unique_ptr<TFileDialog> SaveFileDialog;
    // Picks the profile that Compare sets beside the pages.
    std::unique_ptr<TFileDialog> CompareFileDialog;
    // Shows the progress line once an operation has run for a while (single shot).
    QTimer *TimerProgress = nullptr;
    // Brings the fields' marks up to date once the current event is handled
    // (single shot): a profile or a block sets many fields at once.
    QTimer *TimerMarks = nullptr;
    // How far the running operation is, over the strip below the pages' buttons.
    TProgressLine *ProgressLine = nullptr;
    // The state of the connection, in the same place while no operation shows.
    TProgressLine *StatusLine = nullptr;
    // The mark beside each field, by catalogue index.
    std::array<TFieldMark *, FieldCount> FieldMarkWidgets{};
    // The Compare dialog while it is open.
    TCompareForm *CompareForm = nullptr;
    // Writes every write into the service record; the History dialog once opened.
    std::unique_ptr<ServiceRecorder> Recorder;
    THistoryForm *HistoryForm = nullptr;
    // The record's writes not ended, followed from look to look: each Connect
    // reads only what was appended since.
    std::unique_ptr<UnfinishedWrites> unfinishedWrites_;

    // The number fields of the assist levels, by level 0 to 9.
    TNumberField *assistCurrLim(int level) const;
    TNumberField *assistSpdLim(int level) const;
    // The eight buttons that start block operations.
    QList<QPushButton *> blockButtons() const;
    // The READ and WRITE buttons of a page.
    std::pair<QPushButton *, QPushButton *> BlockButtons(Page page) const;

    // The fields' content to and from the profile file at path. A load returns
    // the fields that took their defaults.
    FieldSet LoadProfile(const QString &path);
    // Whether path lies in the folder the backups go to.
    bool InBackupFolder(const QString &path) const;
    void SaveProfile(const QString &path);

    // --- the window's side of the link ---
    void operationChanged(int op);
    void showProgress(const LinkProgress &progress);
    void takeIdentity(const ControllerIdentity &identity);
    void linkLost();
    void takeBlock(std::uint8_t block, const Settings &settings, FieldSet fields);
    void heldChanged();
    // The message of a finished operation, and the field it concerns.
    void showOutcome(const LinkOutcome &outcome);
    void fetchDone();
    // Shows the field on its page with the focus.
    void showField(FieldId field);
    // Whether a write of these blocks is shown before it goes out, and the
    // question that shows it; true to write.
    bool reviewWanted(std::span<const std::uint8_t> blocks);
    bool confirmWrite(const HeldValues &held);
    // "Connected to TMSL QRVL on /dev/ttyUSB0", "Not connected".
    void showStatus(int attempt = 0);
    // The port of the port list's selected entry, what Connect opens; empty
    // when none is selected.
    QString selectedPort() const;

    // --- event handlers: window ---
    void FormShow();
    void FormResize();
    void imgTamselClick();
    void mnExitClick();
    void mnHelpFileClick();
    void mnAboutClick();
    void imgSearchPortsClick();

    // --- event handlers: low-battery box ---
    void cbbBasLowBatKeyPress(QChar &key);
    void cbbBasLowBatChange();

    // --- event handlers: link ---
    void btnPortConnectClick();
    void btnPortDisconnectClick();
    void btnBasReadClick();
    void btnPASReadClick();
    void btnThrReadClick();
    void btnBasWriteClick();
    void btnPASWriteClick();
    void btnThrWriteClick();
    void btnReadFlashClick();
    void btnWriteFlashClick();
    void CommPortReceiveData(QObject *Sender, const char *Buffer, quint16 BufferLength);
    void TimerProgressTimer();

    // --- event handlers: marks ---
    void FieldChange();
    void TimerMarksTimer();

    // --- event handlers: the switches of writing ---
    void mnBackupBeforeWritingClick();
    void mnReadBackAfterWritingClick();
    void mnShowChangesBeforeWritingClick();

    // --- event handlers: comparison ---
    void mnCompareClick();
    void CompareProfileClick();
    void CompareTakeControllerClick();
    void CompareTakeProfileClick();
    void CompareFileDialogCanClose(TFileDialog &Sender, bool &CanClose);

    // --- event handlers: service record ---
    void mnHistoryClick();
    // Tells each write of the record that did not finish and was not told yet
    // (of the controller identity only, when one is given), offering Compare
    // against its backup until one is chosen, compared once all were told.
    void tellInterruptedWrites(const std::optional<ControllerIdentity> &identity = std::nullopt);
    // Compare, with the profile at path beside the pages.
    void compareWithProfile(const QString &path);

    // --- event handlers: Edit menu ---
    void mnUndoClick();
    void mnRedoClick();

    // --- event handlers: profiles ---
    void mnSaveClick();
    void mnSaveAsClick();
    void mnLoadClick();
    void mnRestoreBackupClick();
    void SaveFileDialogCanClose(TFileDialog &Sender, bool &CanClose);
    void LoadFileDialogCanClose(TFileDialog &Sender, bool &CanClose);
    // Loads the profile at path as Load does, asking first about edited pages
    // (the profile named on the command line, one dropped onto the window).
    void openProfile(const QString &path);
    // Loads the backup at path as Restore Backup does, asking first about
    // edited pages (History's Restore Backup): wherever it lies, it does not
    // become the current profile.
    void openBackup(const QString &path);
    // An entry of File > Recent Profiles: loaded as Load does; a file no longer
    // there is said so and dropped from the list.
    void RecentProfileClick(const QString &path);

    // The folder of the program file, with a trailing separator.
    static QString ProgramFolder();
    // The folder of the profiles beside the program.
    static QString ProfilesFolder();
    // "File "<path>" not found!"
    static void ShowFileNotFound(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Asks first while an operation runs or the pages hold edits.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPages();
    void buildPanel();
    void buildMenu();
    void buildComponents();
    void connectHandlers();
    void connectWindowHandlers();
    void connectLinkHandlers();
    void connectProfileHandlers();
    void connectMarkHandlers();
    void connectCompareHandlers();
    void connectHistoryHandlers();
    void connectUndoHandlers();
    void connectRecentProfileHandlers();
    // The keys of Connect/Disconnect, Read Flash and Write Flash, and the
    // tooltips that show them.
    void buildShortcuts();
    // Gives the link the service record's hooks.
    void recordWrites();
    // A line of the last write the record could not take, told once.
    void tellRecordError();
    // Takes the values ticked in Compare from source into the pages, as step stepName.
    void takeIntoPages(const ComparedValues &source, const QString &stepName);
    // Takes the profile at path as the one Compare sets beside the pages.
    void takeCompareProfile(const QString &path);
    void buildMarks();
    void buildProgress();
    // Every field's mark as the pages, the controller and the last load give it.
    void refreshMarks();
    // Opens the Compare dialog, or brings its rows up to date.
    void showComparison();
    void hideProgress();
    // The port list and the controller's texts as the connection stands.
    void showConnectionState();
    void setTabOrders();
    // The port list afresh, its first choice selected (start, rescan).
    void refreshPortList();
    // The port list after a port came or went: the user's choice stays while
    // its port is there.
    void followPorts();
    void fillPortList(const QList<SerialPortEntry> &entries, const QString &selected);
    void connectPortHandlers();
    // The ports the list shows, and whether the user picked its selection.
    QList<SerialPortEntry> shownPorts_;
    bool portPicked_ = false;
    void disableBlockButtons();
    // Offers the block commands and Load only while no operation runs.
    void refreshCommandStates();
    // The port the link was last asked to connect to.
    QString connectedPort_;
    // The blocks read onto the pages in this connection.
    std::array<bool, 3> readOntoPages_{};
    // The blocks of the write whose changes are shown.
    std::vector<std::uint8_t> reviewed_;
    // The profile file the pages came from (loaded or saved), for the record;
    // the note typed for the next write, and what the record could not take.
    QString pagesProfile_;
    QString writeNote_;
    QString recordError_;
    // The fields the last profile load gave their defaults.
    ProfileDefaults profileDefaults_;
    // The pages as last loaded, saved or started with; they count as edited
    // while they show anything else.
    Settings savedPages_;
    bool pagesEdited() const;
    // Takes the pages as they are for savedPages_.
    void takeSavedPages();
    // The caption's edited marker, after the pages.
    void refreshEdited();
    // Before edited pages are set aside: asks whether to save them. False when
    // they are to stay (Cancel, or a save that did not happen).
    bool mayDropEdits();
    // Load's work once a file is chosen: refuses what is no profile, else
    // takes it into the pages, the caption and the current profile. A backup
    // (one in the backup folder, or one known as such) never becomes the
    // current profile.
    void loadProfileFile(const QString &name, bool knownBackup = false);
    // While a block operation runs: asks whether to quit, naming what it has
    // not done yet.
    bool mayQuitOperation();
    // On the way out: says what the running operation leaves undone, and stops it.
    void tellLeftUndone();
    // The pages' states with the steps between them, for Undo and Redo.
    PageHistory pageHistory_;
    // Starts the history from the pages as they are (the window shown).
    void startPageHistory();
    // Records the edits the pages hold beyond the history's newest state as one
    // step; while a number field or the low-battery box is being typed in, only
    // when typingToo (a command that changes the pages, Undo itself).
    void recordEdits(bool typingToo);
    // Records the pages as they are after the program set them, as step name;
    // with extend, as part of the newest step of that name (Read Flash's blocks);
    // with opensProfile, as a step that changes the profile in use (a Load).
    void recordPageStep(const QString &name, bool extend = false, bool opensProfile = false);
    // The profile in use in a span of the page history: what Undo of a Load
    // gives back with the pages, so that Save never writes the pages of before
    // the Load into the profile that was loaded.
    struct ProfileInUse {
        QString activeFile;
        QString pagesProfile;
        Settings savedPages;
        ProfileDefaults defaults;
    };
    std::map<int, ProfileInUse> profilesInUse_;
    // Keeps the profile in use as that of the current span; sets it back.
    void keepProfileInUse();
    void showProfileInUse(const ProfileInUse &profile);
    // Undo and Redo named after their steps, offered while no operation runs.
    void refreshUndoActions();
    // Shows the pages of an Undo or Redo.
    void showHistoryPages(const Settings &pages);
    // Keeps path among the recent profiles, and its folder for Load and Save As.
    void rememberProfile(const QString &path);
    // The folder Load and Save As open: the one last used while it is there,
    // else the profiles folder.
    QString profileDialogFolder() const;
    void refreshRecentProfiles();
    // Compare waits for the controller's blocks to be read.
    bool compareAfterFetch_ = false;
    // The profile Compare sets beside the pages, and its file name.
    std::optional<ComparedValues> compareProfile_;
    QString compareProfileName_;
};
