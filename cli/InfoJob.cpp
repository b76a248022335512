// quorvel info: the controller's identity, as Controller Info shows it.
#include "cli/ControllerSteps.h"
#include "cli/Jobs.h"
#include "cli/Report.h"
#include "system/EscapedText.h"

namespace {
Task<ExitStatus> infoOn(PortWork work, const JobOptions &options) {
    ExitStatus status = ExitStatus::Done;
    const bool connected = co_await ConnectController(work, options, status);
    if (!connected)
        co_return status;
    const ControllerIdentity &identity = work.link.identity();
    work.report.print(IdentityLines(identity));
    work.report.outcome =
        QStringLiteral("hardware %1, firmware %2, %3, %4")
            .arg(EscapedText(identity.hardwareVersion), EscapedText(identity.firmwareVersion),
                 EscapedText(identity.nominalVoltage), EscapedText(identity.maxCurrent));
    co_return ExitStatus::Done;
}
} // namespace

ExitStatus RunInfo(const JobOptions &options, Report &report) {
    return RunOnPorts(options, report, [&options](PortWork work) { return infoOn(work, options); });
}
