#include "record/RecordEntries.h"

#include "link/OutcomeText.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "settings/FieldCatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QUuid>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// Read Flash and Write Flash take the blocks in this order.
constexpr std::array<std::uint8_t, 3> Chain = {blkBasic, blkPAS, blkThrottle};

QString blockName(std::uint8_t block) {
    const BlockFacts *facts = BlockOf(block);
    return facts ? QString::fromLatin1(facts->name) : QString();
}

QJsonValue orNull(const QString &text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonObject fieldJson(FieldId field) {
    return {{QStringLiteral("page"), PageCaption(Info(field).page)},
            {QStringLiteral("key"), QString::fromLatin1(Info(field).key)},
            {QStringLiteral("field"), FieldTitle(field)}};
}

QJsonObject identityJson(const ControllerIdentity &id) {
    return {{QStringLiteral("manufacturer"), id.manufacturer},
            {QStringLiteral("model"), id.model},
            {QStringLiteral("hardwareVersion"), id.hardwareVersion},
            {QStringLiteral("firmwareVersion"), id.firmwareVersion},
            {QStringLiteral("nominalVoltage"), id.nominalVoltage},
            {QStringLiteral("maxCurrent"), id.maxCurrent},
            {QStringLiteral("voltageClass"), id.voltageCode}};
}

QByteArray line(QJsonObject object, const char *type, const QString &id, const QDateTime &when) {
    object.insert(QStringLiteral("type"), QLatin1String(type));
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("time"), RecordTime(when));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

const char *kindName(const WriteFacts &facts, const std::optional<LinkOutcome> &outcome) {
    if (!outcome)
        return "stopped";
    switch (outcome->kind) {
    case LinkOutcome::Kind::Done:
        return facts.readBack ? "verified" : "written";
    case LinkOutcome::Kind::Refused:
        return "refused";
    case LinkOutcome::Kind::Rejected:
        return "rejected";
    case LinkOutcome::Kind::ReadBackDiffers:
        return "readBackDiffers";
    case LinkOutcome::Kind::Unacknowledged:
        return "unacknowledged";
    case LinkOutcome::Kind::NoAnswer:
        return "noAnswer";
    case LinkOutcome::Kind::NotSent:
        return "notSent";
    case LinkOutcome::Kind::LineLost:
        return "lineLost";
    case LinkOutcome::Kind::PortLost:
        return "portLost";
    case LinkOutcome::Kind::BackupFailed:
        return "backupFailed";
    case LinkOutcome::Kind::RecordFailed:
        return "recordFailed";
    case LinkOutcome::Kind::Cancelled:
        return "cancelled";
    }
    return "unknown";
}

const char *stepName(LinkStep step) {
    switch (step) {
    case LinkStep::Request:
        return "write";
    case LinkStep::Backup:
        return "backup";
    case LinkStep::Review:
        return "review";
    case LinkStep::ReadBack:
        return "readBack";
    case LinkStep::Fetch:
        return "fetch";
    case LinkStep::Confirm:
        return "check";
    }
    return "write";
}

// "the Pedal Assist read-back", "the Basic read for the backup".
QString stepText(LinkStep step, std::uint8_t block) {
    const QString name = blockName(block);
    switch (step) {
    case LinkStep::Backup:
        return QStringLiteral("the %1 read for the backup").arg(name);
    case LinkStep::Review:
        return QStringLiteral("the %1 read before the write").arg(name);
    case LinkStep::ReadBack:
        return QStringLiteral("the %1 read-back").arg(name);
    case LinkStep::Confirm:
        return QStringLiteral("the check whether %1 was stored").arg(name);
    case LinkStep::Request:
    case LinkStep::Fetch:
        break;
    }
    return QStringLiteral("the %1 write").arg(name);
}

bool anySent(const WriteFacts &facts) {
    return std::any_of(facts.writes.begin(), facts.writes.end(),
                       [](BlockWrite w) { return w != BlockWrite::NotSent; });
}

// What the write did to its blocks, or that it wrote nothing.
QString blocksText(const WriteFacts &facts) {
    return anySent(facts) ? WriteSummary(facts.op, facts.target, facts.writes)
                          : QStringLiteral("nothing was written");
}

// The outcome in a few words, for a list of writes.
QString summary(const WriteFacts &facts, const std::optional<LinkOutcome> &outcome) {
    if (!outcome)
        return QStringLiteral("stopped by closing the port: %1").arg(blocksText(facts));
    const LinkOutcome &o = *outcome;
    const QString field = o.field ? FieldTitle(*o.field) : QString();
    switch (o.kind) {
    case LinkOutcome::Kind::Done:
        return facts.readBack ? QStringLiteral("written and verified")
                              : QStringLiteral("written, not read back");
    case LinkOutcome::Kind::Refused:
        return field.isEmpty() ? QStringLiteral("refused before sending")
                               : QStringLiteral("refused before sending: %1").arg(field);
    case LinkOutcome::Kind::Rejected:
        return QStringLiteral("rejected by the controller: %1; %2").arg(field, blocksText(facts));
    case LinkOutcome::Kind::ReadBackDiffers: {
        QStringList fields;
        for (const Mismatch &m : o.mismatches)
            fields << FieldTitle(m.field);
        return QStringLiteral("read-back differs: %1").arg(fields.join(QStringLiteral(", ")));
    }
    case LinkOutcome::Kind::Unacknowledged:
        return QStringLiteral("not acknowledged: %1").arg(blocksText(facts));
    case LinkOutcome::Kind::NoAnswer:
        return QStringLiteral("no answer to %1: %2")
            .arg(stepText(o.step, o.block), blocksText(facts));
    case LinkOutcome::Kind::NotSent:
        return QStringLiteral("could not be sent: %1").arg(blocksText(facts));
    case LinkOutcome::Kind::LineLost:
        return QStringLiteral("line lost: %1").arg(blocksText(facts));
    case LinkOutcome::Kind::PortLost:
        return QStringLiteral("port lost: %1").arg(blocksText(facts));
    case LinkOutcome::Kind::BackupFailed:
        return QStringLiteral("the backup failed: nothing was written");
    case LinkOutcome::Kind::RecordFailed:
        return QStringLiteral("the record failed: nothing was written");
    case LinkOutcome::Kind::Cancelled:
        return QStringLiteral("cancelled: nothing was written");
    }
    return QString();
}
} // namespace

QStringList WriteBlocks(int op, std::uint8_t target) {
    if (op == opWritePage)
        return {blockName(target)};
    QStringList names;
    for (std::uint8_t block : Chain)
        names << blockName(block);
    return names;
}

QString WriteName(int op, std::uint8_t target) {
    return op == opWritePage ? QStringLiteral("%1 write").arg(blockName(target))
                             : QStringLiteral("Write Flash");
}

QString FieldUnit(FieldId field) {
    const QString title = FieldTitle(field);
    const qsizetype open = title.lastIndexOf(u'[');
    if (open < 0 || !title.endsWith(u']'))
        return QString();
    return title.mid(open + 1, title.size() - open - 2);
}

QList<RecordedChange> WriteChanges(const WriteFacts &facts) {
    FieldSet written;
    if (facts.op == opWritePage)
        written = FieldsOfBlock(facts.target);
    else
        for (std::uint8_t block : Chain)
            written |= FieldsOfBlock(block);
    const FieldSet known = facts.before.knownFields();
    QList<RecordedChange> changes;
    QList<FieldDifference> differences = HeldDifferences(facts.before, facts.written);
    for (const FieldInfo &f : Catalogue) {
        if (!written.test(Index(f.id)))
            continue;
        if (!known.test(Index(f.id))) {
            changes.append({f.id, std::nullopt, facts.written.text(f.id)});
            continue;
        }
        for (const FieldDifference &d : differences)
            if (d.field == f.id)
                changes.append({f.id, d.before, d.after});
    }
    return changes;
}

#ifdef Q_OS_WIN
QString ThisBoot() {
    return QString::number(QDateTime::currentSecsSinceEpoch() - qint64(GetTickCount64() / 1000));
}

bool IsThisBoot(const QString &boot) {
    // The boot time follows the clock: a clock set since by a minute or so is
    // still the same boot.
    constexpr qint64 ClockDriftSecs = 120;
    bool number = false;
    const qint64 booted = boot.toLongLong(&number);
    return number && qAbs(booted - ThisBoot().toLongLong()) <= ClockDriftSecs;
}
#else
QString ThisBoot() {
#ifdef Q_OS_LINUX
    static const QString boot = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed())
                                              : QString();
    }();
    return boot;
#else
    return QString();
#endif
}

bool IsThisBoot(const QString &boot) {
    return !boot.isEmpty() && boot == ThisBoot();
}
#endif

QString NewWriteId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString RecordTime(const QDateTime &when) {
    return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate);
}

QByteArray StartLine(const QString &id, const QDateTime &when, const RecordContext &context,
                     const WriteFacts &facts) {
    QJsonArray changes;
    for (const RecordedChange &c : WriteChanges(facts)) {
        QJsonObject change = fieldJson(c.field);
        change.insert(QStringLiteral("unit"), orNull(FieldUnit(c.field)));
        change.insert(QStringLiteral("before"), c.before ? QJsonValue(*c.before) : QJsonValue());
        change.insert(QStringLiteral("written"), c.written);
        changes.append(change);
    }
    const QJsonObject start{
        {QStringLiteral("program"), context.program},
        {QStringLiteral("version"), context.version},
        {QStringLiteral("host"), QSysInfo::machineHostName()},
        {QStringLiteral("pid"), QCoreApplication::applicationPid()},
        {QStringLiteral("boot"), orNull(ThisBoot())},
        {QStringLiteral("operation"), WriteName(facts.op, facts.target)},
        {QStringLiteral("blocks"), QJsonArray::fromStringList(WriteBlocks(facts.op, facts.target))},
        {QStringLiteral("port"), context.port},
        {QStringLiteral("controller"), identityJson(facts.before.values().identity)},
        {QStringLiteral("profile"), orNull(context.profile)},
        {QStringLiteral("backup"),
         orNull(facts.backup.isEmpty() ? QString() : QFileInfo(facts.backup).absoluteFilePath())},
        {QStringLiteral("note"), orNull(context.note.trimmed())},
        {QStringLiteral("changes"), changes},
    };
    return line(start, "start", id, when);
}

QByteArray StoredLine(const QString &id, const QDateTime &when, std::uint8_t block) {
    return line({{QStringLiteral("block"), blockName(block)}}, "stored", id, when);
}

QJsonObject OutcomeJson(const WriteFacts &facts, const std::optional<LinkOutcome> &outcome) {
    QJsonObject blocks;
    for (std::size_t i = 0; i < Chain.size(); ++i) {
        if (facts.op == opWritePage && Chain[i] != facts.target)
            continue;
        QJsonValue stored(false);
        if (facts.writes[i] == BlockWrite::Stored)
            stored = true;
        else if (facts.writes[i] == BlockWrite::Unknown)
            stored = QJsonValue(QJsonValue::Null);
        blocks.insert(blockName(Chain[i]), stored);
    }
    QJsonObject out{{QStringLiteral("kind"), QLatin1String(kindName(facts, outcome))},
                    {QStringLiteral("summary"), summary(facts, outcome)},
                    {QStringLiteral("blocks"), blocks},
                    {QStringLiteral("field"), QJsonValue()},
                    {QStringLiteral("fields"), QJsonArray()},
                    {QStringLiteral("step"), QJsonValue()}};
    if (!outcome) {
        out.insert(QStringLiteral("message"),
                   QStringLiteral("%1 was stopped by closing the port: %2.")
                       .arg(WriteName(facts.op, facts.target), blocksText(facts)));
        return out;
    }
    out.insert(QStringLiteral("message"), OutcomeMessage(*outcome));
    if (outcome->field)
        out.insert(QStringLiteral("field"), fieldJson(*outcome->field));
    QJsonArray fields;
    for (const Mismatch &m : outcome->mismatches) {
        QJsonObject field = fieldJson(m.field);
        field.insert(QStringLiteral("held"), m.held);
        field.insert(QStringLiteral("sent"), m.sent);
        fields.append(field);
    }
    out.insert(QStringLiteral("fields"), fields);
    if (!outcome->done() && outcome->kind != LinkOutcome::Kind::Refused &&
        outcome->kind != LinkOutcome::Kind::Cancelled)
        out.insert(QStringLiteral("step"), QLatin1String(stepName(outcome->step)));
    return out;
}

QByteArray EndLine(const QString &id, const QDateTime &when, const WriteFacts &facts,
                   const std::optional<LinkOutcome> &outcome) {
    return line({{QStringLiteral("outcome"), OutcomeJson(facts, outcome)}}, "end", id, when);
}

QByteArray NoteLine(const QString &id, const QDateTime &when, const QString &note) {
    return line({{QStringLiteral("note"), note.trimmed()}}, "note", id, when);
}

QByteArray SeenLine(const QString &id, const QDateTime &when) {
    return line({}, "seen", id, when);
}
