// TMainForm: File > Recent Profiles, the profiles last loaded or saved, and the
// folder Load and Save As open. Both are kept between runs.
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "desktop/MessageBoxes.h"
#include "profiles/FileCheck.h"
#include "profiles/RecentProfiles.h"
#include "system/Preferences.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

void TMainForm::connectRecentProfileHandlers() {
    // Another run of the tool may have loaded or saved a profile meanwhile.
    connect(mnRecentProfiles, &QMenu::aboutToShow, this,
            [this] { Guarded([this] { refreshRecentProfiles(); }); });
    refreshRecentProfiles();
}

void TMainForm::refreshRecentProfiles() {
    // An entry may be the one being triggered: it goes once its signal is done.
    for (QAction *entry : mnRecentProfiles->actions()) {
        mnRecentProfiles->removeAction(entry);
        entry->deleteLater();
    }
    const QStringList recent = LoadRecentProfiles();
    const QStringList labels = RecentProfileLabels(recent);
    for (qsizetype i = 0; i < recent.size(); ++i) {
        QString label = labels[i];
        label.replace(u'&', QStringLiteral("&&"));
        QAction *entry =
            mnRecentProfiles->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(label));
        entry->setToolTip(recent[i]);
        // Offered while Load is.
        entry->setEnabled(mnLoad->isEnabled());
        connect(entry, &QAction::triggered, this,
                [this, path = recent[i]] { Guarded([&] { RecentProfileClick(path); }); });
    }
    // Nothing to offer before the first profile is loaded or saved.
    mnRecentProfiles->setEnabled(!recent.isEmpty());
}

void TMainForm::RecentProfileClick(const QString &path) {
    if (!mnLoad->isEnabled())
        return;
    if (CheckProfileFile(path).verdict == FileCheck::Nothing) {
        SaveRecentProfiles(WithoutRecentProfile(LoadRecentProfiles(), path));
        refreshRecentProfiles();
        ShowMessage({this, QStringLiteral("File load error"),
                     QStringLiteral("File \"%1\" not found! It was taken off the recent profiles.")
                         .arg(path),
                     MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok});
        return;
    }
    openProfile(path);
}

void TMainForm::rememberProfile(const QString &path) {
    SaveRecentProfiles(WithRecentProfile(LoadRecentProfiles(), path));
    SaveProfileFolder(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    refreshRecentProfiles();
}

QString TMainForm::profileDialogFolder() const {
    const QString folder = LoadProfileFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return ProfilesFolder();
}
