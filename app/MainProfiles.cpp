// TMainForm: the profile commands of the File menu.
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/PageFields.h"
#include "app/ProfilePaths.h"
#include "system/ApplicationTitle.h"
#include "system/Exceptions.h"
#include "profiles/Profiles.h"
#include "profiles/FileCheck.h"
#include "desktop/FileDialogs.h"
#include "desktop/MessageBoxes.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {
// A profile file; a link counts as its target. Anything else standing there (a
// folder, a pipe, a device, a huge file) is refused with its message.
bool FileExists(const QString &path) {
    return ProfileFileExists(path);
}

QString CaptionFor(const QString &profile) {
    return QStringLiteral("Quorvel Configuration Tool - ") + FileNamePart(profile);
}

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
}

QString TMainForm::ProfilesFolder() {
    return ProgramFolder() + QStringLiteral("Profiles");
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
    if (FileExists(ActiveFile))
        SaveProfile(ActiveFile);
    else
        ShowFileNotFound(ActiveFile);
}

void TMainForm::mnSaveAsClick() {
    SaveFileDialog->InitialDir = ProfilesFolder();
    // The work is done by the close query while the dialog is still open.
    SaveFileDialog->Execute(this);
}

void TMainForm::mnLoadClick() {
    LoadFileDialog->Title = QStringLiteral("Select profile to load");
    LoadFileDialog->InitialDir = ProfilesFolder();
    LoadFileDialog->Execute(this);
}

void TMainForm::mnRestoreBackupClick() {
    // A backup is a profile: it is loaded into the pages like one, from the
    // folder the backups go to (made when none was taken yet).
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
    mnSave->setEnabled(true);
    setWindowTitle(CaptionFor(ActiveFile));
}

void TMainForm::LoadFileDialogCanClose(TFileDialog &Sender, bool &) {
    const QString name = Sender.FileName;
    if (name.isEmpty())
        return;
    if (!FileExists(name)) {
        ShowFileNotFound(name);
        return;
    }
    // Loaded first: a file refused as no profile leaves the active profile as it was.
    const FieldSet defaulted = LoadProfile(name);
    if (InBackupFolder(name)) {
        // A backup never becomes the current profile: Save could otherwise
        // replace what the controller held with edited pages.
        ActiveFile.clear();
        mnSave->setEnabled(false);
        setWindowTitle(ApplicationTitle());
    } else {
        ActiveFile = name;
        mnSave->setEnabled(true);
        setWindowTitle(CaptionFor(name));
    }
    // The fields the profile did not give are marked until they show another value.
    profileDefaults_ = {defaulted, CaptureSettings(*this)};
    TimerMarks->start();
}
