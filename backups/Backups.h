#pragma once
// Backups: what the controller held before the first write of a connection,
// kept as a profile in a folder of its own.
#include "protocol/HeldValues.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QString>
#include <functional>

// The folder backups go to unless another is given: "Backups" in the user's
// data folder.
QString DefaultBackupFolder();

// "TMSL-QRVL-20261216-101502.el": the controller's manufacturer and model (only
// letters, digits, "-" and "_" of them, since the controller names them) and
// the local time.
QString BackupFileName(const ControllerIdentity &identity, const QDateTime &when);

// The result of a backup: the file written, or why none was.
struct BackupResult {
    QString path;
    QString error; // empty when the backup was saved
};

// Saves what the controller holds as a new profile in folder (made when
// missing). Comment lines at its top give the controller's identity and each
// known block's data bytes as held, since a profile's values cannot carry every
// byte (a wheel of 28.5" reads as 29"). A name already taken gets "-2", "-3",
// ... before the extension; nothing existing is replaced.
//
// A backup's name only ever shows a whole backup: the content goes into a
// hidden temporary file in the folder (".backup-XXXXXX.tmp"), is put on the
// disk, and only then gets the backup's name, by an operation that fails when
// the name is taken. A program ended at any moment leaves at most a hidden
// temporary file, which a later save removes.
BackupResult SaveBackup(const QString &folder, const HeldValues &held, const QDateTime &when);

// The steps of a save, in their order. The last three are only reached when
// the backup got its name.
enum class BackupStep {
    TemporaryCreated, // the temporary file exists, empty
    ContentWritten,   // it holds the content, perhaps not yet on the disk
    ContentSynced,    // its content is on the disk
    Named,            // the backup's name shows the content
    FolderSynced,     // the name is on the disk
    TemporaryRemoved, // only the backup's name is left
};
// The same, calling afterStep after each step, so that a test can stop the
// program there.
BackupResult SaveBackup(const QString &folder, const HeldValues &held, const QDateTime &when,
                        const std::function<void(BackupStep)> &afterStep);
