#include "cli/PortRuns.h"

#include "cli/FieldTable.h"
#include "cli/Jobs.h"
#include "cli/PortThread.h"
#include "cli/Report.h"
#include "demo/DemoPort.h"
#include "serial/PortDevice.h"
#include "serial/SerialPortList.h"
#include "system/EscapedText.h"
#include "system/Exceptions.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>
#include <memory>
#include <vector>

namespace {
// One port of a batch: its report, and the thread its job runs in. The
// report is the port thread's until the thread has finished.
struct PortRun {
    PortRun(const Report &main, const QString &port)
        : report(Report::ForPort(main.command(), main.json(), port)), port(port) {}
    Report report;
    QString port;
    ExitStatus status = ExitStatus::Done;
    std::unique_ptr<PortThread> thread;
};

// The status of an ended task; a failure it did not expect is reported as the
// command's would be.
ExitStatus endedWith(const Task<ExitStatus> &task, Report &report) {
    if (!task.failure())
        return *task.result();
    QString message;
    const ExitStatus status = UncaughtFailure(task.failure(), message);
    return report.fail(status, message);
}

// The job on port, in the calling thread, with a link of its own.
ExitStatus runOn(const QString &port, Report &report, const PortJob &job) {
    ConsoleLink link;
    link.onProgress = [&report](const QString &step) { report.progress(step); };
    Task<ExitStatus> task = job(PortWork{link, port, report});
    QEventLoop loop;
    task.start([&loop] { loop.quit(); });
    if (!task.done())
        loop.exec();
    return endedWith(task, report);
}

QString outcomeOf(const PortRun &run) {
    if (!run.report.outcome.isEmpty())
        return run.report.outcome;
    return run.report.error().isEmpty() ? QStringLiteral("done") : run.report.error();
}
} // namespace

QStringList UsbAdapterPorts() {
    QStringList ports;
    for (const SerialPortEntry &entry : ListSerialPorts())
        if (entry.usb)
            ports << entry.port;
    return ports;
}

QString PortLine(const QString &word, const QString &port, const QString &controller,
                 const QString &outcome) {
    return QStringLiteral("%1  %2  %3  %4")
        .arg(word, port, controller.isEmpty() ? QStringLiteral("-") : controller, outcome);
}

QString StatusWord(const QString &command, ExitStatus status) {
    if (status == ExitStatus::Done)
        return QStringLiteral("OK");
    if (status == ExitStatus::Refused && command == QLatin1String("diff"))
        return QStringLiteral("DIFF");
    return QStringLiteral("FAIL");
}

QString ControllerName(const ControllerIdentity &identity) {
    return QStringLiteral("%1 %2").arg(EscapedText(identity.manufacturer),
                                       EscapedText(identity.model));
}

QString PortIdentity(const QString &port) {
    if (IsDemoPort(port))
        return DemoPortName();
#ifdef Q_OS_WIN
    QString name = port.toUpper();
    if (name.startsWith(QLatin1String("\\\\.\\")))
        name = name.mid(4);
    return name;
#else
    const QString device = DevicePath(port);
    const QString canonical = QFileInfo(device).canonicalFilePath();
    return canonical.isEmpty() ? device : canonical;
#endif
}

ExitStatus RunOnPorts(const JobOptions &options, Report &report, const PortJob &job) {
    QStringList ports = options.ports;
    if (options.allPorts) {
        try {
            QStringList named;
            for (const QString &port : std::as_const(ports))
                named << PortIdentity(port);
            for (const QString &port : UsbAdapterPorts()) {
                const QString identity = PortIdentity(port);
                if (named.contains(identity))
                    continue;
                named << identity;
                ports << port;
            }
        } catch (const EError &e) {
            return report.fail(ExitStatus::NoLink, e.message());
        }
        if (ports.isEmpty())
            return report.fail(ExitStatus::NoLink,
                               QStringLiteral("--ports-all: no USB serial adapter is plugged in"));
    }
    if (!options.batch())
        return runOn(ports.first(), report, job);

    std::vector<std::unique_ptr<PortRun>> runs;
    QEventLoop loop;
    qsizetype running = qsizetype(ports.size());
    for (const QString &port : std::as_const(ports)) {
        runs.push_back(std::make_unique<PortRun>(report, port));
        PortRun &r = *runs.back();
        r.thread =
            std::make_unique<PortThread>([&r, &job] { r.status = runOn(r.port, r.report, job); });
        // Each port's line as soon as it has ended.
        QObject::connect(r.thread->thread(), &QThread::finished, &loop,
                         [&r, &running, &loop, &report] {
                             report.print(PortLine(StatusWord(report.command(), r.status), r.port,
                                                   r.report.controller, outcomeOf(r)));
                             if (--running == 0)
                                 loop.quit();
                         });
    }
    for (const std::unique_ptr<PortRun> &run : runs)
        run->thread->start();
    loop.exec();

    ExitStatus status = ExitStatus::Done;
    int failed = 0;
    QList<QStringList> rows{{QStringLiteral("PORT"), QStringLiteral("CONTROLLER"),
                             QStringLiteral("EXIT"), QStringLiteral("OUTCOME")}};
    QJsonArray entries;
    for (const std::unique_ptr<PortRun> &run : runs) {
        status = std::max(status, run->status);
        if (StatusWord(report.command(), run->status) == QLatin1String("FAIL"))
            ++failed;
        rows << QStringList{run->port,
                            run->report.controller.isEmpty() ? QStringLiteral("-")
                                                             : run->report.controller,
                            QString::number(int(run->status)), outcomeOf(*run)};
        entries.append(run->report.entry(run->status));
    }
    report.data().insert(QStringLiteral("ports"), entries);
    report.print(QString());
    report.print(AlignedColumns(rows));
    if (failed > 0)
        report.fail(status, QStringLiteral("%1 of %2 ports failed").arg(failed).arg(runs.size()));
    return status;
}
