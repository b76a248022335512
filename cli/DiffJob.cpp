// quorvel diff: the fields in which two profiles differ, or in which the
// controller differs from a profile.
#include "cli/ControllerSteps.h"
#include "cli/FieldTable.h"
#include "cli/Jobs.h"
#include "cli/ProfileFiles.h"
#include "cli/Report.h"
#include "system/Exceptions.h"
#include "protocol/HeldValues.h"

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

ExitStatus RunDiff(const JobOptions &options, Report &report) {
    if (options.port.isEmpty()) {
        const std::optional<LoadedProfile> a = load(options.files[0], report);
        const std::optional<LoadedProfile> b = a ? load(options.files[1], report) : std::nullopt;
        if (!b)
            return ExitStatus::Usage;
        return show(options.files[0], options.files[1], Differences(a->settings, b->settings),
                    report);
    }

    const QString &path = options.files.first();
    const std::optional<LoadedProfile> asFile = load(path, report);
    if (!asFile)
        return ExitStatus::Usage;
    ConsoleLink link;
    link.onProgress = [&report](const QString &step) { report.progress(step); };
    ExitStatus status = ExitStatus::Done;
    if (!ConnectController(link, options, report, status) ||
        !ReadController(link, ReadKind::Fetch, options, report, status))
        return status;
    // The profile as a write would send it to this controller, from what was
    // read before: the file is not read again.
    const Settings profile = ForController(*asFile, link.identity());
    for (const QString &warning : BoundWarnings(path, asFile->settings, profile))
        report.warn(warning);
    // A byte the controller holds that no profile can hold differs from any file.
    return show(options.port, path, HeldDifferences(link.held(), profile), report);
}
