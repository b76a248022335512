// How long Read Flash and Write Flash take through the real window and serial
// link against the controller simulator at the pace of a 1200 baud line, beside
// the least time the protocol allows for the same exchange:
//   - the fixed 50 ms wait before each read or write request,
//   - the bytes on the line: the simulator waits the request's wire time, then
//     sends the reply one byte per byte time (10 bits at 1200 baud, 8.33 ms), so
//     a reply's last byte is there (request + reply - 1) byte times after the
//     request,
//   - the 100 ms of silence that ends each reply,
//   - the restart of the port after each reply (measured here on the same line).
// Usage: bench_flash [rounds] (default 5); add --verbose for each delivery's
// lateness against the floor and the time the window took to handle it.
#include "support/SimWindow.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double ByteTimeMs = 10.0 * 1000.0 / 1200.0;
constexpr double RequestWaitMs = 50.0;
constexpr double SilenceMs = 100.0;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

struct Run {
    double measuredMs = 0;
    double floorMs = 0; // the sum of the four parts below
    double lineMs = 0, waitsMs = 0, silenceMs = 0, restartsMs = 0;
    int wireBytes = 0;
    int exchanges = 0;
    QList<double> lateness; // of each delivery against its floor, ms
    QList<double> handling; // of each delivery by the window, ms
};

// Sees each delivery of received bytes arrive, before the window handles it.
class ArrivalFilter : public QObject {
public:
    std::function<void()> seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MetaCall && seen)
            seen();
        return QObject::eventFilter(watched, event);
    }
};

// Times the chain that the button starts, until its final message is shown.
class FlashTimer {
public:
    FlashTimer(SimWindow &link, double restartMs)
        : form_(*link.form), sim_(link.sim), restartMs_(restartMs) {
        clock_.start();
        bound_.setSingleShot(true);
        bound_.setInterval(FailureBoundMs);
        QObject::connect(&bound_, &QTimer::timeout, &waiting_, &QEventLoop::quit);
        link.w->onMessage = [this](const MessageRequest &r) {
            shown_.append({r.text, ms()});
            waiting_.quit();
        };
        form_.CommPort->installEventFilter(&arrivals_);
        arrivals_.seen = [this] { deliveries_.append(ms()); };
        // Connected after the window's own handler, so this runs when it is done.
        QObject::connect(form_.CommPort, &TComm::OnReceiveData, form_.CommPort,
                         [this](QObject *, const char *, quint16) { handled_.append(ms()); });
    }
    bool time(QPushButton *button, const QString &finalMessage, Run &run) {
        shown_.clear();
        deliveries_.clear();
        handled_.clear();
        sim_.clearFrames();
        const int fromLine = int(sim_.lines().size());
        const double start = ms();
        button->click();
        // The program's own kind of event loop: it wakes for each event as it comes
        // (a polling wait would add its own delay to every delivery).
        if (shown_.isEmpty()) {
            bound_.start();
            waiting_.exec();
            bound_.stop();
        }
        if (shown_.isEmpty() || shown_.first().first != finalMessage) {
            std::fprintf(stderr, "bench_flash: %s ended with \"%s\"\n",
                         qPrintable(button->objectName()),
                         shown_.isEmpty() ? "nothing" : qPrintable(shown_.first().first));
            return false;
        }
        run.measuredMs = shown_.first().second - start;

        // Every request, and every reply as the controller sent it.
        const QList<QByteArray> requests = sim_.frames();
        QList<QByteArray> replies;
        (void)QTest::qWaitFor(
            [&] {
                replies.clear();
                for (int i = fromLine; i < sim_.lines().size(); ++i)
                    if (sim_.lines().at(i).startsWith(QLatin1String("TX ")))
                        replies << QByteArray::fromHex(sim_.lines().at(i).mid(3).toLatin1());
                return replies.size() >= requests.size();
            },
            FailureBoundMs);
        if (replies.size() != requests.size()) {
            std::fprintf(stderr, "bench_flash: %d requests, %d replies\n", int(requests.size()),
                         int(replies.size()));
            return false;
        }
        run.exchanges = int(requests.size());
        run.wireBytes = 0;
        run.lineMs = run.waitsMs = run.silenceMs = run.restartsMs = 0;
        run.lateness.clear();
        run.handling.clear();
        for (int i = 0; i < run.exchanges; ++i) {
            const int bytes = int(requests[i].size() + replies[i].size());
            run.wireBytes += bytes;
            run.waitsMs += RequestWaitMs;
            run.lineMs += (bytes - 1) * ByteTimeMs;
            run.silenceMs += SilenceMs;
            // The earliest this reply could be handed over.
            const double due = run.waitsMs + run.lineMs + run.silenceMs + run.restartsMs;
            if (i < deliveries_.size())
                run.lateness << deliveries_[i] - start - due;
            if (i < deliveries_.size() && i < handled_.size())
                run.handling << handled_[i] - deliveries_[i];
            run.restartsMs += restartMs_;
        }
        run.floorMs = run.waitsMs + run.lineMs + run.silenceMs + run.restartsMs;
        return true;
    }

private:
    double ms() const { return double(clock_.nsecsElapsed()) / 1e6; }

    TMainForm &form_;
    ControllerSim &sim_;
    double restartMs_;
    QElapsedTimer clock_;
    QEventLoop waiting_;
    QTimer bound_;
    ArrivalFilter arrivals_;
    QList<QPair<QString, double>> shown_;
    QList<double> deliveries_;
    QList<double> handled_;
};

// StopComm and StartComm of the window's own port on the simulator's line.
double RestartCostMs(TComm &comm) {
    std::vector<double> costs;
    QElapsedTimer clock;
    for (int i = 0; i < 50; ++i) {
        clock.start();
        comm.StopComm();
        comm.StartComm();
        costs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return Median(costs);
}

void Report(const char *name, const std::vector<Run> &runs) {
    std::vector<double> measured, ratios;
    for (const Run &r : runs) {
        measured.push_back(r.measuredMs);
        ratios.push_back(r.measuredMs / r.floorMs);
    }
    const Run &r = runs.front();
    std::printf("%s: %d exchanges, %d bytes on the line\n", name, r.exchanges, r.wireBytes);
    std::printf("  floor     %7.1f ms = line %.1f + waits %.1f + silence %.1f + restarts %.1f\n",
                r.floorMs, r.lineMs, r.waitsMs, r.silenceMs, r.restartsMs);
    std::printf("  measured  %7.1f ms median, %.1f to %.1f\n", Median(measured),
                *std::min_element(measured.begin(), measured.end()),
                *std::max_element(measured.begin(), measured.end()));
    std::printf("  ratio     %7.3f median, %.3f at most\n", Median(ratios),
                *std::max_element(ratios.begin(), ratios.end()));
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool verbose = args.contains(QStringLiteral("--verbose"));
    int rounds = 5;
    for (const QString &a : args)
        if (a.toInt() > 0)
            rounds = a.toInt();

    SimWindow link({}); // at line pace
    if (!link.start() || !link.connectLink()) {
        std::fprintf(stderr, "bench_flash: %s\n", qPrintable(link.error));
        return 2;
    }
    TMainForm &form = *link.form;
    const double restartMs = RestartCostMs(*form.CommPort);

    FlashTimer timer(link, restartMs);
    std::vector<Run> reads, writes;
    for (int i = 0; i < rounds; ++i) {
        Run read, write;
        // The write sends back what the read brought, which the controller takes.
        if (!timer.time(form.btnReadFlash, QStringLiteral("Flash read successful"), read) ||
            !timer.time(form.btnWriteFlash, QStringLiteral("Flash write successful"), write))
            return 1;
        reads.push_back(read);
        writes.push_back(write);
        if (verbose) {
            for (const auto &[name, run] : {std::pair{"read", read}, std::pair{"write", write}}) {
                std::printf("%-5s %7.1f ms, floor %7.1f ms; deliveries late by", name,
                            run.measuredMs, run.floorMs);
                for (double late : run.lateness)
                    std::printf(" %.1f", late);
                std::printf(" ms; handled in");
                for (double took : run.handling)
                    std::printf(" %.1f", took);
                std::printf(" ms\n");
            }
        }
    }

    std::printf("Against the controller simulator at 1200 baud, %d rounds; port restart %.2f ms "
                "(median of 50)\n",
                rounds, restartMs);
    Report("Read Flash", reads);
    Report("Write Flash", writes);
    return 0;
}
