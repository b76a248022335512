// TMainForm: the profile commands of the File menu.
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/PageFields.h"
#include "app/ProfilePaths.h"
#include "desktop/FileDialogs.h"
#include "desktop/MessageBoxes.h"
#include "profiles/FileCheck.h"
#include "profiles/IniFile.h"
#include "profiles/Profiles.h"
#include "settings/FieldCatalogue.h"
#include "system/ApplicationTitle.h"
#include "system/Exceptions.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {
// A profile file; a link counts as its target. Anything else standing there (a
// folder, a pipe, a device, a huge file) is refused with its message.
bool FileExists(const QString &path) {
    return ProfileFileExists(path);
}

// "[*]" stands for the edited marker, shown only while the pages hold edits.
QString CaptionFor(const QString &profile) {
    return QStringLiteral("Quorvel Configuration Tool - ") + FileNamePart(profile) +
           QStringLiteral("[*]");
}

QString PlainCaption() {
    return ApplicationTitle() + QStringLiteral("[*]");
}

// "\"city.el\" does not hold every field ..." and the fields, one a line with its page.
QString DefaultedMessage(const QString &path, const FieldSet &defaulted) {
    QStringList fields;
    for (const FieldInfo &f : Catalogue)
        if (defaulted.test(Index(f.id)))
            fields << PageCaption(f.page) + QStringLiteral(": ") + FieldTitle(f.id);
    return QStringLiteral("\"%1\" does not hold every field of a profile. These took their "
                          "default and are marked with a grey ring:\n%2")
        .arg(path, fields.join(u'\n'));
}

// The one local ".el" file a drag carries, or nothing: several files, a web
// address or a file of another extension are no profile to load.
QString DraggedProfile(const QMimeData *data) {
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls[0].isLocalFile())
        return {};
    const QString path = urls[0].toLocalFile();
    return path.endsWith(QLatin1String(".el"), Qt::CaseInsensitive) ? path : QString();
}

// Takes a profile dragged over the window or over any of its fields: a field
// that takes dropped text would otherwise take the file's path as its text.
// The drop is refused while Load is (an operation runs).
class ProfileDrop : public QObject {
public:
    explicit ProfileDrop(TMainForm *form) : QObject(form), form_(form) {}

    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (DraggedProfile(drag->mimeData()).isEmpty())
                return false;
            if (form_->mnLoad->isEnabled())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QString path = DraggedProfile(drop->mimeData());
            if (path.isEmpty())
                return false;
            if (!form_->mnLoad->isEnabled()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            // Loaded once the drop is over: a question asked inside it would keep
            // the program the file came from waiting for its answer.
            QTimer::singleShot(0, form_, [form = form_, path] { form->openProfile(path); });
            return true;
        }
        default:
            return false;
        }
    }

private:
    TMainForm *form_;
};

bool MayReplace() {
    return ShowMessage({nullptr, QStringLiteral("Question"),
                        QStringLiteral("File already exists. Do you want to replace it?"),
                        MsgIcon::None, MsgButtons::YesNo, MsgResult::Yes}) == MsgResult::Yes;
}
} // namespace

void TMainForm::connectProfileHandlers() {
    ConnectGuarded(this, mnSave, &QAction::triggered, &TMainForm::mnSaveClick);
    ConnectGuarded(this, mnSaveAs, &QAction::triggered, &TMainForm::mnSaveAsClick);
    ConnectGuarded(this, mnLoad, &QAction::triggered, &TMainForm::mnLoadClick);
    ConnectGuarded(this, mnRestoreBackup, &QAction::triggered, &TMainForm::mnRestoreBackupClick);
    LoadFileDialog->OnCanClose = [this](TFileDialog &sender, bool &canClose) {
        Guarded([&] { LoadFileDialogCanClose(sender, canClose); });
    };
    SaveFileDialog->OnCanClose = [this](TFileDialog &sender, bool &canClose) {
        Guarded([&] { SaveFileDialogCanClose(sender, canClose); });
    };
    // A profile file dropped onto the window is loaded as Load loads it.
    auto *drop = new ProfileDrop(this);
    setAcceptDrops(true);
    installEventFilter(drop);
    for (QWidget *child : findChildren<QWidget *>())
        if (child->acceptDrops())
            child->installEventFilter(drop);
}

void TMainForm::openProfile(const QString &path) {
    Guarded([&] {
        if (mnLoad->isEnabled() && mayDropEdits())
            loadProfileFile(path);
    });
}

void TMainForm::openBackup(const QString &path) {
    Guarded([&] {
        if (mnLoad->isEnabled() && mayDropEdits())
            loadProfileFile(path, true);
    });
}

QString TMainForm::ProfilesFolder() {
    return UserProfilesFolder(ProgramFolder() + QStringLiteral("Profiles"));
}

void TMainForm::ShowFileNotFound(const QString &path) {
    ShowMessage({nullptr, QStringLiteral("File load error"),
                 QStringLiteral("File \"%1\" not found!").arg(path), MsgIcon::Error, MsgButtons::Ok,
                 MsgResult::Ok});
}

FieldSet TMainForm::LoadProfile(const QString &path) {
    Settings settings = CaptureSettings(*this);
    const FieldSet defaulted = LoadSettings(path, settings);
    ApplySettings(*this, settings, FieldSet().set(), LowBatteryTake::Text);
    return defaulted;
}

void TMainForm::SaveProfile(const QString &path) {
    const Settings settings = CaptureSettings(*this);
    // A field that holds no number is shown, then the refusal is.
    if (const std::optional<SaveRefusal> refusal = RefuseSave(settings)) {
        showField(refusal->field);
        throw EConvertError(refusal->message);
    }
    SaveSettings(path, settings);
}

void TMainForm::mnSaveClick() {
    if (ActiveFile.isEmpty()) {
        mnSave->setEnabled(false);
        return;
    }
    // A profile deleted or moved away meanwhile is not created again.
    if (FileExists(ActiveFile)) {
        SaveProfile(ActiveFile);
        takeSavedPages();
    } else {
        ShowFileNotFound(ActiveFile);
    }
}

void TMainForm::mnSaveAsClick() {
    SaveFileDialog->InitialDir = profileDialogFolder();
    // The work is done by the close query while the dialog is still open.
    SaveFileDialog->Execute(this);
}

void TMainForm::mnLoadClick() {
    if (!mayDropEdits())
        return;
    LoadFileDialog->Title = QStringLiteral("Select profile to load");
    LoadFileDialog->InitialDir = profileDialogFolder();
    LoadFileDialog->Execute(this);
}

void TMainForm::mnRestoreBackupClick() {
    // A backup is a profile: it is loaded into the pages like one, from the
    // folder the backups go to (made when none was taken yet).
    if (!mayDropEdits())
        return;
    QDir().mkpath(backupFolder);
    LoadFileDialog->Title = QStringLiteral("Select backup to restore");
    LoadFileDialog->InitialDir = backupFolder;
    LoadFileDialog->Execute(this);
}

bool TMainForm::InBackupFolder(const QString &path) const {
    const QString folder = QDir(backupFolder).canonicalPath();
    return !folder.isEmpty() && QFileInfo(path).absoluteDir().canonicalPath() == folder;
}

void TMainForm::SaveFileDialogCanClose(TFileDialog &Sender, bool &) {
    const QString name = Sender.FileName;
    if (name.isEmpty())
        return;
    // The question also covers the file that is actually written when ".el" is
    // appended, so that no other profile is replaced unasked.
    const QString target = WithProfileExtension(name);
    if ((FileExists(name) || FileExists(target)) && !MayReplace())
        return;
    ActiveFile = target;
    SaveProfile(ActiveFile);
    pagesProfile_ = ActiveFile;
    mnSave->setEnabled(true);
    setWindowTitle(CaptionFor(ActiveFile));
    takeSavedPages();
    rememberProfile(ActiveFile);
}

void TMainForm::LoadFileDialogCanClose(TFileDialog &Sender, bool &) {
    if (!Sender.FileName.isEmpty())
        loadProfileFile(Sender.FileName);
}

void TMainForm::loadProfileFile(const QString &name, bool knownBackup) {
    if (!FileExists(name)) {
        ShowFileNotFound(name);
        return;
    }
    // Read and checked first: a file refused as no profile leaves the pages and
    // the active profile as they were.
    const TIniFile ini(name);
    const ProfileNumbers numbers = ReadProfileNumbers(name, ini.Content());
    if (!HoldsProfileKey(numbers))
        throw ENotProfileFile(NoProfileKeyRefusal(name));
    // An edit being typed is a step of its own, before the one of the load.
    recordEdits(true);
    Settings settings = CaptureSettings(*this);
    const FieldSet defaulted = ApplyProfileNumbers(numbers, settings);
    ApplySettings(*this, settings, FieldSet().set(), LowBatteryTake::Text);
    const bool backup = knownBackup || InBackupFolder(name);
    recordPageStep((backup ? QStringLiteral("Restore Backup %1") : QStringLiteral("Load %1"))
                       .arg(FileNamePart(name)),
                   false, true);
    if (backup) {
        // A backup never becomes the current profile: Save could otherwise
        // replace what the controller held with edited pages.
        ActiveFile.clear();
        mnSave->setEnabled(false);
        setWindowTitle(PlainCaption());
    } else {
        ActiveFile = name;
        mnSave->setEnabled(true);
        setWindowTitle(CaptionFor(name));
        rememberProfile(name);
    }
    pagesProfile_ = name;
    // The fields the profile did not give are marked until they show another value.
    profileDefaults_ = {defaulted, CaptureSettings(*this)};
    takeSavedPages();
    TimerMarks->start();
    if (defaulted.any())
        ShowMessage({this, QStringLiteral("Information"), DefaultedMessage(name, defaulted),
                     MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok});
}

void TMainForm::showProfileInUse(const ProfileInUse &profile) {
    ActiveFile = profile.activeFile;
    pagesProfile_ = profile.pagesProfile;
    savedPages_ = profile.savedPages;
    profileDefaults_ = profile.defaults;
    mnSave->setEnabled(!ActiveFile.isEmpty());
    setWindowTitle(ActiveFile.isEmpty() ? PlainCaption() : CaptionFor(ActiveFile));
}

bool TMainForm::pagesEdited() const {
    return !CaptureSettings(*this).sameValues(savedPages_);
}

void TMainForm::takeSavedPages() {
    savedPages_ = CaptureSettings(*this);
    keepProfileInUse();
    refreshEdited();
}

void TMainForm::refreshEdited() {
    setWindowModified(pagesEdited());
}

bool TMainForm::mayDropEdits() {
    if (!pagesEdited())
        return true;
    // Without a current profile (none loaded yet, or a backup) Save asks for a name.
    const QString text =
        ActiveFile.isEmpty()
            ? QStringLiteral("The pages were changed. Save them as a profile?")
            : QStringLiteral("Save the changes to %1?").arg(FileNamePart(ActiveFile));
    switch (ShowMessage({this, QStringLiteral("Question"), text, MsgIcon::Question,
                         MsgButtons::SaveDiscardCancel, MsgResult::Save})) {
    case MsgResult::Discard:
        return true;
    case MsgResult::Save:
        // A save that fails says why; the edits then stay.
        Guarded([this] { ActiveFile.isEmpty() ? mnSaveAsClick() : mnSaveClick(); });
        return !pagesEdited();
    default:
        return false;
    }
}
