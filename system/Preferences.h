#pragma once
// What the user chooses once and the tool keeps between runs: whether a write
// is preceded by a backup and by a look at what it changes, and followed by a
// read-back; the port last connected; the profiles last loaded or saved and
// the folder they were in. They live in the user's
// settings of the tool (on Linux ~/.config/Tamsel/Quorvel Configuration
// Tool.conf, on Windows the registry under HKEY_CURRENT_USER\Software\Tamsel).
#include <QString>
#include <QStringList>

struct WriteSwitches {
    bool backupBeforeWriting = true;
    bool readBackAfterWriting = true;
    // The window shows what a write would change on a controller whose blocks
    // were not read onto the pages, and writes once it is confirmed.
    bool showChangesBeforeWriting = true;
};

// The switches as last saved; all on when nothing was saved yet.
WriteSwitches LoadWriteSwitches();
void SaveWriteSwitches(const WriteSwitches &switches);

// The port of the last controller that answered; empty when none did yet.
QString LoadLastPort();
void SaveLastPort(const QString &port);

// The profiles last loaded or saved, the newest first; none when none was yet.
QStringList LoadRecentProfiles();
void SaveRecentProfiles(const QStringList &paths);

// The folder of the profile last loaded or saved; empty when none was yet.
QString LoadProfileFolder();
void SaveProfileFolder(const QString &folder);

// Keeps the preferences in the INI file at path instead of the user's settings,
// for tests; an empty path restores the user's settings.
void SetPreferencesSource(const QString &path);
