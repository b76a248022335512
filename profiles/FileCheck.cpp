/*
 * Decides from file status whether a path or an open descriptor is a plain file small enough to be
 * a profile, and words the refusal if not. On Unix both checks share verdictFor, so they judge by
 * the same rules; elsewhere QFileInfo supplies the answers. ProfileFileExists reduces the verdict
 * to a bool and throws on a refusal.
 */
#include "profiles/FileCheck.h"

#include "system/Exceptions.h"

#include <QFile>
#include <QFileInfo>

namespace {
QString notProfileFile(const QString &path, const QString &because) {
    // Both arguments go in with one arg call, so a "%2" inside the path is left alone.
    return QStringLiteral("\"%1\" is not a profile file: %2").arg(path, because);
}

FileCheck refused(const QString &path, const QString &because) {
    FileCheck check;
    check.verdict = FileCheck::Refused;
    check.refusal = notProfileFile(path, because);
    return check;
}

#ifdef Q_OS_UNIX
FileCheck verdictFor(const QString &path, const struct stat &status) {
    FileCheck check;
    if (S_ISREG(status.st_mode)) {
        // An empty text from SizeRefusal means the size is accepted, so it decides the verdict as
        // well as the message.
        const QString tooLarge = SizeRefusal(path, status.st_size);
        check.verdict = tooLarge.isEmpty() ? FileCheck::ProfileFile : FileCheck::Refused;
        check.refusal = tooLarge;
    } else if (S_ISDIR(status.st_mode)) {
        check = refused(path, QStringLiteral("it is a folder"));
    } else if (S_ISFIFO(status.st_mode)) {
        check = refused(path, QStringLiteral("it is a named pipe"));
    } else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        check = refused(path, QStringLiteral("it is a device"));
    } else if (S_ISSOCK(status.st_mode)) {
        check = refused(path, QStringLiteral("it is a socket"));
    } else {
        check = refused(path, QStringLiteral("it is no plain file"));
    }
    // Set after the branches, because refused returns a fresh FileCheck that would overwrite it.
    check.status = status;
    return check;
}
#endif
} // namespace

QString SizeRefusal(const QString &path, qint64 size) {
    // The bound itself is allowed: 1048576 bytes pass and 1048577 are refused.
    if (size <= MaxProfileSize)
        return {};
    return notProfileFile(
        path, QStringLiteral("it holds %1 bytes, more than the %2 bytes a profile may hold")
                  .arg(size)
                  .arg(MaxProfileSize));
}

#ifdef Q_OS_UNIX
FileCheck CheckProfileFile(const QString &path) {
    struct stat status {};
    // stat follows links; a path that cannot be looked up counts as no file, as
    // it does for the file dialogs and the commands.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return verdictFor(path, status);
}

FileCheck CheckOpenedProfileFile(const QString &path, int fd) {
    struct stat status {};
    // Unlike a failed path lookup, which yields Nothing, a failure here is a refusal: a file has
    // been opened, but its kind is unknown.
    if (::fstat(fd, &status) != 0)
        return refused(path, QStringLiteral("its kind cannot be told"));
    return verdictFor(path, status);
}
#else
FileCheck CheckProfileFile(const QString &path) {
    const QFileInfo info(path);
    // QFileInfo follows links, so a dangling link counts as Nothing here too.
    if (!info.exists())
        return {};
    if (info.isDir())
        return refused(path, QStringLiteral("it is a folder"));
    if (!info.isFile())
        return refused(path, QStringLiteral("it is no plain file"));
    FileCheck check;
    check.refusal = SizeRefusal(path, info.size());
    check.verdict = check.refusal.isEmpty() ? FileCheck::ProfileFile : FileCheck::Refused;
    return check;
}
#endif

bool ProfileFileExists(const QString &path) {
    const FileCheck check = CheckProfileFile(path);
    // The refusal must be thrown, since returning false would tell the caller that the path is
    // free.
    if (check.verdict == FileCheck::Refused)
        throw ENotProfileFile(check.refusal);
    return check.verdict == FileCheck::ProfileFile;
}
