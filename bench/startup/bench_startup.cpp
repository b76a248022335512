// Time from process start to the window shown, and peak memory, for the tool and
// for a bare Qt Widgets window; reports the medians and their ratios.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace {
struct Figures {
    double ms = 0;
    double kib = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Figures measure(const QString &program, int runs) {
    std::vector<double> times, peaks;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(program, {});
        p.waitForFinished(30000);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const auto m = QRegularExpression(QStringLiteral("shown peak_kib=(\\d+)")).match(out);
        if (!m.hasMatch()) {
            std::fprintf(stderr, "%s did not show its window\n", qPrintable(program));
            std::exit(1);
        }
        times.push_back(ms);
        peaks.push_back(m.captured(1).toDouble());
    }
    return {median(times), median(peaks)};
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    const Figures tool = measure(dir + QStringLiteral("/bench_startup_tool"), runs);
    const Figures bare = measure(dir + QStringLiteral("/bench_startup_bare"), runs);
    std::printf("start to shown (median of %d, offscreen)\n", runs);
    std::printf("  tool  %7.1f ms  peak %7.0f KiB\n", tool.ms, tool.kib);
    std::printf("  bare  %7.1f ms  peak %7.0f KiB\n", bare.ms, bare.kib);
    std::printf("  ratio %7.2f     peak %7.2f\n", tool.ms / bare.ms, tool.kib / bare.kib);
    return 0;
}
