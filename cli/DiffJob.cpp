// quorvel diff: the fields in which two profiles differ, or in which the
// controller differs from a profile.
#include "cli/ControllerSteps.h"
#include "cli/FieldTable.h"
#include "cli/Jobs.h"
#include "cli/PortRuns.h"
#include "cli/ProfileFiles.h"
#include "cli/Report.h"
#include "protocol/HeldValues.h"
#include "system/Exceptions.h"

namespace {
std::optional<LoadedProfile> load(const QString &path, Report &report) {
    try {
        LoadedProfile profile = LoadProfile(path);
        for (const QString &warning : DefaultedKeyWarnings(path, profile))
            report.warn(warning);
        return profile;
    } catch (const EError &e) {
        report.fail(ExitStatus::Usage, e.message());
        return std::nullopt;
    }
}

ExitStatus show(const QString &a, const QString &b, const QList<FieldDifference> &differences,
                Report &report) {
    report.data().insert(QStringLiteral("a"), a);
    report.data().insert(QStringLiteral("b"), b);
    report.data().insert(QStringLiteral("differences"),
                         DifferencesJson(differences, QStringLiteral("a"), QStringLiteral("b")));
    if (differences.isEmpty())
        return ExitStatus::Done;
    report.print(DifferenceTable(differences, a, b));
    return ExitStatus::Refused;
}
} // namespace

namespace {
Task<ExitStatus> diffOn(PortWork work, const LoadedProfile &asFile, const JobOptions &options) {
    const QString &path = options.files.first();
    Report &report = work.report;
    ExitStatus status = ExitStatus::Done;
    const bool connected = co_await ConnectController(work, options, status);
    if (!connected)
        co_return status;
    const bool read = co_await ReadController(work, ReadKind::Fetch, status);
    if (!read)
        co_return status;
    // The profile as a write would send it to this controller, from what was
    // read before: the file is not read again.
    const Settings profile = ForController(asFile, work.link.identity());
    for (const QString &warning : BoundWarnings(path, asFile.settings, profile))
        report.warn(warning);
    // A byte the controller holds that no profile can hold differs from any file.
    const QList<FieldDifference> differences = HeldDifferences(work.link.held(), profile);
    report.outcome = differences.isEmpty()
                         ? QStringLiteral("no field differs from %1").arg(path)
                         : QStringLiteral("%1 %2 from %3")
                               .arg(QString::number(differences.size()),
                                    differences.size() == 1 ? QStringLiteral("field differs")
                                                            : QStringLiteral("fields differ"),
                                    path);
    co_return show(work.port, path, differences, report);
}
} // namespace

ExitStatus RunDiff(const JobOptions &options, Report &report) {
    if (!options.onPorts()) {
        const std::optional<LoadedProfile> a = load(options.files[0], report);
        const std::optional<LoadedProfile> b = a ? load(options.files[1], report) : std::nullopt;
        if (!b)
            return ExitStatus::Usage;
        return show(options.files[0], options.files[1], Differences(a->settings, b->settings),
                    report);
    }

    const std::optional<LoadedProfile> asFile = load(options.files.first(), report);
    if (!asFile)
        return ExitStatus::Usage;
    return RunOnPorts(options, report, [&asFile, &options](PortWork work) {
        return diffOn(work, *asFile, options);
    });
}
