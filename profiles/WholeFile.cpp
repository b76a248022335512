#include "profiles/WholeFile.h"

#include "system/Exceptions.h"
#include "profiles/FileCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
[[noreturn]] void unableToWrite(const QString &path) {
    throw EIniFileError(QStringLiteral("Unable to write to %1").arg(path));
}

#ifdef Q_OS_UNIX
// Without blocking: should a pipe or a device have taken the checked file's place
// meanwhile, the open returns at once and the check of the descriptor refuses it.
int openNonBlocking(const QString &path, int access) {
    return ::open(QFile::encodeName(path).constData(), access | O_NONBLOCK | O_CLOEXEC);
}

// The replacement takes the old file's owner and group where the system lets it
// (root may give it to anybody, others only to a group of their own), then its
// mode, which a change of owner may have stripped of its set-id bits.
void keepOwnerAndMode(int fd, const struct stat &old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Neither is allowed: the file belongs to whoever saved it, as a new one would.
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        // The temporary file already has the old permission bits from QSaveFile.
    }
}

// Writes content over the file itself rather than replacing it, so that its
// other names (hard links) keep showing it. Room for a longer content is taken
// first, so a full disk or a file size limit fails before any byte of the old
// content has changed.
bool writeInPlace(const QString &path, const QByteArray &content, const struct stat &checked) {
    const int fd = openNonBlocking(path, O_WRONLY);
    if (fd < 0)
        return false;
    struct stat status {};
    // Still the file that was checked, not something put in its place.
    bool ok = ::fstat(fd, &status) == 0 && status.st_dev == checked.st_dev &&
              status.st_ino == checked.st_ino;
    const off_t size = content.size();
    if (ok && size > status.st_size) {
        ok = ::posix_fallocate(fd, status.st_size, size - status.st_size) == 0;
        // Where the file system cannot reserve, the C library writes zeros
        // instead and may have grown the file partly.
        if (!ok && ::ftruncate(fd, status.st_size) != 0) {
        }
    }
    for (off_t done = 0; ok && done < size;) {
        const ssize_t n = ::pwrite(fd, content.constData() + done, size_t(size - done), done);
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            ok = false;
    }
    ok = ok && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}
#endif

void replace(const QString &path, const QByteArray &content, const FileCheck &existing) {
    QSaveFile file(path);
    // Unbuffered, so that a short write (disk full) shows in the count: a buffered
    // QSaveFile loses it when flushing and commits a cut file as a success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        unableToWrite(path);
#ifdef Q_OS_UNIX
    if (existing.verdict == FileCheck::ProfileFile)
        keepOwnerAndMode(file.handle(), existing.status);
#else
    Q_UNUSED(existing);
#endif
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        unableToWrite(path);
    }
    if (!file.commit())
        unableToWrite(path);
}
} // namespace

WholeFileRead ReadWholeFile(const QString &path) {
    WholeFileRead result;
    const auto refuse = [&result](const QString &refusal) {
        result.state = WholeFileRead::Refused;
        result.refusal = refusal;
        return result;
    };
    const FileCheck check = CheckProfileFile(path);
    if (check.verdict == FileCheck::Nothing)
        return result;
    if (check.verdict == FileCheck::Refused)
        return refuse(check.refusal);

    result.state = WholeFileRead::Unreadable;
    QFile file;
#ifdef Q_OS_UNIX
    const int fd = openNonBlocking(path, O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT)
            result.state = WholeFileRead::Missing;
        return result;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return result;
    }
    if (const FileCheck opened = CheckOpenedProfileFile(path, fd);
        opened.verdict != FileCheck::ProfileFile)
        return refuse(opened.refusal);
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
#endif
    // One byte beyond the bound at most: a file that grew since the check, or one
    // whose size the system does not know in advance, is not read on without end.
    // Read straight into room for the size the system gives (and the byte that
    // shows the end), growing only when the file is larger than said.
    QByteArray content;
    content.resize(qsizetype(std::clamp<qint64>(file.size() + 1, 64 * 1024, MaxProfileSize + 1)));
    qsizetype filled = 0;
    while (filled <= MaxProfileSize) {
        if (filled == content.size())
            content.resize(std::min<qsizetype>(2 * content.size(), MaxProfileSize + 1));
        const qint64 n = file.read(content.data() + filled, content.size() - filled);
        if (n < 0)
            return result;
        if (n == 0)
            break;
        filled += qsizetype(n);
    }
    content.truncate(filled);
    if (content.size() > MaxProfileSize)
        return refuse(SizeRefusal(path, std::max(file.size(), qint64(content.size()))));
    result.state = WholeFileRead::Read;
    result.content = std::move(content);
    return result;
}

void SaveWholeFile(const QString &path, const QByteArray &content) {
#ifdef Q_OS_UNIX
    // Beyond the file size limit a write is to fail and be reported, like one onto
    // a full disk; by default the system ends the program instead.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Checked again: the file may have changed since it was read.
    const FileCheck check = CheckProfileFile(path);
    if (check.verdict == FileCheck::Refused)
        throw ENotProfileFile(check.refusal);
    if (check.verdict == FileCheck::ProfileFile) {
        // A read-only file is the user's protection; moving a new file over it
        // would defeat it.
        if (!QFileInfo(path).isWritable())
            unableToWrite(path);
#ifdef Q_OS_UNIX
        // Root may write any file: the permission bits decide for everybody.
        if ((check.status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            unableToWrite(path);
        if (check.status.st_nlink > 1) {
            if (!writeInPlace(path, content, check.status))
                unableToWrite(path);
            return;
        }
#endif
    }
    replace(path, content, check);
}
