// quorvel write: a profile loaded as the window's Load does, checked and written
// as Write Flash does; with --dry-run, what would change instead.
#include "backups/Backups.h"
#include "cli/ControllerSteps.h"
#include "cli/FieldTable.h"
#include "cli/Jobs.h"
#include "cli/ProfileFiles.h"
#include "cli/RecordedWrite.h"
#include "cli/Report.h"
#include "protocol/HeldValues.h"
#include "protocol/ParameterBlocks.h"
#include "record/ServiceRecorder.h"
#include "settings/FieldCatalogue.h"
#include "system/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>
#include <array>

namespace {
// The first block Write Flash would refuse to send, as it would refuse it.
std::optional<Refusal> firstRefusal(const Settings &values) {
    for (const BlockFacts &block : Blocks)
        if (std::optional<Refusal> refusal = EncodeBlock(values, block.command).refusal)
            return refusal;
    return std::nullopt;
}

QJsonObject refusalJson(std::optional<FieldId> field, const QString &message) {
    QJsonObject out = field ? FieldJson(*field) : QJsonObject();
    out.insert(QStringLiteral("message"), message);
    return out;
}

// Every field, the controller's value beside the profile's, the changes marked;
// a byte the field cannot show stands as the byte.
QStringList changeTable(const HeldValues &held, const Settings &profile,
                        const QList<FieldDifference> &changes) {
    const Settings &controller = held.values();
    FieldSet changed;
    for (const FieldDifference &d : changes)
        changed.set(Index(d.field));
    std::array<QString, FieldCount> bytes;
    for (const UnshownByte &u : UnshownBytes(held))
        bytes[Index(u.field)] = ByteText(u.held);
    QList<QStringList> rows{{QString(), QStringLiteral("PAGE"), QStringLiteral("FIELD"),
                             QStringLiteral("CONTROLLER"), QStringLiteral("PROFILE")}};
    for (const FieldInfo &f : Catalogue)
        rows << QStringList{changed.test(Index(f.id)) ? QStringLiteral("*") : QString(),
                            PageCaption(f.page), FieldTitle(f.id),
                            bytes[Index(f.id)].isEmpty() ? ShownValue(controller, f.id)
                                                         : bytes[Index(f.id)],
                            ShownValue(profile, f.id)};
    return AlignedColumns(rows);
}

Task<ExitStatus> dryRun(PortWork work, const Settings &values, const QString &path) {
    Report &report = work.report;
    ExitStatus status = ExitStatus::Done;
    const bool read = co_await ReadController(work, ReadKind::Fetch, status);
    if (!read)
        co_return status;
    const QList<FieldDifference> changes = HeldDifferences(work.link.held(), values);
    report.data().insert(
        QStringLiteral("changes"),
        DifferencesJson(changes, QStringLiteral("controller"), QStringLiteral("profile")));
    report.print(changeTable(work.link.held(), values, changes));
    report.print(QStringLiteral("%1 of %2 fields would change; nothing was written.")
                     .arg(changes.size())
                     .arg(FieldCount));
    report.outcome = QStringLiteral("%1 of %2 fields would change, nothing was written")
                         .arg(changes.size())
                         .arg(FieldCount);
    if (const std::optional<Refusal> refusal = firstRefusal(values)) {
        report.data().insert(QStringLiteral("refused"),
                             refusalJson(refusal->field, refusal->message));
        report.outcome.clear();
        co_return report.fail(ExitStatus::Refused, About(path, refusal->message));
    }
    co_return ExitStatus::Done;
}

// What became of each block: true when stored, false when not (never sent,
// rejected, or read and found without it), null when it is not known.
QJsonObject blocksJson(const ConsoleLink &link) {
    QJsonObject out;
    for (std::size_t i = 0; i < Blocks.size(); ++i) {
        QJsonValue written(false);
        if (link.writes()[i] == BlockWrite::Stored)
            written = true;
        else if (link.writes()[i] == BlockWrite::Unknown)
            written = QJsonValue(QJsonValue::Null);
        out.insert(QLatin1String(Blocks[i].name), written);
    }
    return out;
}

// true when every block was stored, null when one may have been, else false.
QJsonValue writtenJson(const ConsoleLink &link) {
    const auto &w = link.writes();
    if (std::all_of(w.begin(), w.end(), [](BlockWrite b) { return b == BlockWrite::Stored; }))
        return true;
    if (std::any_of(w.begin(), w.end(), [](BlockWrite b) { return b == BlockWrite::Unknown; }))
        return QJsonValue(QJsonValue::Null);
    return false;
}

// The keys of a port's write, before it is known what becomes of it.
void insertWriteKeys(QJsonObject &data) {
    data.insert(QStringLiteral("written"), false);
    data.insert(QStringLiteral("verified"), false);
    for (const char *key :
         {"fields", "changes", "refused", "message", "backup", "blocks", "record"})
        data.insert(QLatin1String(key), QJsonValue());
}

Task<ExitStatus> writeOn(PortWork work, const LoadedProfile &asFile, const JobOptions &options) {
    const QString &path = options.files.first();
    Report &report = work.report;
    ConsoleLink &link = work.link;
    QJsonObject &data = report.data();
    insertWriteKeys(data);

    ExitStatus status = ExitStatus::Done;
    const bool connected = co_await ConnectController(work, options, status);
    if (!connected)
        co_return status;

    // As the window loads it once connected: the controller's maximum current
    // bounds the current limit. The file is not read again.
    const Settings values = ForController(asFile, link.identity());
    for (const QString &warning : BoundWarnings(path, asFile.settings, values))
        report.warn(warning);
    data.insert(QStringLiteral("fields"), FieldsJson(values));

    if (options.dryRun)
        co_return co_await dryRun(work, values, path);

    link.setWriting(options.backup, options.verify,
                    options.backupDir.isEmpty() ? DefaultBackupFolder() : options.backupDir);
    ServiceRecorder recorder(ProgramName(), QCoreApplication::applicationVersion());
    if (!options.recordDir.isEmpty())
        recorder.folder = options.recordDir;
    recorder.context.port = work.port;
    recorder.context.profile = QFileInfo(path).absoluteFilePath();
    recorder.context.note = options.note;
    const WriteOutcome outcome = co_await WriteRecorded(link, values, recorder);
    if (!recorder.lastId().isEmpty())
        data.insert(QStringLiteral("record"), recorder.lastId());
    if (!recorder.lastError().isEmpty())
        report.warn(recorder.lastError());
    data.insert(QStringLiteral("message"), outcome.link.message);
    data.insert(QStringLiteral("blocks"), blocksJson(link));
    data.insert(QStringLiteral("written"), writtenJson(link));
    if (!link.lastBackup().isEmpty()) {
        data.insert(QStringLiteral("backup"), link.lastBackup());
        report.print(QStringLiteral("Backup: %1").arg(QDir::toNativeSeparators(link.lastBackup())));
    }
    if (outcome.link.status == ExitStatus::Done) {
        data.insert(QStringLiteral("verified"), options.verify);
        report.print(outcome.link.message);
        report.outcome = WrittenText(outcome.changes, options.verify);
        co_return ExitStatus::Done;
    }
    if (outcome.link.field)
        data.insert(QStringLiteral("refused"),
                    refusalJson(outcome.link.field, outcome.link.message));
    if (outcome.link.nothingSent) // a value of the profile this controller cannot take
        co_return report.fail(outcome.link.status, About(path, outcome.link.message));
    if (!outcome.link.progress.isEmpty()) // the controller rejected a field
        co_return report.fail(outcome.link.status, About(work.port, RejectionText(outcome.link)));
    co_return OperationFailed(outcome.link, work.port, report);
}
} // namespace

ExitStatus RunWrite(const JobOptions &options, Report &report) {
    const QString &path = options.files.first();
    report.data().insert(QStringLiteral("profile"), path);
    report.data().insert(QStringLiteral("dryRun"), options.dryRun);
    if (!options.batch())
        insertWriteKeys(report.data());

    LoadedProfile asFile;
    try {
        asFile = LoadProfile(path);
    } catch (const EError &e) {
        return report.fail(ExitStatus::Usage, e.message());
    }
    for (const QString &warning : DefaultedKeyWarnings(path, asFile))
        report.warn(warning);
    return RunOnPorts(options, report, [&asFile, &options](PortWork work) {
        return writeOn(work, asFile, options);
    });
}
