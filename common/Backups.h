#pragma once
// Backups: what the controller held before the first write of a connection,
// kept as a profile in a folder of its own.
#include "protocol/HeldValues.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QString>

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
BackupResult SaveBackup(const QString &folder, const HeldValues &held, const QDateTime &when);
