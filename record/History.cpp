#include "record/History.h"

#include "record/RecordEntries.h"
#include "record/RecordFile.h"
#include "system/EscapedText.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QLocale>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace {
// A write takes well under a minute, waits and repetitions included; a start
// older than this is never a write still running.
constexpr qint64 LongestWriteSecs = 600;

bool processRuns(qint64 pid) {
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
#else
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

// Whether the program that started the write still runs it.
bool stillRunning(const WriteEntry &entry, const QDateTime &now) {
    if (!entry.time.isValid() || entry.time.secsTo(now) > LongestWriteSecs)
        return false;
    if (entry.start.value(QStringLiteral("host")).toString() != QSysInfo::machineHostName())
        return false;
    return processRuns(qint64(entry.start.value(QStringLiteral("pid")).toDouble()));
}

ControllerIdentity identityOf(const QJsonObject &controller) {
    ControllerIdentity id;
    id.manufacturer = controller.value(QStringLiteral("manufacturer")).toString();
    id.model = controller.value(QStringLiteral("model")).toString();
    id.hardwareVersion = controller.value(QStringLiteral("hardwareVersion")).toString();
    id.firmwareVersion = controller.value(QStringLiteral("firmwareVersion")).toString();
    id.nominalVoltage = controller.value(QStringLiteral("nominalVoltage")).toString();
    id.maxCurrent = controller.value(QStringLiteral("maxCurrent")).toString();
    id.voltageCode = controller.value(QStringLiteral("voltageClass")).toInt(-1);
    return id;
}

// The same controller: its six texts and its class.
bool sameController(const ControllerIdentity &a, const ControllerIdentity &b) {
    return a.manufacturer == b.manufacturer && a.model == b.model &&
           a.hardwareVersion == b.hardwareVersion && a.firmwareVersion == b.firmwareVersion &&
           a.nominalVoltage == b.nominalVoltage && a.maxCurrent == b.maxCurrent &&
           a.voltageCode == b.voltageCode;
}

QString text(const QJsonObject &o, const char *key) {
    return o.value(QLatin1String(key)).toString();
}

WriteEntry entryOf(const QJsonObject &start, int line) {
    WriteEntry e;
    e.id = text(start, "id");
    e.time = QDateTime::fromString(text(start, "time"), Qt::ISODate);
    e.start = start;
    e.identity = identityOf(start.value(QStringLiteral("controller")).toObject());
    e.operation = text(start, "operation");
    for (const QJsonValue &block : start.value(QStringLiteral("blocks")).toArray())
        e.blocks << block.toString();
    e.port = text(start, "port");
    e.profile = text(start, "profile");
    e.backup = text(start, "backup");
    if (const QString note = text(start, "note"); !note.isEmpty())
        e.notes << note;
    for (const QJsonValue &value : start.value(QStringLiteral("changes")).toArray()) {
        const QJsonObject c = value.toObject();
        const QJsonValue before = c.value(QStringLiteral("before"));
        e.changes.append(
            {text(c, "page"), text(c, "key"), text(c, "field"), text(c, "unit"),
             before.isString() ? std::optional<QString>(before.toString()) : std::nullopt,
             text(c, "written")});
    }
    e.line = line;
    return e;
}

// "Basic was written, Pedal Assist and Throttle Handle were not".
QString progressText(const WriteEntry &e) {
    QStringList done, rest;
    for (const QString &block : e.blocks)
        (e.stored.contains(block) ? done : rest) << block;
    const auto list = [](const QStringList &names) {
        if (names.size() < 2)
            return names.join(QString());
        return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) +
               QStringLiteral(" and ") + names.last();
    };
    const auto were = [](const QStringList &names) {
        return names.size() == 1 ? QStringLiteral("was") : QStringLiteral("were");
    };
    if (done.isEmpty())
        return QStringLiteral("%1 %2 not written").arg(list(rest), were(rest));
    if (rest.isEmpty())
        return QStringLiteral("%1 %2 written, and not read back to the end")
            .arg(list(done), were(done));
    return QStringLiteral("%1 %2 written, %3 %4 not")
        .arg(list(done), were(done), list(rest), were(rest));
}

QString shown(const QString &value) {
    return value.isEmpty() ? QStringLiteral("(none)") : value;
}
} // namespace

History ReadHistory(const QString &folder) {
    History history;
    history.path = RecordFilePath(folder);
    RecordLines read = ReadRecordLines(history.path);
    history.warnings = std::move(read.warnings);
    history.error = read.error;
    QHash<QString, qsizetype> byId;
    history.entries.reserve(read.lines.size() / 2 + 1);
    for (const RecordLine &line : std::as_const(read.lines)) {
        const QJsonObject &o = line.object;
        const QString type = text(o, "type");
        const QString id = text(o, "id");
        const auto unknown = [&](const QString &why) {
            history.warnings << QStringLiteral("line %1 of %2 %3 and was skipped")
                                    .arg(line.number)
                                    .arg(QDir::toNativeSeparators(history.path), why);
        };
        if (id.isEmpty()) {
            unknown(QStringLiteral("names no write"));
            continue;
        }
        if (type == QLatin1String("start")) {
            if (byId.contains(id)) {
                unknown(QStringLiteral("starts a write already started"));
                continue;
            }
            byId.insert(id, history.entries.size());
            history.entries.append(entryOf(o, line.number));
            continue;
        }
        const auto at = byId.constFind(id);
        if (at == byId.constEnd()) {
            unknown(QStringLiteral("names a write that never started"));
            continue;
        }
        WriteEntry &e = history.entries[*at];
        if (type == QLatin1String("end")) {
            e.ended = true;
            e.endTime = QDateTime::fromString(text(o, "time"), Qt::ISODate);
            e.outcome = o.value(QStringLiteral("outcome")).toObject();
        } else if (type == QLatin1String("stored")) {
            e.stored << text(o, "block");
        } else if (type == QLatin1String("note")) {
            e.notes << text(o, "note");
        } else if (type == QLatin1String("seen")) {
            e.seen = true;
        } else {
            unknown(QStringLiteral("is of no kind the record knows"));
        }
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (WriteEntry &e : history.entries)
        e.interrupted = !e.ended && !stillRunning(e, now);
    return history;
}

QList<WriteEntry> UntoldInterrupted(const History &history,
                                    const std::optional<ControllerIdentity> &identity) {
    QList<WriteEntry> found;
    for (const WriteEntry &e : history.entries)
        if (e.interrupted && !e.seen && (!identity || sameController(e.identity, *identity)))
            found << e;
    return found;
}

QString InterruptedText(const WriteEntry &e) {
    const QString when = QLocale::c().toString(e.time, QStringLiteral("d MMM HH:mm"));
    QString message = QStringLiteral("The %1 of %2 to %3 on %4 did not finish: %5.")
                          .arg(e.operation, when, ControllerText(e), e.port, progressText(e));
    if (e.backup.isEmpty())
        message += QStringLiteral(" No backup was taken before it.");
    else
        message += QStringLiteral(" What it held before is in the backup %1.")
                       .arg(QDir::toNativeSeparators(e.backup));
    return message;
}

QString EntryTimeText(const WriteEntry &e) {
    return e.time.isValid() ? e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            : text(e.start, "time");
}

QString ControllerText(const WriteEntry &e) {
    return EscapedText(QStringLiteral("%1 %2").arg(e.identity.manufacturer, e.identity.model))
        .trimmed();
}

QString ChangeText(const HistoryChange &c) {
    return QStringLiteral("%1: %2 → %3")
        .arg(c.field, c.before ? shown(*c.before) : QStringLiteral("(not read)"), shown(c.written));
}

QString ChangesText(const WriteEntry &e) {
    if (e.changes.isEmpty())
        return QStringLiteral("no field changes");
    QStringList parts;
    for (const HistoryChange &c : e.changes)
        parts << ChangeText(c);
    return parts.join(QStringLiteral("; "));
}

QString OutcomeSummary(const WriteEntry &e) {
    if (e.ended)
        return text(e.outcome, "summary");
    if (e.interrupted)
        return QStringLiteral("did not finish: %1").arg(progressText(e));
    return QStringLiteral("running");
}

QString OutcomeDetail(const WriteEntry &e) {
    if (e.ended)
        return text(e.outcome, "message");
    if (e.interrupted)
        return InterruptedText(e);
    return QStringLiteral("The write is running.");
}

bool EntryMatches(const WriteEntry &e, const QString &controller, const QString &filter) {
    const auto holds = [](const QString &in, const QString &what) {
        return in.contains(what, Qt::CaseInsensitive);
    };
    if (!controller.isEmpty()) {
        const ControllerIdentity &id = e.identity;
        const bool any = holds(id.manufacturer + u' ' + id.model, controller) ||
                         holds(id.hardwareVersion, controller) ||
                         holds(id.firmwareVersion, controller) ||
                         holds(id.nominalVoltage, controller) || holds(id.maxCurrent, controller);
        if (!any)
            return false;
    }
    if (filter.isEmpty())
        return true;
    if (holds(EntryTimeText(e), filter) || holds(ControllerText(e), filter) ||
        holds(e.operation, filter) || holds(e.port, filter) || holds(e.profile, filter) ||
        holds(e.backup, filter) || holds(OutcomeSummary(e), filter) ||
        holds(text(e.start, "program"), filter))
        return true;
    for (const QString &note : e.notes)
        if (holds(note, filter))
            return true;
    for (const HistoryChange &c : e.changes)
        if (holds(ChangeText(c), filter))
            return true;
    return false;
}

QJsonObject EntryJson(const WriteEntry &e) {
    QJsonObject out = e.start;
    out.remove(QStringLiteral("type"));
    out.remove(QStringLiteral("note"));
    out.insert(QStringLiteral("end"),
               e.ended && e.endTime.isValid() ? QJsonValue(RecordTime(e.endTime)) : QJsonValue());
    out.insert(QStringLiteral("notes"), QJsonArray::fromStringList(e.notes));
    out.insert(QStringLiteral("stored"), QJsonArray::fromStringList(e.stored));
    QJsonObject outcome = e.outcome;
    if (!e.ended) {
        outcome = {{QStringLiteral("kind"),
                    e.interrupted ? QStringLiteral("interrupted") : QStringLiteral("running")},
                   {QStringLiteral("summary"), OutcomeSummary(e)},
                   {QStringLiteral("message"), OutcomeDetail(e)}};
    }
    out.insert(QStringLiteral("outcome"), outcome);
    return out;
}

QStringList EntryLines(const WriteEntry &e) {
    QStringList lines{
        QStringLiteral("%1  %2 on %3  %4: %5")
            .arg(EntryTimeText(e), ControllerText(e), e.port, e.operation, OutcomeSummary(e))};
    const auto add = [&lines](const QString &caption, const QString &value) {
        if (!value.isEmpty())
            lines << QStringLiteral("  %1: %2").arg(caption, value);
    };
    add(QStringLiteral("program"),
        QStringLiteral("%1 %2").arg(text(e.start, "program"), text(e.start, "version")));
    add(QStringLiteral("profile"), QDir::toNativeSeparators(e.profile));
    add(QStringLiteral("backup"), QDir::toNativeSeparators(e.backup));
    for (const QString &note : e.notes)
        add(QStringLiteral("note"), note);
    if (e.changes.isEmpty())
        lines << QStringLiteral("  no field changes");
    for (const HistoryChange &c : e.changes)
        lines << QStringLiteral("  %1 %2").arg(c.page + u':', ChangeText(c));
    const QString kind = text(e.outcome, "kind");
    if (!e.ended || (kind != QLatin1String("verified") && kind != QLatin1String("written")))
        add(QStringLiteral("message"), OutcomeDetail(e));
    return lines;
}
