// Exec to first paint, and peak memory, of the tool beside a matched peer (a
// plain Qt window made of what the tool's window is made of: see
// startup_peer.cpp; same Qt, same build). Both report what their window holds
// once painted, and the bench fails when the two differ: a peer that no longer
// matches measures nothing. The two start alternately, pair by pair, so that a
// machine busy with other work slows both alike; the order within a pair
// alternates too. Under a real X server: the one of DISPLAY, or a private Xvfb
// when there is none; offscreen only when neither can be had. Where perf or
// valgrind is found, the instructions each executes to its first paint are
// counted too (a few interleaved runs, medians), which a busy machine does not
// change. Usage: bench_startup [pairs] (default 15). The last line gives the
// ratios of the medians, time first:
// "ratio 1.24 (first paint), memory 1.12, instructions 1.20".
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
constexpr int StartBoundMs = 30000;

struct Sample {
    double ms;
    double kib;
    QString census; // what the window holds
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A private X server that lives as long as this object.
class PrivateDisplay {
public:
    bool start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        server_.start(xvfb,
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray line;
        QElapsedTimer clock;
        clock.start();
        while (!line.contains('\n') && clock.elapsed() < 10000 &&
               server_.state() != QProcess::NotRunning) {
            server_.waitForReadyRead(200);
            line += server_.readAllStandardOutput();
        }
        if (!line.contains('\n'))
            return false;
        name_ = QLatin1Char(':') + QString::fromLatin1(line.trimmed());
        return true;
    }
    QString name() const { return name_; }
    ~PrivateDisplay() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }

private:
    QProcess server_;
    QString name_;
};

std::optional<Sample> run(const QString &program, const QProcessEnvironment &env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QFileInfo(program).absolutePath());
    QElapsedTimer clock;
    clock.start();
    p.start(program, {});
    QByteArray out;
    const QRegularExpression report(QStringLiteral("painted peak_kib=(\\d+)"));
    QRegularExpressionMatch m;
    while (!(m = report.match(QString::fromLatin1(out))).hasMatch() &&
           clock.elapsed() < StartBoundMs && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!p.waitForFinished(StartBoundMs)) {
        p.kill();
        p.waitForFinished();
    }
    if (!m.hasMatch()) {
        std::fprintf(stderr, "bench_startup: %s did not paint: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return std::nullopt;
    }
    out += p.readAllStandardOutput();
    const QRegularExpressionMatch census =
        QRegularExpression(QStringLiteral("census ([^\n]*)")).match(QString::fromLatin1(out));
    return Sample{ms, m.captured(1).toDouble(), census.captured(1)};
}

// The instructions the program executes in user space until it quits after its
// first paint, by perf, or by valgrind where perf has no counter (as in many
// virtual machines); nothing when neither can count.
std::optional<double> instructions(const QString &program, const QProcessEnvironment &env) {
    const auto counted = [&](const QString &counter, QStringList arguments,
                             const QString &pattern) -> std::optional<double> {
        const QString path = QStandardPaths::findExecutable(counter);
        if (path.isEmpty())
            return std::nullopt;
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QFileInfo(program).absolutePath());
        p.start(path, arguments << program);
        if (!p.waitForFinished(20 * StartBoundMs)) {
            p.kill();
            p.waitForFinished();
            return std::nullopt;
        }
        const QRegularExpressionMatch m =
            QRegularExpression(pattern, QRegularExpression::MultilineOption)
                .match(QString::fromLatin1(p.readAllStandardError()));
        return m.hasMatch() ? std::optional<double>(m.captured(1).toDouble()) : std::nullopt;
    };
    if (const auto n = counted(QStringLiteral("perf"),
                               {QStringLiteral("stat"), QStringLiteral("-x,"), QStringLiteral("-e"),
                                QStringLiteral("instructions:u"), QStringLiteral("--")},
                               QStringLiteral("^(\\d+),[^\n]*instructions")))
        return n;
    // Without a session bus, Qt's bus thread forks to start one; the fork would
    // print its own total, the program's count at that moment, and first.
    return counted(QStringLiteral("valgrind"),
                   {QStringLiteral("--tool=callgrind"),
                    QStringLiteral("--callgrind-out-file=/dev/null"),
                    QStringLiteral("--child-silent-after-fork=yes")},
                   QStringLiteral("Collected : (\\d+)"));
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QDir bin(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    const QString tool = bin.filePath(QStringLiteral("bench_startup_tool"));
    const QString peer = bin.filePath(QStringLiteral("bench_startup_peer"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    PrivateDisplay xvfb;
    QString where;
    if (!env.value(QStringLiteral("DISPLAY")).isEmpty()) {
        where = QStringLiteral("X server %1").arg(env.value(QStringLiteral("DISPLAY")));
    } else if (xvfb.start()) {
        env.insert(QStringLiteral("DISPLAY"), xvfb.name());
        env.insert(QStringLiteral("QUORVEL_BENCH_POINTER_AWAY"), QStringLiteral("1"));
        where = QStringLiteral("private Xvfb %1").arg(xvfb.name());
    }
    if (where.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        where = QStringLiteral("offscreen (no X server to be had)");
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    std::vector<double> toolMs, peerMs, toolKib, peerKib, ratios;
    // One start of each first, unmeasured: the page cache warms for both alike.
    const std::optional<Sample> toolFirst = run(tool, env), peerFirst = run(peer, env);
    if (!toolFirst || !peerFirst)
        return 1;
    if (toolFirst->census.isEmpty() || toolFirst->census != peerFirst->census) {
        std::fprintf(stderr,
                     "bench_startup: the peer no longer matches the tool's window\n"
                     "  tool %s\n  peer %s\n",
                     qPrintable(toolFirst->census), qPrintable(peerFirst->census));
        return 1;
    }
    for (int i = 0; i < pairs; ++i) {
        std::optional<Sample> t, p;
        if (i % 2 == 0) {
            t = run(tool, env);
            p = run(peer, env);
        } else {
            p = run(peer, env);
            t = run(tool, env);
        }
        if (!t || !p)
            return 1;
        toolMs.push_back(t->ms);
        peerMs.push_back(p->ms);
        toolKib.push_back(t->kib);
        peerKib.push_back(p->kib);
        ratios.push_back(t->ms / p->ms);
    }
    const double timeRatio = median(ratios);
    const double memoryRatio = median(toolKib) / median(peerKib);
    std::vector<double> toolInstructions, peerInstructions;
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> t = instructions(tool, env), p = instructions(peer, env);
        if (!t || !p)
            break;
        toolInstructions.push_back(*t);
        peerInstructions.push_back(*p);
    }
    std::printf("exec to first paint, %d interleaved pairs, %s\n", pairs, qPrintable(where));
    std::printf("  tool  %7.1f ms median (%.1f to %.1f), peak %7.0f KiB\n", median(toolMs),
                *std::min_element(toolMs.begin(), toolMs.end()),
                *std::max_element(toolMs.begin(), toolMs.end()), median(toolKib));
    std::printf("  peer  %7.1f ms median (%.1f to %.1f), peak %7.0f KiB\n", median(peerMs),
                *std::min_element(peerMs.begin(), peerMs.end()),
                *std::max_element(peerMs.begin(), peerMs.end()), median(peerKib));
    std::printf("  window %s\n", qPrintable(toolFirst->census));
    if (toolInstructions.empty()) {
        std::printf("ratio %.2f (first paint), memory %.2f\n", timeRatio, memoryRatio);
        return 0;
    }
    std::printf("  instructions to first paint, median of %zu: tool %.1f M, peer %.1f M\n",
                toolInstructions.size(), median(toolInstructions) / 1e6,
                median(peerInstructions) / 1e6);
    std::printf("ratio %.2f (first paint), memory %.2f, instructions %.2f\n", timeRatio,
                memoryRatio, median(toolInstructions) / median(peerInstructions));
    return 0;
}
