#include "system/Preferences.h"

#include <QSettings>
#include <memory>

namespace {
// The static is built on first use and returned by reference, so SetPreferencesSource() can assign
// to it.
QString &sourcePath() {
    static QString path;
    return path;
}

// The maker and the product name the store, not the program's title, so that
// the settings stay where they are whatever the program calls itself.
std::unique_ptr<QSettings> openStore() {
    if (!sourcePath().isEmpty())
        return std::make_unique<QSettings>(sourcePath(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Tamsel"),
                                       QStringLiteral("Quorvel Configuration Tool"));
}

const QString BackupKey = QStringLiteral("Writing/BackUpBeforeWriting");
const QString ReadBackKey = QStringLiteral("Writing/ReadBackAfterWriting");
const QString ShowChangesKey = QStringLiteral("Writing/ShowChangesBeforeWriting");
const QString LastPortKey = QStringLiteral("Ports/LastConnected");
const QString RecentProfilesKey = QStringLiteral("Profiles/Recent");
const QString ProfileFolderKey = QStringLiteral("Profiles/LastFolder");
} // namespace

WriteSwitches LoadWriteSwitches() {
    const auto store = openStore();
    WriteSwitches switches;
    // The second argument is the result for a missing key, so each switch stays on until it has
    // been saved as off.
    switches.backupBeforeWriting = store->value(BackupKey, true).toBool();
    switches.readBackAfterWriting = store->value(ReadBackKey, true).toBool();
    switches.showChangesBeforeWriting = store->value(ShowChangesKey, true).toBool();
    return switches;
}

void SaveWriteSwitches(const WriteSwitches &switches) {
    // The store is destroyed when the function ends, and QSettings writes out pending changes
    // then.
    const auto store = openStore();
    store->setValue(BackupKey, switches.backupBeforeWriting);
    store->setValue(ReadBackKey, switches.readBackAfterWriting);
    store->setValue(ShowChangesKey, switches.showChangesBeforeWriting);
}

QString LoadLastPort() {
    return openStore()->value(LastPortKey).toString();
}

void SaveLastPort(const QString &port) {
    openStore()->setValue(LastPortKey, port);
}

QStringList LoadRecentProfiles() {
    return openStore()->value(RecentProfilesKey).toStringList();
}

void SaveRecentProfiles(const QStringList &paths) {
    openStore()->setValue(RecentProfilesKey, paths);
}

QString LoadProfileFolder() {
    return openStore()->value(ProfileFolderKey).toString();
}

void SaveProfileFolder(const QString &folder) {
    openStore()->setValue(ProfileFolderKey, folder);
}

void SetPreferencesSource(const QString &path) {
    sourcePath() = path;
}
