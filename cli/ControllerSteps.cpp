/*
 * Takes a job from an unopened port to an identified controller whose settings have been read, and
 * turns each failure on the way into the command's exit status. Connecting comes first, since
 * reading uses the same link and the identity it obtained. Both steps return false as soon as the
 * link reports anything but Done, and the caller then returns the status they set.
 */
#include "cli/ControllerSteps.h"

#include "cli/FieldTable.h"
#include "cli/Jobs.h"
#include "cli/Report.h"
#include "system/EscapedText.h"
#include "protocol/ControllerInfo.h"

namespace {
// The JSON keys of the identity, in the order of ControllerInfo.
struct IdentityKey {
    // A pointer to member, so one loop can read each text out of whatever identity it is given.
    QString ControllerIdentity::*text;
    const char *key;
};
// The size is tied to ControllerInfo: a row too many does not compile, but a row too few leaves
// null pointers that IdentityJson would follow. A new entry there needs its key here.
constexpr std::array<IdentityKey, ControllerInfo.size()> IdentityKeys = {{
    {&ControllerIdentity::manufacturer, "manufacturer"},
    {&ControllerIdentity::model, "model"},
    {&ControllerIdentity::hardwareVersion, "hardwareVersion"},
    {&ControllerIdentity::firmwareVersion, "firmwareVersion"},
    {&ControllerIdentity::nominalVoltage, "nominalVoltage"},
    {&ControllerIdentity::maxCurrent, "maxCurrent"},
}};
} // namespace

QStringList IdentityLines(const ControllerIdentity &identity) {
    QList<QStringList> rows;
    for (const InfoEntry &entry : ControllerInfo)
        rows << QStringList{QString::fromLatin1(entry.label), EscapedText(identity.*entry.text)};
    return AlignedColumns(rows);
}

// Texts go in unescaped, unlike in IdentityLines, because JSON does its own quoting.
QJsonObject IdentityJson(const ControllerIdentity &identity) {
    QJsonObject out;
    for (const IdentityKey &k : IdentityKeys)
        out.insert(QLatin1String(k.key), identity.*k.text);
    return out;
}

bool ConnectController(ConsoleLink &link, const JobOptions &options, Report &report,
                       ExitStatus &status) {
    // Entered before the attempt, so that the report of a failed connection still holds the port.
    report.data().insert(QStringLiteral("port"), options.port);
    report.progress(QStringLiteral("Connecting to %1...").arg(options.port));
    const ConsoleLink::Outcome outcome = link.connectTo(options.port, options.connectTimeoutMs);
    if (outcome.status != ExitStatus::Done) {
        status = OperationFailed(outcome, options, report);
        return false;
    }
    report.data().insert(QStringLiteral("identity"), IdentityJson(link.identity()));
    // Both texts go into one arg call: a "%2" inside the manufacturer's text is then left as it is
    // and not replaced by the model.
    report.progress(
        QStringLiteral("Connected to %1 %2")
            .arg(EscapedText(link.identity().manufacturer), EscapedText(link.identity().model)));
    return true;
}

bool ReadController(ConsoleLink &link, ReadKind kind, const JobOptions &options, Report &report,
                    ExitStatus &status) {
    const ConsoleLink::Outcome outcome = kind == ReadKind::Fetch ? link.fetch() : link.readAll();
    if (outcome.status != ExitStatus::Done) {
        status = OperationFailed(outcome, options, report);
        return false;
    }
    if (!outcome.message.isEmpty())
        report.progress(outcome.message);
    // The window shows only a low-battery voltage among the controller's choices.
    const Settings &held = link.held().values();
    // The choices follow from the identity held with the values. A voltage outside them only adds
    // a warning, and the read still counts as successful.
    const QStringList choices = LowBatteryChoicesFor(held.identity);
    if (!choices.contains(held.lowBattery()))
        report.warn(QStringLiteral("%1: the controller holds %2 %3, which is none of the "
                                   "choices of a %4 controller")
                        .arg(options.port, LabelName(FieldId::BasLowBat), held.lowBattery(),
                             EscapedText(held.identity.nominalVoltage)));
    return true;
}

ExitStatus OperationFailed(const ConsoleLink::Outcome &outcome, const JobOptions &options,
                           Report &report) {
    return report.fail(outcome.status, About(options.port, outcome.message));
}
