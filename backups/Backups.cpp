#include "backups/Backups.h"

#include "profiles/Profiles.h"
#include "protocol/ParameterBlocks.h"
#include "system/Exceptions.h"
#include "system/SyncFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// Only what is safe in a file name on every system; the rest of a name the
// controller sent becomes "_".
QString namePart(const QString &text, const char *fallback) {
    QString out;
    for (QChar c : text.trimmed()) {
        const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        out += plain ? c : u'_';
    }
    return out.isEmpty() ? QString::fromLatin1(fallback) : out;
}

// The identity as the controller gave it, printable and on one line.
QString printable(const QString &text) {
    QString out;
    for (QChar c : text)
        out += c.isPrint() ? c : u'?';
    return out;
}

QStringList backupComments(const HeldValues &held, const QDateTime &when) {
    const ControllerIdentity &id = held.values().identity;
    QStringList lines{
        QStringLiteral("Backup of controller %1 %2, hardware %3, firmware %4, %5, %6, taken %7 "
                       "before the first write")
            .arg(printable(id.manufacturer), printable(id.model), printable(id.hardwareVersion),
                 printable(id.firmwareVersion), printable(id.nominalVoltage),
                 printable(id.maxCurrent), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))};
    for (const BlockFacts &block : Blocks) {
        if (held.knows(block.command))
            lines += QStringLiteral("%1 bytes held: %2")
                         .arg(QLatin1String(block.name),
                              QString::fromLatin1(held.bytes(block.command).toHex(' ').toUpper()));
    }
    return lines;
}

// Temporary files are hidden in the backups' folder, where the backup's name
// is given to them, and named so that nothing else there is taken for one.
const QLatin1String TemporaryPrefix(".backup-");
const QLatin1String TemporarySuffix(".tmp");
const QLatin1String TemporaryLetters("abcdefghijklmnopqrstuvwxyz0123456789");

// Removes the temporary files that saves ended midway left behind. Only those
// untouched for a minute go: a save takes well under a second, and a younger
// one may be the temporary of a save running at this moment in another
// program (the window and the console program may back up into the same
// folder), which would fail if its file went away under it.
void removeStaleTemporaries(const QDir &dir) {
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList found = dir.entryInfoList(
        {TemporaryPrefix + QLatin1Char('*') + TemporarySuffix}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &info : found) {
        if (info.lastModified().toUTC() < staleBefore)
            QFile::remove(info.filePath());
    }
}

// Creates a new temporary file of a name not taken yet and opens it for writing.
bool createTemporary(const QDir &dir, QFile &file) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = TemporaryPrefix;
        for (int i = 0; i < 6; ++i)
            name += TemporaryLetters.at(
                QRandomGenerator::global()->bounded(qsizetype(TemporaryLetters.size())));
        file.setFileName(dir.filePath(name + TemporarySuffix));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        if (!file.exists())
            return false;
    }
    return false;
}

// Puts what was written to the file on the disk, so that it is there before
// any name shows it.
bool syncToDisk(QFile &file) {
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != 0;
#else
    int rc;
    do
        rc = ::fsync(file.handle());
    while (rc != 0 && errno == EINTR);
    return rc == 0;
#endif
}

enum class Naming { Named, Taken, Failed };

// Gives the temporary file the name path, unless something already has it:
// the name is never replaced, and it shows either nothing or the whole file.
// On POSIX systems the file gets a second name (the temporary one is removed
// after); on Windows it is moved, through to the disk.
Naming giveName(const QString &temporary, const QString &path, QString &error) {
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(temporary).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                    MOVEFILE_WRITE_THROUGH))
        return Naming::Named;
    const DWORD code = GetLastError();
    // A folder of that name refuses the move as access denied.
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS || QFileInfo::exists(path))
        return Naming::Taken;
    error = QStringLiteral("the file cannot be given its name (error %1)").arg(code);
    return Naming::Failed;
#else
    const QByteArray from = QFile::encodeName(temporary), to = QFile::encodeName(path);
    int rc = ::link(from.constData(), to.constData());
#ifdef Q_OS_LINUX
    // A file system without hard links (a FAT memory stick): a rename that
    // refuses to replace does the same.
    if (rc != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS))
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
#endif
    if (rc == 0)
        return Naming::Named;
    if (errno == EEXIST)
        return Naming::Taken;
    error = QString::fromLocal8Bit(std::strerror(errno));
    return Naming::Failed;
#endif
}

} // namespace

QString DefaultBackupFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/Backups");
}

QString BackupFileName(const ControllerIdentity &identity, const QDateTime &when) {
    return QStringLiteral("%1-%2-%3.el")
        .arg(namePart(identity.manufacturer, "controller"), namePart(identity.model, "unknown"),
             when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

BackupResult SaveBackup(const QString &folder, const HeldValues &held, const QDateTime &when) {
    return SaveBackup(folder, held, when, {});
}

BackupResult SaveBackup(const QString &folder, const HeldValues &held, const QDateTime &when,
                        const std::function<void(BackupStep)> &afterStep) {
    const auto reached = [&afterStep](BackupStep step) {
        if (afterStep)
            afterStep(step);
    };
    BackupResult result;
    auto fail = [&](const QString &why) {
        result.path.clear();
        result.error = QStringLiteral("The backup could not be saved in %1: %2.")
                           .arg(QDir::toNativeSeparators(folder), why);
        return result;
    };
    if (folder.isEmpty())
        return fail(QStringLiteral("no folder is set"));
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder cannot be made"));

    QByteArray content;
    try {
        content = NewProfileContent(held.values(), backupComments(held, when));
    } catch (const EError &e) {
        return fail(e.message());
    }

#ifndef Q_OS_WIN
    // Beyond the file size limit a write is to fail and be reported, like one onto
    // a full disk; by default the system ends the program instead.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const QDir dir(folder);
    removeStaleTemporaries(dir);
    QFile temporary;
    if (!createTemporary(dir, temporary))
        return fail(temporary.errorString());
    reached(BackupStep::TemporaryCreated);
    if (temporary.write(content) != content.size()) {
        const QString why = temporary.errorString();
        temporary.remove();
        return fail(why);
    }
    reached(BackupStep::ContentWritten);
    if (!syncToDisk(temporary)) {
        temporary.remove();
        return fail(QStringLiteral("the file cannot be put on the disk"));
    }
    reached(BackupStep::ContentSynced);
    temporary.close();

    const QString name = BackupFileName(held.values().identity, when);
    const QString stem = name.chopped(3);
    for (int n = 1; n < 100; ++n) {
        const QString path =
            dir.filePath(n == 1 ? name : QStringLiteral("%1-%2.el").arg(stem).arg(n));
        QString error;
        const Naming naming = giveName(temporary.fileName(), path, error);
        if (naming == Naming::Taken)
            continue;
        if (naming == Naming::Failed) {
            temporary.remove();
            return fail(error);
        }
        reached(BackupStep::Named);
        SyncFolder(folder);
        reached(BackupStep::FolderSynced);
        // Gone already where the name was given by moving the file.
        if (temporary.exists())
            temporary.remove();
        reached(BackupStep::TemporaryRemoved);
        result.path = path;
        return result;
    }
    temporary.remove();
    return fail(QStringLiteral("every name for this second is taken"));
}
