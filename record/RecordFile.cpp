#include "record/RecordFile.h"

#include "system/SyncFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <thread>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QLatin1String RecordFileName("ServiceRecord.jsonl");

// The record file, open and locked for as long as the object lives: one
// program at a time appends, and nobody reads while it does.
class LockedRecord {
public:
    LockedRecord(const QString &path, bool append) {
#ifdef Q_OS_WIN
        const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
        handle_ = CreateFileW(name.c_str(), append ? GENERIC_READ | FILE_APPEND_DATA : GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              append ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            missing_ = GetLastError() == ERROR_FILE_NOT_FOUND;
            error_ = systemError();
            return;
        }
        created_ = append && GetLastError() != ERROR_ALREADY_EXISTS;
        // Windows locks stop reads of the bytes they cover: the lock covers a
        // range far beyond any record's end, which only the lock takes.
        OVERLAPPED at{};
        at.OffsetHigh = 0x40000000;
        if (!LockFileEx(handle_, append ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &at)) {
            error_ = systemError();
            return;
        }
        locked_ = true;
#else
        const QByteArray name = QFile::encodeName(path);
        if (append) {
            struct stat before {};
            created_ = ::stat(name.constData(), &before) != 0;
        }
        do
            fd_ = ::open(name.constData(),
                         append ? O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC : O_RDONLY | O_CLOEXEC,
                         0644);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) {
            missing_ = errno == ENOENT;
            error_ = systemError();
            return;
        }
        int rc;
        do
            rc = ::flock(fd_, append ? LOCK_EX : LOCK_SH);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            error_ = systemError();
            return;
        }
        locked_ = true;
#endif
    }

    ~LockedRecord() {
#ifdef Q_OS_WIN
        if (handle_ != INVALID_HANDLE_VALUE) {
            if (locked_) {
                OVERLAPPED at{};
                at.OffsetHigh = 0x40000000;
                UnlockFileEx(handle_, 0, 1, 0, &at);
            }
            CloseHandle(handle_);
        }
#else
        // Closing the file gives up the lock.
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }

    LockedRecord(const LockedRecord &) = delete;
    LockedRecord &operator=(const LockedRecord &) = delete;

    bool locked() const {
        return locked_;
    }
    bool missing() const {
        return missing_;
    }
    bool created() const {
        return created_;
    }
    const QString &error() const {
        return error_;
    }

    // The file's size; -1 when it cannot be told.
    qint64 size() {
#ifdef Q_OS_WIN
        LARGE_INTEGER size;
        return GetFileSizeEx(handle_, &size) ? qint64(size.QuadPart) : -1;
#else
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : -1;
#endif
    }

    // Reads length bytes from offset; false when they could not all be read.
    bool readAt(qint64 offset, char *to, qint64 length) {
        while (length > 0) {
#ifdef Q_OS_WIN
            OVERLAPPED at{};
            at.Offset = DWORD(offset & 0xffffffff);
            at.OffsetHigh = DWORD(offset >> 32);
            DWORD got = 0;
            if (!ReadFile(handle_, to, DWORD(std::min<qint64>(length, 1 << 30)), &got, &at) ||
                got == 0) {
                error_ = systemError();
                return false;
            }
#else
            const ssize_t got =
                ::pread(fd_, to, std::size_t(std::min<qint64>(length, 1 << 30)), off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                error_ = got < 0 ? systemError() : QStringLiteral("the file ended early");
                return false;
            }
#endif
            to += got;
            offset += got;
            length -= got;
        }
        return true;
    }

    // Appends bytes at the end, whatever the end is now.
    bool append(const QByteArray &bytes) {
        const char *from = bytes.constData();
        qint64 left = bytes.size();
        while (left > 0) {
#ifdef Q_OS_WIN
            DWORD put = 0;
            if (!WriteFile(handle_, from, DWORD(std::min<qint64>(left, 1 << 30)), &put, nullptr)) {
                error_ = systemError();
                return false;
            }
#else
            const ssize_t put = ::write(fd_, from, std::size_t(left));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                error_ = systemError();
                return false;
            }
#endif
            from += put;
            left -= put;
        }
        return true;
    }

    // Which file this is on its disk, whatever its name: a record put back
    // from a copy, or saved by an editor, is another file. Empty when the
    // system does not tell.
    QByteArray identity() {
#ifdef Q_OS_WIN
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(handle_, &info))
            return {};
        return QByteArray::number(quint64(info.dwVolumeSerialNumber)) + ':' +
               QByteArray::number((quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
#else
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            return {};
        return QByteArray::number(quint64(st.st_dev)) + ':' +
               QByteArray::number(quint64(st.st_ino));
#endif
    }

    bool sync() {
#ifdef Q_OS_WIN
        if (FlushFileBuffers(handle_))
            return true;
#else
        int rc;
        do
            rc = ::fsync(fd_);
        while (rc != 0 && errno == EINTR);
        if (rc == 0)
            return true;
#endif
        error_ = systemError();
        return false;
    }

private:
    static QString systemError() {
#ifdef Q_OS_WIN
        const DWORD code = GetLastError();
        wchar_t *text = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
        QString why = text ? QString::fromWCharArray(text).trimmed() : QString();
        LocalFree(text);
        if (why.endsWith(u'.'))
            why.chop(1);
        return why.isEmpty() ? QStringLiteral("error %1").arg(code) : why;
#else
        return QString::fromLocal8Bit(std::strerror(errno));
#endif
    }

#ifdef Q_OS_WIN
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool locked_ = false;
    bool missing_ = false;
    bool created_ = false;
    QString error_;
};

// The lines of a part of the record, numbered from 1 in the part.
struct ParsedPart {
    QList<RecordLine> lines;
    QList<std::pair<int, QString>> damaged; // line, why
    int count = 0;
};

ParsedPart parsePart(const QByteArray &content, qsizetype from, qsizetype to) {
    ParsedPart out;
    out.lines.reserve((to - from) / 256 + 1);
    JsonLine json;
    json.members.reserve(24);
    while (from < to) {
        qsizetype end = content.indexOf('\n', from);
        if (end < 0 || end > to)
            end = to;
        const int number = ++out.count;
        const QByteArrayView line(content.constData() + from, end - from);
        from = end + 1;
        if (line.trimmed().isEmpty())
            continue;
        ReadJsonLine(line, json);
        if (!json.ok()) {
            out.damaged.append(
                {number, QStringLiteral("%1 at character %2").arg(json.error).arg(json.errorAt)});
            continue;
        }
        RecordLine &taken = out.lines.emplaceBack();
        taken.number = number;
        taken.text = line;
        for (const JsonMember &m : std::as_const(json.members)) {
            QByteArrayView *value = m.key == "type"         ? &taken.type
                                    : m.key == "id"         ? &taken.id
                                    : m.key == "time"       ? &taken.time
                                    : m.key == "controller" ? &taken.controller
                                    : m.key == "note"       ? &taken.note
                                    : m.key == "block"      ? &taken.block
                                    : m.key == "outcome"    ? &taken.outcome
                                                            : nullptr;
            if (value)
                *value = m.value;
        }
    }
    return out;
}

QString damaged(int number, const QString &path, const QString &why) {
    return QStringLiteral("line %1 of %2 is damaged and was skipped (%3)")
        .arg(number)
        .arg(QDir::toNativeSeparators(path), why);
}
} // namespace

QJsonObject RecordLine::object() const {
    return QJsonDocument::fromJson(text.toByteArray()).object();
}

QString RecordFilePath(const QString &folder) {
    return QDir(folder).filePath(RecordFileName);
}

QString AppendRecordLines(const QString &folder, const QList<QByteArray> &lines) {
    if (folder.isEmpty())
        return QStringLiteral("no folder is set");
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder cannot be made");
#ifndef Q_OS_WIN
    // Beyond the file size limit a write is to fail and be reported, like one
    // onto a full disk; by default the system ends the program instead.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    LockedRecord file(RecordFilePath(folder), true);
    if (!file.locked())
        return file.error();
    QByteArray bytes;
    // A line cut off by a program that ended while appending it is ended here.
    const qint64 size = file.size();
    char last = '\n';
    if (size > 0 && !file.readAt(size - 1, &last, 1))
        return file.error();
    if (last != '\n')
        bytes += '\n';
    for (const QByteArray &line : lines)
        bytes += line + '\n';
    if (!file.append(bytes) || !file.sync())
        return file.error();
    if (file.created())
        SyncFolder(folder);
    return {};
}

RecordLines ReadRecordLines(const QString &path, const RecordMark &from) {
    RecordLines out;
    QByteArray &content = out.content;
    // The bytes before the mark that tell the file is still the one read.
    constexpr qsizetype MarkBytes = 64;
    int numberBefore = 0;
    {
        LockedRecord file(path, false);
        if (file.missing())
            return out;
        if (!file.locked()) {
            out.error = file.error();
            out.end = from;
            return out;
        }
        const qint64 size = file.size();
        if (size < 0) {
            out.error = file.error();
            out.end = from;
            return out;
        }
        qint64 start = 0;
        const qsizetype known = from.before.size();
        const QByteArray identity = file.identity();
        if (from.offset > 0 && known > 0 && known <= from.offset && size >= from.offset &&
            identity == from.file) {
            QByteArray before(known, Qt::Uninitialized);
            if (!file.readAt(from.offset - known, before.data(), known)) {
                out.error = file.error();
                out.end = from;
                return out;
            }
            if (before == from.before) {
                start = from.offset;
                numberBefore = from.lines;
                out.appended = true;
            }
        }
        content = QByteArray(size - start, Qt::Uninitialized);
        if (!file.readAt(start, content.data(), size - start)) {
            out.error = file.error();
            out.appended = false;
            out.end = from;
            return out;
        }
        if (content.isEmpty())
            out.end = out.appended ? from : RecordMark{};
        else if (content.endsWith('\n'))
            out.end = {size, 0, content.right(MarkBytes), identity};
    }
    // The lines are parsed in parts of the file at once, one part a processor.
    const qsizetype wanted =
        content.size() < (1 << 20)
            ? 1
            : qsizetype(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    QList<qsizetype> starts{0};
    for (qsizetype part = 1; part < wanted; ++part) {
        const qsizetype newline = content.indexOf('\n', content.size() * part / wanted);
        if (newline < 0 || newline + 1 <= starts.last())
            break;
        starts << newline + 1;
    }
    starts << content.size();
    std::vector<ParsedPart> parts(std::size_t(starts.size() - 1));
    std::vector<std::thread> threads;
    for (std::size_t part = 1; part < parts.size(); ++part)
        threads.emplace_back([&, part] {
            parts[part] = parsePart(content, starts[qsizetype(part)], starts[qsizetype(part) + 1]);
        });
    parts[0] = parsePart(content, starts[0], starts[1]);
    for (std::thread &thread : threads)
        thread.join();
    // Lines are counted through the parts.
    qsizetype total = 0;
    for (const ParsedPart &part : parts)
        total += part.lines.size();
    out.lines.reserve(total);
    int before = numberBefore;
    for (ParsedPart &part : parts) {
        for (RecordLine &line : part.lines) {
            line.number += before;
            out.lines.append(std::move(line));
        }
        for (const auto &[number, why] : part.damaged)
            out.warnings << damaged(before + number, path, why);
        before += part.count;
    }
    if (out.end.offset > 0 && !content.isEmpty())
        out.end.lines = before;
    return out;
}
