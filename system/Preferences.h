#pragma once
// What the user chooses once and the tool keeps between runs: whether a write
// is preceded by a backup and by a look at what it changes, and followed by a
// read-back; and the port last connected. They live in the user's
// settings of the tool (on Linux ~/.config/Tamsel/Quorvel Configuration
// Tool.conf, on Windows the registry under HKEY_CURRENT_USER\Software\Tamsel).
#include <QString>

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

// Keeps the preferences in the INI file at path instead of the user's settings,
// for tests; an empty path restores the user's settings.
void SetPreferencesSource(const QString &path);
