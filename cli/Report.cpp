#include "cli/Report.h"

#include "system/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {
// Why standard output could first not be written; 0 while it could.
int outputError = 0;

// Everything written to standard output and error goes out under this lock:
// the ports of a batch report from threads of their own, and no line of one
// may tear another's or land in the middle of the progress line.
std::mutex &outputLock() {
    static std::mutex lock;
    return lock;
}

// The characters of the progress line on the terminal, 0 when there is none:
// the next progress redraws it, what is said next on the terminal takes its
// place (eraseProgress), and at the end it keeps its last text (endProgress).
qsizetype progressShown = 0;

void writeOut(std::FILE *stream, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) ==
                             std::size_t(bytes.size()) &&
                         std::fflush(stream) == 0;
    if (!written && stream == stdout && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
}

// Ends the progress line, keeping its last text; the caller holds the lock.
void endProgress() {
    if (progressShown == 0)
        return;
    progressShown = 0;
    writeOut(stderr, QStringLiteral("\n"));
}

bool isTerminal(std::FILE *stream) {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

bool standardErrorIsTerminal() {
    return isTerminal(stderr);
}

// Takes the progress line off the terminal, so that what is said next stands
// in its place; the caller holds the lock.
void eraseProgress() {
    if (progressShown == 0)
        return;
#ifdef Q_OS_WIN
    writeOut(stderr, u'\r' + QString(progressShown, u' ') + u'\r');
#else
    writeOut(stderr, QStringLiteral("\r\x1b[K"));
#endif
    progressShown = 0;
}

// Whatever reaches the terminal replaces the progress line: an outcome, a
// warning, a port's line of a batch. Lines to a file or a pipe leave it alone.
void put(std::FILE *stream, const QString &text) {
    const std::lock_guard<std::mutex> locked(outputLock());
    static const bool outputIsTerminal = isTerminal(stdout);
    if (stream == stderr || outputIsTerminal)
        eraseProgress();
    writeOut(stream, text);
}

// The terminal's width in characters; 0 when it does not say.
int terminalColumns() {
#ifdef Q_OS_WIN
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 0;
#else
    winsize size{};
    return ::ioctl(fileno(stderr), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
#endif
}

// Redraws the progress line with text. A text wider than the terminal is cut,
// as a wrapped line could not be drawn over again.
void showProgress(QString text) {
    const std::lock_guard<std::mutex> locked(outputLock());
    if (const int columns = terminalColumns(); columns > 1 && text.size() >= columns)
        text = text.left(columns - 2) + QChar(0x2026);
#ifdef Q_OS_WIN
    // A console need not know the erase sequence: spaces cover the longer text before.
    const QString rest(std::max<qsizetype>(0, progressShown - text.size()), u' ');
    writeOut(stderr, u'\r' + text + rest + u'\r' + text);
#else
    writeOut(stderr, u'\r' + text + QStringLiteral("\x1b[K"));
#endif
    progressShown = std::max<qsizetype>(1, text.size());
}
} // namespace

void EndProgressLine() {
    const std::lock_guard<std::mutex> locked(outputLock());
    endProgress();
}

void EraseProgressLine() {
    // Called on the way out of a failure, perhaps by the thread that holds the lock.
    std::unique_lock<std::mutex> locked(outputLock(), std::try_to_lock);
    if (locked.owns_lock())
        eraseProgress();
}

int CloseStandardOutput() {
    EndProgressLine();
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!flushed && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
    errno = 0;
    if (std::fclose(stdout) != 0 && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
    return outputError;
}

QString ProgramName() {
    return QStringLiteral("quorvel");
}

QString About(const QString &subject, const QString &message) {
    return message.contains(subject) ? message : QStringLiteral("%1: %2").arg(subject, message);
}

ExitStatus UncaughtFailure(const std::exception_ptr &failure, QString &message) {
    try {
        // Rethrowing brings the exception's type back for the handlers, which are tried from the
        // top; failure must not be null.
        std::rethrow_exception(failure);
    } catch (const ECommsError &e) {
        message = e.message();
        return ExitStatus::NoLink;
    } catch (const EError &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = QStringLiteral("unknown failure");
    }
    return ExitStatus::Usage;
}

Report::Report(QString command, bool json) : command_(std::move(command)), json_(json) {}

Report Report::ForPort(const QString &command, bool json, const QString &port) {
    Report report(command, json);
    report.port_ = port;
    return report;
}

void Report::print(const QStringList &lines) {
    if (json_ || !port_.isEmpty())
        return;
    for (const QString &line : lines)
        put(stdout, line + u'\n');
}

void Report::warn(const QString &text) {
    warnings_ << text;
    if (!json_)
        put(stderr, QStringLiteral("%1: warning: %2\n")
                        .arg(ProgramName(), port_.isEmpty() ? text : About(port_, text)));
}

void Report::progress(const QString &text) {
    static const bool terminal = standardErrorIsTerminal();
    if (terminal)
        showProgress(port_.isEmpty() ? text : About(port_, text));
}

ExitStatus Report::fail(ExitStatus status, const QString &text) {
    error_ = text;
    if (!json_ && port_.isEmpty())
        put(stderr, QStringLiteral("%1: %2\n").arg(ProgramName(), text));
    return status;
}

void Report::notice(const QString &text) {
    put(stderr, text + u'\n');
}

QString Report::error() const {
    const QString named = port_ + QStringLiteral(": ");
    return !port_.isEmpty() && error_.startsWith(named) ? error_.mid(named.size()) : error_;
}

QJsonObject Report::entry(ExitStatus status) const {
    QJsonObject out = data_;
    out.insert(QStringLiteral("port"), port_);
    out.insert(QStringLiteral("exitStatus"), int(status));
    out.insert(QStringLiteral("error"), error_.isEmpty() ? QJsonValue() : QJsonValue(error()));
    out.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings_));
    out.insert(QStringLiteral("outcome"), outcome.isEmpty() ? QJsonValue() : QJsonValue(outcome));
    return out;
}

int Report::finish(ExitStatus status) {
    if (json_) {
        // A copy, so data_ stays as it is; the keys inserted below replace the command's own of
        // the same name.
        QJsonObject out = data_;
        out.insert(QStringLiteral("command"), command_.isEmpty() ? QJsonValue() : command_);
        out.insert(QStringLiteral("exitStatus"), int(status));
        out.insert(QStringLiteral("error"), error_.isEmpty() ? QJsonValue() : QJsonValue(error_));
        out.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings_));
        put(stdout, QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented)));
    }
    return int(status);
}
