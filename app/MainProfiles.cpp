// TMainForm: the profile commands of the File menu.
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/PageFields.h"
#include "app/ProfilePaths.h"
#include "common/Profiles.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"

#include <QAction>
#include <QFileInfo>

namespace {
// A file, not a folder; a link counts as its target.
bool FileExists(const QString &path) {
    return QFileInfo(path).isFile();
}

QString ProfilesFolder() {
    return TMainForm::ProgramFolder() + QStringLiteral("Profiles");
}

QString CaptionFor(const QString &profile) {
    return QStringLiteral("Quorvel Configuration Tool - ") + FileNamePart(profile);
}

void ShowFileNotFound(const QString &path) {
    ShowMessage({nullptr, QStringLiteral("File load error"),
                 QStringLiteral("File \"%1\" not found!").arg(path), MsgIcon::Error, MsgButtons::Ok,
                 MsgResult::Ok});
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
    LoadFileDialog->OnCanClose = [this](TFileDialog &sender, bool &canClose) {
        Guarded([&] { LoadFileDialogCanClose(sender, canClose); });
    };
    SaveFileDialog->OnCanClose = [this](TFileDialog &sender, bool &canClose) {
        Guarded([&] { SaveFileDialogCanClose(sender, canClose); });
    };
}

void TMainForm::LoadProfile(const QString &path) {
    Settings settings = CaptureSettings(*this);
    LoadSettings(path, settings);
    ApplySettings(*this, settings, FieldSet().set(), LowBatteryTake::Text);
}

void TMainForm::SaveProfile(const QString &path) {
    SaveSettings(path, CaptureSettings(*this));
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
    LoadFileDialog->InitialDir = ProfilesFolder();
    LoadFileDialog->Execute(this);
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
    ActiveFile = name;
    mnSave->setEnabled(true);
    setWindowTitle(CaptionFor(name));
    LoadProfile(name);
}
