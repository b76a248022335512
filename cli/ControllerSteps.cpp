#include "cli/ControllerSteps.h"

#include "cli/FieldTable.h"
#include "cli/Jobs.h"
#include "cli/Report.h"
#include "protocol/ControllerInfo.h"
#include "record/History.h"
#include "record/ServiceRecorder.h"
#include "serial/PortDevice.h"
#include "settings/FieldCatalogue.h"
#include "system/EscapedText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <mutex>

namespace {
// The JSON keys of the identity, in the order of ControllerInfo.
struct IdentityKey {
    // A pointer to member, so one loop can read each text out of whatever identity it is given.
    QString ControllerIdentity::*text;
    const char *key;
};
constexpr std::array<IdentityKey, ControllerInfo.size()> IdentityKeys = {{
    {&ControllerIdentity::manufacturer, "manufacturer"},
    {&ControllerIdentity::model, "model"},
    {&ControllerIdentity::hardwareVersion, "hardwareVersion"},
    {&ControllerIdentity::firmwareVersion, "firmwareVersion"},
    {&ControllerIdentity::nominalVoltage, "nominalVoltage"},
    {&ControllerIdentity::maxCurrent, "maxCurrent"},
}};

// The writes that did not finish and were not told yet, read from the record
// once a run: the ports of a batch connect at once, each from a thread of its
// own, and a record of years is long. Only their texts are kept.
struct UntoldWrite {
    ControllerIdentity identity;
    QString id;
    QString text;
};
struct UntoldWrites {
    std::mutex lock;
    bool read = false;
    QList<UntoldWrite> writes;
};
UntoldWrites &untoldWrites() {
    static UntoldWrites untold;
    return untold;
}

// A write to this controller that did not finish is told once, as the window
// tells it; the window's History still offers its backup to Compare.
void tellInterruptedWrites(const ControllerIdentity &identity, const JobOptions &options,
                           Report &report) {
    const QString folder = options.recordDir.isEmpty() ? DefaultRecordFolder() : options.recordDir;
    QList<UntoldWrite> untold;
    {
        UntoldWrites &all = untoldWrites();
        const std::lock_guard<std::mutex> locked(all.lock);
        if (!all.read) {
            all.read = true;
            for (const WriteEntry &entry : UntoldInterrupted(ReadHistory(folder)))
                all.writes << UntoldWrite{Details(entry).identity, entry.id,
                                          InterruptedText(entry)};
        }
        // Taken out: no other port of the run tells it again.
        for (auto write = all.writes.begin(); write != all.writes.end();) {
            if (SameController(write->identity, identity)) {
                untold << *write;
                write = all.writes.erase(write);
            } else {
                ++write;
            }
        }
    }
    if (untold.isEmpty())
        return;
    ServiceRecorder recorder(ProgramName(), QCoreApplication::applicationVersion());
    recorder.folder = folder;
    for (const UntoldWrite &write : untold) {
        report.warn(write.text);
        if (const QString error = recorder.markSeen(write.id); !error.isEmpty())
            report.warn(error);
    }
}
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

Task<bool> ConnectController(PortWork work, const JobOptions &options, ExitStatus &status) {
    Report &report = work.report;
    report.data().insert(QStringLiteral("port"), work.port);
    report.progress(QStringLiteral("Connecting to %1...").arg(work.port));
    const ConsoleLink::Outcome outcome =
        co_await work.link.connectTo(work.port, options.connectTimeoutMs);
    if (outcome.status != ExitStatus::Done) {
        status = OperationFailed(outcome, work.port, report);
        co_return false;
    }
    const ControllerIdentity &identity = work.link.identity();
    report.data().insert(QStringLiteral("identity"), IdentityJson(identity));
    report.controller = ControllerName(identity);
    report.progress(QStringLiteral("Connected to %1").arg(report.controller));
    tellInterruptedWrites(identity, options, report);
    co_return true;
}

Task<bool> ReadController(PortWork work, ReadKind kind, ExitStatus &status) {
    Report &report = work.report;
    ConsoleLink::Outcome outcome;
    if (kind == ReadKind::Fetch)
        outcome = co_await work.link.fetch();
    else
        outcome = co_await work.link.readAll();
    if (outcome.status != ExitStatus::Done) {
        status = OperationFailed(outcome, work.port, report);
        co_return false;
    }
    if (!outcome.message.isEmpty())
        report.progress(outcome.message);
    // The window shows only a low-battery voltage among the controller's choices.
    const Settings &held = work.link.held().values();
    const QStringList choices = LowBatteryChoicesFor(held.identity);
    if (!choices.contains(held.lowBattery()))
        report.warn(QStringLiteral("%1: the controller holds %2 %3, which is none of the "
                                   "choices of a %4 controller")
                        .arg(work.port, LabelName(FieldId::BasLowBat), held.lowBattery(),
                             EscapedText(held.identity.nominalVoltage)));
    co_return true;
}

ExitStatus OperationFailed(const ConsoleLink::Outcome &outcome, const QString &port,
                           Report &report) {
    return report.fail(outcome.status, About(port, WithOpenCause(outcome.message, port)));
}

QString WithOpenCause(const QString &message, const QString &port) {
#ifdef Q_OS_WIN
    Q_UNUSED(port);
    return message;
#else
    if (message != QLatin1String("Error opening serial port"))
        return message;
    const QString device = DevicePath(port);
    const QFileInfo info(device);
    if (!info.exists())
        return QStringLiteral("%1: %2 does not exist").arg(message, device);
    if (info.isDir())
        return QStringLiteral("%1: %2 is a folder, not a serial port").arg(message, device);
    return message;
#endif
}
