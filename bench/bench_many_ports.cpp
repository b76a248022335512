// How the cost of a batch grows with the number of controllers: quorvel writes
// a profile, with backup and read-back, to 1, 4, 16 and 64 simulated
// controllers at once, each on its own pseudo-terminal at the pace of a 1200
// baud line. For each size: the run's wall time (and its ratio to the time for
// one), the CPU time quorvel used in all and per link, and its peak memory
// with what each link adds. Then quorvel with 64 links open on controllers that
// never answer (each link asking again every 0.66 s, nothing else on the line)
// for 10 s: its CPU time there shows whether it ever busy-waits.
// It ends with status 1 when a size takes longer than its limit (1.1 times one
// link up to 16, 1.3 times at 64) or the waiting links take over 5 % of a core.
// Usage: bench_many_ports [rounds] (default 3; the median is shown).
#include "support/ControllerSim.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {
constexpr int Sizes[] = {1, 4, 16, 64};
constexpr int IdleSeconds = 10;

// What a run of quorvel cost, as the system counted it.
struct Cost {
    int exitCode = -1;
    double wallMs = 0;
    double cpuMs = 0; // user and system
    long peakKiB = 0;
};

// Runs quorvel with arguments to its end; the event loop keeps running
// meanwhile (the simulators' logs are read), a thread waits for the process.
Cost RunQuorvel(const QStringList &arguments, const QString &dataHome) {
    std::vector<QByteArray> args{QByteArrayLiteral(QUORVEL_PROGRAM)};
    for (const QString &a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Its failures are expected in the idle run, and counted by the exit code.
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Cost cost;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    if (!spawned)
        return cost;
    QEventLoop loop;
    int status = 0;
    rusage usage{};
    std::thread waiter([&] {
        wait4(pid, &status, 0, &usage);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    waiter.join();
    cost.wallMs = double(clock.nsecsElapsed()) / 1e6;
    cost.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    cost.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    cost.peakKiB = usage.ru_maxrss;
    return cost;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Simulated controllers at line pace, started together.
bool StartControllers(std::vector<std::unique_ptr<ControllerSim>> &sims, int count) {
    while (int(sims.size()) < count) {
        sims.push_back(std::make_unique<ControllerSim>());
        if (!sims.back()->start()) {
            std::fprintf(stderr, "bench_many_ports: %s\n", qPrintable(sims.back()->errorString()));
            return false;
        }
    }
    return true;
}

QStringList Ports(const std::vector<std::unique_ptr<ControllerSim>> &sims, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("--port") << sims[std::size_t(i)]->portPath();
    return out;
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    int rounds = 3;
    for (const QString &a : app.arguments().mid(1))
        if (a.toInt() > 0)
            rounds = a.toInt();
    const QTemporaryDir work;
    const QString profile = QStringLiteral(QUORVEL_DEFAULT_PROFILE);

    std::vector<std::unique_ptr<ControllerSim>> sims;
    if (!StartControllers(sims, Sizes[std::size(Sizes) - 1]))
        return 2;
    std::printf("quorvel write with backup and read-back, at 1200 baud, median of %d rounds\n",
                rounds);
    std::printf("%6s %8s %6s %8s %12s %9s %15s  %s\n", "links", "wall ms", "ratio", "CPU ms",
                "CPU ms/link", "peak MiB", "KiB/link added", "each round, wall ms");
    double oneWallMs = 0;
    long onePeakKiB = 0;
    bool failed = false;
    for (const int n : Sizes) {
        std::vector<double> wall, cpu, peak;
        for (int round = 0; round < rounds; ++round) {
            const Cost cost =
                RunQuorvel(QStringList{"write", profile, "--backup-dir", work.filePath("backups"),
                                       "--record-dir", work.filePath("record")} +
                               Ports(sims, n),
                           work.path());
            if (cost.exitCode != 0) {
                std::fprintf(stderr, "bench_many_ports: %d links: quorvel ended with %d\n", n,
                             cost.exitCode);
                failed = true;
                continue;
            }
            wall.push_back(cost.wallMs);
            cpu.push_back(cost.cpuMs);
            peak.push_back(double(cost.peakKiB));
        }
        if (wall.empty())
            continue;
        const double wallMs = Median(wall), cpuMs = Median(cpu);
        const long peakKiB = long(Median(peak));
        if (n == 1) {
            oneWallMs = wallMs;
            onePeakKiB = peakKiB;
        }
        QStringList each;
        for (const double ms : wall)
            each << QString::number(ms, 'f', 0);
        const QString added = n == 1
                                  ? QStringLiteral("-")
                                  : QString::number(double(peakKiB - onePeakKiB) / (n - 1), 'f', 1);
        // A batch takes about the time of one: within 1.1 times up to 16 links, 1.3 at 64.
        const double ratio = oneWallMs > 0 ? wallMs / oneWallMs : 0.0;
        const double limit = n <= 16 ? 1.1 : 1.3;
        const bool within = ratio <= limit;
        failed = failed || !within;
        std::printf("%6d %8.0f %6.3f %8.1f %12.2f %9.1f %15s  %s  (%s %.1f)\n", n, wallMs, ratio,
                    cpuMs, cpuMs / n, peakKiB / 1024.0, qPrintable(added),
                    qPrintable(each.join(u' ')), within ? "within" : "OVER", limit);
        std::fflush(stdout);
    }

    // Links open and waiting: nothing to do but ask again now and then.
    for (const auto &sim : sims)
        if (!sim->command(QStringLiteral("fault silent answers=all")))
            return 2;
    const Cost idle =
        RunQuorvel(QStringList{"info", "--connect-timeout", QString::number(IdleSeconds)} +
                       Ports(sims, int(sims.size())),
                   work.path());
    // Asking again now and then costs next to nothing; a loop that polls would take a core.
    const double idlePercent = 100 * idle.cpuMs / idle.wallMs;
    const double idleLimitPercent = 5;
    std::printf("%d links open for %.1f s, their controllers silent: CPU %.1f ms (%.2f %% of one "
                "core, %s %.0f %%)\n",
                int(sims.size()), idle.wallMs / 1000, idle.cpuMs, idlePercent,
                idlePercent <= idleLimitPercent ? "within" : "OVER", idleLimitPercent);
    return failed || idle.exitCode != 3 || idlePercent > idleLimitPercent ? 1 : 0;
}
