// quorvel station: at the end of an assembly line, every controller that
// answers on a watched port is written from one profile, one after another on
// each port and on all ports at once, until Ctrl+C or the end of input.
#include "cli/Jobs.h"
#include "cli/PortRuns.h"
#include "cli/PortThread.h"
#include "cli/ProfileFiles.h"
#include "cli/Report.h"
#include "cli/StationPort.h"
#include "cli/StopRequests.h"
#include "serial/SerialPortWatch.h"
#include "system/Exceptions.h"

#include <QEventLoop>
#include <QMap>
#include <algorithm>
#include <memory>
#include <vector>

namespace {
// What the station did, for its summary.
struct Tally {
    int written = 0;
    int failed = 0;
    QMap<QString, int> kinds;
    ExitStatus worst = ExitStatus::Done;

    void add(const StationPort::Fitted &fitted) {
        ++(fitted.status == ExitStatus::Done ? written : failed);
        ++kinds[fitted.kind];
        worst = std::max(worst, fitted.status);
    }
    // "Station ended: 3 written, 1 failed (verified 3, rejected 1)."
    QString summary() const {
        QStringList each;
        for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind)
            each << QStringLiteral("%1 %2").arg(kind.key()).arg(kind.value());
        return QStringLiteral("Station ended: %1 written, %2 failed%3.")
            .arg(written)
            .arg(failed)
            .arg(each.isEmpty() ? QString()
                                : QStringLiteral(" (%1)").arg(each.join(QStringLiteral(", "))));
    }
};
} // namespace

ExitStatus RunStation(const JobOptions &options, Report &report) {
    const QString &path = options.files.first();
    LoadedProfile profile;
    try {
        profile = LoadProfile(path);
    } catch (const EError &e) {
        return report.fail(ExitStatus::Usage, e.message());
    }
    for (const QString &warning : DefaultedKeyWarnings(path, profile))
        report.warn(warning);

    QEventLoop loop;
    Tally tally;
    // The watched ports, each in its own thread with its StationPort (which
    // only that thread touches).
    struct Watched {
        QString port;
        StationPort *station = nullptr;
        std::unique_ptr<PortThread> thread;
    };
    std::vector<std::unique_ptr<Watched>> ports;
    qsizetype running = 0;
    bool stopping = false;
    const auto endWhenDone = [&] {
        if (stopping && running == 0)
            loop.quit();
    };
    // Each controller's line and count, told from its port's thread.
    const StationPort::Told told = [&](const QString &line, const StationPort::Fitted &fitted) {
        QMetaObject::invokeMethod(
            &loop,
            [&report, &tally, line, fitted] {
                report.print(line);
                tally.add(fitted);
            },
            Qt::QueuedConnection);
    };
    const auto watch = [&](const QString &name) {
        if (stopping || std::any_of(ports.begin(), ports.end(), [&](const auto &watched) {
                return PortIdentity(watched->port) == PortIdentity(name);
            }))
            return;
        ports.push_back(std::make_unique<Watched>());
        Watched &w = *ports.back();
        w.port = name;
        w.thread = std::make_unique<PortThread>([&w, &profile, &options, &told] {
            StationPort station(w.port, profile, options, told);
            QEventLoop watching;
            QObject::connect(&station, &StationPort::endedWatching, &watching, &QEventLoop::quit);
            w.station = &station;
            station.start();
            watching.exec();
            w.station = nullptr;
        });
        QObject::connect(w.thread->thread(), &QThread::finished, &loop, [&] {
            --running;
            endWhenDone();
        });
        ++running;
        w.thread->start();
    };
    const auto watchAdapters = [&] {
        try {
            for (const QString &name : UsbAdapterPorts())
                watch(name);
        } catch (const EError &e) {
            report.warn(e.message());
        }
    };

    report.progress(QStringLiteral("Waiting for controllers on %1; Ctrl+C or the end of input "
                                   "ends.")
                        .arg(options.allPorts ? QStringLiteral("every USB adapter")
                                              : options.ports.join(QStringLiteral(", "))));
    SerialPortWatch adapters;
    if (options.allPorts) {
        // Adapters plugged in while the station runs are watched too.
        QObject::connect(&adapters, &SerialPortWatch::portsChanged, &loop, watchAdapters);
        adapters.takeCurrent();
        adapters.start();
    }
    for (const QString &name : options.ports)
        watch(name);
    if (options.allPorts)
        watchAdapters();

    const auto stop = [&](bool now) {
        stopping = true;
        adapters.stop();
        for (const auto &watched : ports) {
            Watched *w = watched.get();
            w->thread->post([w, now] {
                if (w->station)
                    w->station->stop(now);
            });
        }
        endWhenDone();
    };
    StopRequests requests;
    int interrupts = 0;
    QObject::connect(&requests, &StopRequests::interrupted, &loop, [&] {
        // The first Ctrl+C lets the writes running end; the second stops them.
        if (++interrupts == 1)
            report.notice(QStringLiteral("Stopping: the writes running are finished first; "
                                         "Ctrl+C again stops them."));
        stop(interrupts > 1);
    });
    QObject::connect(&requests, &StopRequests::inputEnded, &loop, [&] { stop(false); });

    loop.exec();
    ports.clear();
    report.notice(tally.summary());
    return tally.worst;
}
