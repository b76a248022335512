// quorvel read: Read Flash, shown as a table of fields or saved as a profile.
#include "cli/ControllerSteps.h"
#include "cli/FieldTable.h"
#include "cli/Jobs.h"
#include "cli/ProfileFiles.h"
#include "cli/Report.h"
#include "system/Exceptions.h"
#include "profiles/FileCheck.h"

ExitStatus RunRead(const JobOptions &options, Report &report) {
    const QString &output = options.output;
    report.data().insert(QStringLiteral("profile"), output.isEmpty() ? QJsonValue() : output);
    // A folder or a device where the profile should go is refused before the line is used.
    try {
        if (!output.isEmpty())
            (void)ProfileFileExists(output);
    } catch (const EError &e) {
        return report.fail(ExitStatus::Usage, e.message());
    }

    ConsoleLink link;
    link.onProgress = [&report](const QString &step) { report.progress(step); };
    ExitStatus status = ExitStatus::Done;
    if (!ConnectController(link, options, report, status) ||
        !ReadController(link, ReadKind::ReadFlash, options, report, status))
        return status;
    // What the controller holds, the low-battery voltage as it is.
    const Settings &values = link.held().values();
    report.data().insert(QStringLiteral("fields"), FieldsJson(values));

    if (output.isEmpty()) {
        report.print(FieldTable(values));
        return ExitStatus::Done;
    }
    try {
        SaveNewProfile(output, values);
    } catch (const EError &e) {
        return report.fail(ExitStatus::Usage, About(output, e.message()));
    }
    report.progress(QStringLiteral("Saved %1").arg(output));
    return ExitStatus::Done;
}
