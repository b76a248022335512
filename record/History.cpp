#include "record/History.h"

#include "record/RecordEntries.h"
#include "record/RecordFile.h"
#include "system/EscapedText.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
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

QString text(const QJsonObject &o, const char *key) {
    return o.value(QLatin1String(key)).toString();
}

// Whether the program that started the write still runs it.
bool stillRunning(const WriteEntry &entry, const QDateTime &now) {
    const QDateTime started = EntryTime(entry);
    if (!started.isValid() || started.secsTo(now) > LongestWriteSecs)
        return false;
    const QJsonObject &start = Details(entry).start;
    if (text(start, "host") != QSysInfo::machineHostName())
        return false;
    // After a reboot the pid may be another program's; a start recorded
    // before boots were recorded has only its pid.
    if (const QString boot = text(start, "boot"); !boot.isEmpty() && !IsThisBoot(boot))
        return false;
    return processRuns(qint64(start.value(QStringLiteral("pid")).toDouble()));
}

ControllerIdentity identityOf(const QJsonObject &controller) {
    ControllerIdentity id;
    id.manufacturer = text(controller, "manufacturer");
    id.model = text(controller, "model");
    id.hardwareVersion = text(controller, "hardwareVersion");
    id.firmwareVersion = text(controller, "firmwareVersion");
    id.nominalVoltage = text(controller, "nominalVoltage");
    id.maxCurrent = text(controller, "maxCurrent");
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

// "TMSL QRVL", from the controller object of a start line.
QString controllerName(QByteArrayView controller) {
    const JsonLine object = ReadJsonLine(controller);
    return EscapedText(JsonText(object.value("manufacturer")) + u' ' +
                       JsonText(object.value("model")))
        .trimmed();
}

// "Basic was written, Pedal Assist and Throttle Handle were not".
QString progressText(const WriteEntry &e) {
    QStringList done, rest;
    for (const QString &block : Details(e).blocks)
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

QJsonObject objectAt(const QByteArray &record, qsizetype from, qsizetype size) {
    if (size == 0)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromRawData(record.constData() + from, size))
        .object();
}

// Whether haystack holds needle, its ASCII letters without regard to case
// (needle's are small already).
bool holdsBytes(QByteArrayView haystack, QByteArrayView needle) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const qsizetype last = haystack.size() - needle.size();
    for (qsizetype i = 0; i <= last; ++i) {
        qsizetype k = 0;
        while (k < needle.size() && lower(haystack[i + k]) == needle[k])
            ++k;
        if (k == needle.size())
            return true;
    }
    return false;
}
} // namespace

const WriteDetails &Details(const WriteEntry &e) {
    if (e.details)
        return *e.details;
    auto d = std::make_shared<WriteDetails>();
    d->start = objectAt(e.record, e.startFrom, e.startSize);
    d->outcome = objectAt(e.record, e.outcomeFrom, e.outcomeSize);
    d->identity = identityOf(d->start.value(QStringLiteral("controller")).toObject());
    d->operation = text(d->start, "operation");
    for (const QJsonValue &block : d->start.value(QStringLiteral("blocks")).toArray())
        d->blocks << block.toString();
    d->port = text(d->start, "port");
    d->profile = text(d->start, "profile");
    d->backup = text(d->start, "backup");
    for (const QJsonValue &value : d->start.value(QStringLiteral("changes")).toArray()) {
        const QJsonObject c = value.toObject();
        const QJsonValue before = c.value(QStringLiteral("before"));
        d->changes.append(
            {text(c, "page"), text(c, "key"), text(c, "field"), text(c, "unit"),
             before.isString() ? std::optional<QString>(before.toString()) : std::nullopt,
             text(c, "written")});
    }
    e.details = std::move(d);
    return *e.details;
}

namespace {
// Joins the record's lines, in its order, into the writes they tell of.
class Joiner {
public:
    // ownKeys: the ids are copied, for a joiner that outlives the bytes read.
    Joiner(History &history, bool ownKeys) : history_(history), ownKeys_(ownKeys) {}

    // Where each write is in the history by its id as written (with its
    // quotes); Closed for a write dropped from it once ended or told.
    static constexpr qsizetype Closed = -1;
    QHash<QByteArray, qsizetype> byId;

    void add(const RecordLine &line, const QByteArray &record) {
        const QByteArrayView type = line.type;
        const QByteArrayView id = line.id;
        const auto skip = [&](const QString &why) {
            history_.warnings << QStringLiteral("line %1 of %2 %3 and was skipped")
                                     .arg(line.number)
                                     .arg(QDir::toNativeSeparators(history_.path), why);
        };
        if (id.size() < 3 || id.front() != '"') {
            skip(QStringLiteral("names no write"));
            return;
        }
        if (type == "\"start\"") {
            if (byId.contains(key(id))) {
                skip(QStringLiteral("starts a write already started"));
                return;
            }
            byId.insert(ownKeys_ ? id.toByteArray() : key(id), history_.entries.size());
            WriteEntry e;
            e.id = JsonText(id);
            e.time = JsonText(line.time);
            // A shop services few controllers: each one's name is made once.
            auto name = names_.constFind(key(line.controller));
            if (name == names_.constEnd())
                name =
                    names_.insert(ownKeys_ ? line.controller.toByteArray() : key(line.controller),
                                  controllerName(line.controller));
            e.controller = *name;
            if (const QString note = JsonText(line.note); !note.isEmpty())
                e.notes << note;
            e.line = line.number;
            e.record = record;
            e.startFrom = line.text.data() - record.constData();
            e.startSize = line.text.size();
            history_.entries.append(std::move(e));
            return;
        }
        const auto at = byId.constFind(key(id));
        if (at == byId.constEnd()) {
            skip(QStringLiteral("names a write that never started"));
            return;
        }
        const bool known =
            type == "\"end\"" || type == "\"stored\"" || type == "\"note\"" || type == "\"seen\"";
        if (!known) {
            skip(QStringLiteral("is of no kind the record knows"));
            return;
        }
        if (*at == Closed)
            return; // ended or told: nothing more can make it an untold interrupted write
        WriteEntry &e = history_.entries[*at];
        if (type == "\"end\"") {
            const QByteArrayView outcome = line.outcome;
            e.ended = true;
            e.endTime = JsonText(line.time);
            e.outcomeFrom = outcome.isEmpty() ? 0 : outcome.data() - record.constData();
            e.outcomeSize = outcome.size();
        } else if (type == "\"stored\"") {
            e.stored << JsonText(line.block);
        } else if (type == "\"note\"") {
            e.notes << JsonText(line.note);
        } else {
            e.seen = true;
        }
    }

    // Drops the writes that ended or were told (nothing more can make them
    // untold interrupted writes), keeping each of the others with the bytes of
    // its start line only.
    void dropClosed() {
        QList<qsizetype> moved(history_.entries.size(), Closed);
        QList<WriteEntry> open;
        for (qsizetype i = 0; i < history_.entries.size(); ++i) {
            WriteEntry &e = history_.entries[i];
            if (e.ended || e.seen)
                continue;
            if (e.startFrom != 0 || e.record.size() != e.startSize) {
                e.record = e.record.mid(e.startFrom, e.startSize);
                e.startFrom = 0;
            }
            moved[i] = open.size();
            open.append(std::move(e));
        }
        if (open.size() != history_.entries.size())
            for (qsizetype &at : byId)
                if (at != Closed)
                    at = moved[at];
        history_.entries = std::move(open);
    }

private:
    // The id as a key: the record's own bytes, not copied, to look it up.
    static QByteArray key(QByteArrayView view) {
        return QByteArray::fromRawData(view.data(), view.size());
    }

    History &history_;
    bool ownKeys_;
    QHash<QByteArray, QString> names_;
};

void markInterrupted(History &history) {
    const QDateTime now = QDateTime::currentDateTime();
    for (WriteEntry &e : history.entries)
        e.interrupted = !e.ended && !stillRunning(e, now);
}
} // namespace

History ReadHistory(const QString &folder) {
    History history;
    history.path = RecordFilePath(folder);
    RecordLines read = ReadRecordLines(history.path);
    history.warnings = std::move(read.warnings);
    history.error = read.error;
    Joiner joiner(history, false);
    joiner.byId.reserve(read.lines.size() / 4);
    for (const RecordLine &line : std::as_const(read.lines))
        joiner.add(line, read.content);
    markInterrupted(history);
    return history;
}

struct UnfinishedWrites::State {
    History open;
    RecordMark mark;
    Joiner joiner{open, true};
};

UnfinishedWrites::UnfinishedWrites() = default;
UnfinishedWrites::~UnfinishedWrites() = default;

void UnfinishedWrites::update(const QString &folder) {
    const QString path = RecordFilePath(folder);
    if (!state_ || state_->open.path != path) {
        state_ = std::make_unique<State>();
        state_->open.path = path;
    }
    RecordLines read = ReadRecordLines(path, state_->mark);
    if (!read.error.isEmpty()) {
        state_->open.error = read.error;
        return;
    }
    if (!read.appended) {
        // A record read anew: from its first line.
        state_ = std::make_unique<State>();
        state_->open.path = path;
    }
    state_->open.error.clear();
    for (const RecordLine &line : std::as_const(read.lines))
        state_->joiner.add(line, read.content);
    state_->joiner.dropClosed();
    state_->open.warnings.clear();
    state_->mark = read.end;
    markInterrupted(state_->open);
}

QList<WriteEntry>
UnfinishedWrites::untoldInterrupted(const std::optional<ControllerIdentity> &identity) const {
    // A record that cannot be read tells nothing: what it gained since the
    // last look (a write told then) is not known.
    if (!state_ || !state_->open.error.isEmpty())
        return {};
    return UntoldInterrupted(state_->open, identity);
}

QString UnfinishedWrites::error() const {
    return state_ ? state_->open.error : QString();
}

bool SameController(const ControllerIdentity &a, const ControllerIdentity &b) {
    return sameController(a, b);
}

QList<WriteEntry> UntoldInterrupted(const History &history,
                                    const std::optional<ControllerIdentity> &identity) {
    QList<WriteEntry> found;
    for (const WriteEntry &e : history.entries)
        if (e.interrupted && !e.seen &&
            (!identity || SameController(Details(e).identity, *identity)))
            found << e;
    return found;
}

QString InterruptedText(const WriteEntry &e) {
    const WriteDetails &d = Details(e);
    const QString when = QLocale::c().toString(EntryTime(e), QStringLiteral("d MMM HH:mm"));
    QString message = QStringLiteral("The %1 of %2 to %3 on %4 did not finish: %5.")
                          .arg(d.operation, when, e.controller, d.port, progressText(e));
    if (d.backup.isEmpty())
        message += QStringLiteral(" No backup was taken before it.");
    else
        message += QStringLiteral(" What it held before is in the backup %1.")
                       .arg(QDir::toNativeSeparators(d.backup));
    return message;
}

QDateTime EntryTime(const WriteEntry &e) {
    return QDateTime::fromString(e.time, Qt::ISODate);
}

QString EntryTimeText(const WriteEntry &e) {
    // "2026-05-12T14:02:11+02:00": the day and the time of day, as written.
    if (e.time.size() < 19 || e.time.at(10) != u'T')
        return e.time;
    return e.time.left(10) + u' ' + e.time.mid(11, 8);
}

QString ChangeText(const HistoryChange &c) {
    return QStringLiteral("%1: %2 → %3")
        .arg(c.field, c.before ? shown(*c.before) : QStringLiteral("(not read)"), shown(c.written));
}

QString ChangesText(const WriteEntry &e) {
    const QList<HistoryChange> &changes = Details(e).changes;
    if (changes.isEmpty())
        return QStringLiteral("no field changes");
    QStringList parts;
    for (const HistoryChange &c : changes)
        parts << ChangeText(c);
    return parts.join(QStringLiteral("; "));
}

QString OutcomeKind(const WriteEntry &e) {
    if (e.ended)
        return text(Details(e).outcome, "kind");
    return e.interrupted ? QStringLiteral("interrupted") : QStringLiteral("running");
}

QString OutcomeSummary(const WriteEntry &e) {
    if (e.ended)
        return text(Details(e).outcome, "summary");
    if (e.interrupted)
        return QStringLiteral("did not finish: %1").arg(progressText(e));
    return QStringLiteral("running");
}

QString OutcomeDetail(const WriteEntry &e) {
    if (e.ended)
        return text(Details(e).outcome, "message");
    if (e.interrupted)
        return InterruptedText(e);
    return QStringLiteral("The write is running.");
}

bool EntryMatches(const WriteEntry &e, const QString &controller) {
    if (controller.isEmpty())
        return true;
    const ControllerIdentity &id = Details(e).identity;
    for (const QString &text : {id.manufacturer + u' ' + id.model, id.hardwareVersion,
                                id.firmwareVersion, id.nominalVoltage, id.maxCurrent})
        if (text.contains(controller, Qt::CaseInsensitive))
            return true;
    return false;
}

bool EntryHolds(const WriteEntry &e, const QString &text) {
    const QByteArray needle = text.toUtf8().toLower();
    if (needle.isEmpty())
        return true;
    const QByteArrayView record(e.record);
    if (holdsBytes(record.sliced(e.startFrom, e.startSize), needle) ||
        holdsBytes(record.sliced(e.outcomeFrom, e.outcomeSize), needle) ||
        holdsBytes(EntryTimeText(e).toUtf8(), needle))
        return true;
    for (const QString &note : e.notes)
        if (holdsBytes(note.toUtf8(), needle))
            return true;
    return false;
}

QJsonObject EntryJson(const WriteEntry &e) {
    const WriteDetails &d = Details(e);
    QJsonObject out = d.start;
    out.remove(QStringLiteral("type"));
    out.remove(QStringLiteral("note"));
    out.insert(QStringLiteral("end"), e.ended ? QJsonValue(e.endTime) : QJsonValue());
    out.insert(QStringLiteral("notes"), QJsonArray::fromStringList(e.notes));
    out.insert(QStringLiteral("stored"), QJsonArray::fromStringList(e.stored));
    QJsonObject outcome = d.outcome;
    if (!e.ended) {
        // Without an end, the block after the last one stored may have been
        // sent: whether it was stored is not known.
        QJsonObject blocks;
        bool sending = true;
        for (const QString &block : d.blocks) {
            if (e.stored.contains(block)) {
                blocks.insert(block, true);
                continue;
            }
            blocks.insert(block, sending ? QJsonValue() : QJsonValue(false));
            sending = false;
        }
        outcome = {{QStringLiteral("kind"), OutcomeKind(e)},
                   {QStringLiteral("summary"), OutcomeSummary(e)},
                   {QStringLiteral("message"), OutcomeDetail(e)},
                   {QStringLiteral("blocks"), blocks},
                   {QStringLiteral("field"), QJsonValue()},
                   {QStringLiteral("fields"), QJsonArray()},
                   {QStringLiteral("step"), QJsonValue()}};
    }
    out.insert(QStringLiteral("outcome"), outcome);
    return out;
}

QStringList EntryLines(const WriteEntry &e) {
    const WriteDetails &d = Details(e);
    QStringList lines{
        QStringLiteral("%1  %2 on %3  %4: %5")
            .arg(EntryTimeText(e), e.controller, d.port, d.operation, OutcomeSummary(e))};
    const auto add = [&lines](const QString &caption, const QString &value) {
        if (!value.isEmpty())
            lines << QStringLiteral("  %1: %2").arg(caption, value);
    };
    add(QStringLiteral("program"),
        QStringLiteral("%1 %2").arg(text(d.start, "program"), text(d.start, "version")));
    add(QStringLiteral("profile"), QDir::toNativeSeparators(d.profile));
    add(QStringLiteral("backup"), QDir::toNativeSeparators(d.backup));
    for (const QString &note : e.notes)
        add(QStringLiteral("note"), note);
    if (d.changes.isEmpty())
        lines << QStringLiteral("  no field changes");
    for (const HistoryChange &c : d.changes)
        lines << QStringLiteral("  %1 %2").arg(c.page + u':', ChangeText(c));
    const QString kind = OutcomeKind(e);
    if (kind != QLatin1String("verified") && kind != QLatin1String("written"))
        add(QStringLiteral("message"), OutcomeDetail(e));
    return lines;
}
