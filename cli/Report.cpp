#include "cli/Report.h"

#include "system/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cerrno>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
// Why standard output could first not be written; 0 while it could.
int outputError = 0;

void put(std::FILE *stream, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) ==
                             std::size_t(bytes.size()) &&
                         std::fflush(stream) == 0;
    if (!written && stream == stdout && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
}

bool standardErrorIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}
} // namespace

int CloseStandardOutput() {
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
        put(stderr, (port_.isEmpty() ? text : About(port_, text)) + u'\n');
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
        QJsonObject out = data_;
        out.insert(QStringLiteral("command"), command_.isEmpty() ? QJsonValue() : command_);
        out.insert(QStringLiteral("exitStatus"), int(status));
        out.insert(QStringLiteral("error"), error_.isEmpty() ? QJsonValue() : QJsonValue(error_));
        out.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings_));
        put(stdout, QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented)));
    }
    return int(status);
}
