// quorvel info: the controller's identity, as Controller Info shows it.
#include "cli/ControllerSteps.h"
#include "cli/Jobs.h"
#include "cli/Report.h"

ExitStatus RunInfo(const JobOptions &options, Report &report) {
    ConsoleLink link;
    ExitStatus status = ExitStatus::Done;
    if (!ConnectController(link, options, report, status))
        return status;
    report.print(IdentityLines(link.identity()));
    return ExitStatus::Done;
}
