// How long Read Flash and Write Flash take through the real window and serial
// link against the controller simulator at the pace of a 1200 baud line, from
// the click until the final message box has painted itself, beside the physical
// floor of the same exchange:
//   - every byte on the line, request and reply, at 10 bits at 1200 baud
//     (8.333 ms each),
//   - the fixed 50 ms wait before each read or write request,
//   - the 100 ms of silence that ends each reply.
// The simulator sends a reply's first byte at once, where a line would take a
// byte time for it: it can beat that floor by one byte time per exchange. The
// ratio is therefore also given against the simulator's own floor.
// The tool's own restart of the port after each reply is its cost, not the
// line's: it is measured and shown apart, outside the floor. So is the time the
// final box takes from the last reply to its first paint.
// Each operation has a bound: a chain that stalls costs its sample (the link
// is reconnected), not the run.
// Usage: bench_flash [rounds] (default 5); add --verbose for each delivery's
// lateness against the floor and the time the window took to handle it.
#include "app/Main.h"
#include "link/ControllerLink.h"
#include "serial/CommonFunctions.h"
#include "serial/TComm.h"
#include "support/ControllerSim.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double ByteTimeMs = 10.0 * 1000.0 / 1200.0;
constexpr double RequestWaitMs = 50.0;
constexpr double SilenceMs = 100.0;
constexpr int ConnectBoundMs = 60000;
// A chain takes about a second; one that has not ended by then has stalled.
constexpr int OperationBoundMs = 5000;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

struct Run {
    double measuredMs = 0;
    double floorMs = 0; // the sum of the three parts below
    double lineMs = 0, waitsMs = 0, silenceMs = 0;
    double simulatorFloorMs = 0; // one byte time less per exchange
    double boxMs = 0;            // from the last reply's arrival to the final box painted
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

// Sees the real message boxes paint themselves for the first time, notes
// their text and the time, and closes them.
class BoxWatcher : public QObject {
public:
    std::function<void(const QString &text)> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Paint && !box->property("benchSeen").toBool()) {
            box->setProperty("benchSeen", true);
            if (painted)
                painted(box->text());
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
        }
        return QObject::eventFilter(watched, event);
    }
};

// Times the chain that the button starts, until its final message box has
// painted itself.
class FlashTimer {
public:
    FlashTimer(TMainForm &form, ControllerSim &sim) : form_(form), sim_(sim) {
        clock_.start();
        bound_.setSingleShot(true);
        bound_.setInterval(OperationBoundMs);
        QObject::connect(&bound_, &QTimer::timeout, &waiting_, &QEventLoop::quit);
        qApp->installEventFilter(&boxes_);
        boxes_.painted = [this](const QString &text) {
            shown_.append({text, ms()});
            waiting_.quit();
        };
        form_.CommPort->installEventFilter(&arrivals_);
        arrivals_.seen = [this] { deliveries_.append(ms()); };
        // Connected after the window's own handler, so this runs when it is done.
        QObject::connect(form_.CommPort, &TComm::OnReceiveData, form_.CommPort,
                         [this](QObject *, const char *, quint16) { handled_.append(ms()); });
    }
    ~FlashTimer() { qApp->removeEventFilter(&boxes_); }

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
        // A box's own event loop may still be running: let it close.
        QCoreApplication::processEvents();
        // The box's first paragraph; a write's names its backup below it.
        if (shown_.isEmpty() ||
            shown_.first().first.section(QStringLiteral("\n\n"), 0, 0) != finalMessage) {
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
            OperationBoundMs);
        if (replies.size() != requests.size()) {
            std::fprintf(stderr, "bench_flash: %d requests, %d replies\n", int(requests.size()),
                         int(replies.size()));
            return false;
        }
        run.exchanges = int(requests.size());
        run.wireBytes = 0;
        run.lineMs = run.waitsMs = run.silenceMs = 0;
        run.lateness.clear();
        run.handling.clear();
        for (int i = 0; i < run.exchanges; ++i) {
            const int bytes = int(requests[i].size() + replies[i].size());
            run.wireBytes += bytes;
            run.waitsMs += RequestWaitMs;
            run.lineMs += bytes * ByteTimeMs;
            run.silenceMs += SilenceMs;
            // The earliest this reply could be handed over.
            const double due = run.waitsMs + run.lineMs + run.silenceMs;
            if (i < deliveries_.size())
                run.lateness << deliveries_[i] - start - due;
            if (i < deliveries_.size() && i < handled_.size())
                run.handling << handled_[i] - deliveries_[i];
        }
        run.floorMs = run.waitsMs + run.lineMs + run.silenceMs;
        run.simulatorFloorMs = run.floorMs - run.exchanges * ByteTimeMs;
        // The window shows the box while it handles the last reply.
        run.boxMs = deliveries_.isEmpty() ? 0 : shown_.first().second - deliveries_.last();
        return true;
    }

private:
    double ms() const { return double(clock_.nsecsElapsed()) / 1e6; }

    TMainForm &form_;
    ControllerSim &sim_;
    QElapsedTimer clock_;
    QEventLoop waiting_;
    QTimer bound_;
    ArrivalFilter arrivals_;
    BoxWatcher boxes_;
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

void Report(const char *name, const std::vector<Run> &runs, int failed, double restartMs) {
    std::printf("%s: %d samples, %d stalled\n", name, int(runs.size()), failed);
    if (runs.empty())
        return;
    std::vector<double> measured, ratios, simulatorRatios, boxes;
    for (const Run &r : runs) {
        measured.push_back(r.measuredMs);
        ratios.push_back(r.measuredMs / r.floorMs);
        simulatorRatios.push_back(r.measuredMs / r.simulatorFloorMs);
        boxes.push_back(r.boxMs);
    }
    const Run &r = runs.front();
    std::printf("  floor     %7.1f ms = %d bytes on the line %.1f + waits %.1f + silence %.1f "
                "(%d exchanges)\n",
                r.floorMs, r.wireBytes, r.lineMs, r.waitsMs, r.silenceMs, r.exchanges);
    std::printf("  measured  %7.1f ms median, %.1f to %.1f (click to final box painted)\n",
                Median(measured), *std::min_element(measured.begin(), measured.end()),
                *std::max_element(measured.begin(), measured.end()));
    std::printf("  of which  port restarts %.1f ms (%d x %.2f), final box %.1f ms median "
                "(last reply's arrival to box painted)\n",
                r.exchanges * restartMs, r.exchanges, restartMs, Median(boxes));
    std::printf("  ratio     %7.3f median, %.3f at most; against the simulator's floor (%.1f ms) "
                "%.3f median\n",
                Median(ratios), *std::max_element(ratios.begin(), ratios.end()), r.simulatorFloorMs,
                Median(simulatorRatios));
}

// After a stalled chain: a fresh connection for the next sample.
bool Reconnect(TMainForm &form) {
    form.btnPortDisconnect->click();
    form.btnPortConnect->click();
    return QTest::qWaitFor([&] { return form.btnReadFlash->isEnabled(); }, ConnectBoundMs);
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

    ControllerSim sim; // at line pace
    if (!sim.start()) {
        std::fprintf(stderr, "bench_flash: %s\n", qPrintable(sim.errorString()));
        return 2;
    }
    SetCommandLinePorts({sim.portPath()});
    TMainForm form;
    // Writes as a technician gets them at first: backed up (into a folder of
    // the run's own) and read back.
    const QTemporaryDir backups;
    form.backupFolder = backups.path();
    form.Link->backupBeforeWriting = form.Link->readBackAfterWriting = true;
    form.show();
    form.btnPortConnect->click();
    if (!QTest::qWaitFor([&] { return form.btnReadFlash->isEnabled(); }, ConnectBoundMs)) {
        std::fprintf(stderr, "bench_flash: the controller did not identify itself\n");
        return 2;
    }
    const double restartMs = RestartCostMs(*form.CommPort);

    FlashTimer timer(form, sim);
    std::vector<Run> reads, writes;
    int readsFailed = 0, writesFailed = 0;
    for (int i = 0; i < rounds; ++i) {
        Run read, write;
        // The write sends back what the read brought, which the controller takes.
        const bool readDone =
            timer.time(form.btnReadFlash, QStringLiteral("Flash read successful"), read);
        if (readDone)
            reads.push_back(read);
        else
            ++readsFailed;
        const bool writeDone =
            (readDone || Reconnect(form)) &&
            timer.time(form.btnWriteFlash, QStringLiteral("Flash write successful"), write);
        if (writeDone)
            writes.push_back(write);
        else
            ++writesFailed;
        if (!writeDone && !Reconnect(form)) {
            std::fprintf(stderr, "bench_flash: the controller did not identify itself again\n");
            return 2;
        }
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
    Report("Read Flash", reads, readsFailed, restartMs);
    Report("Write Flash", writes, writesFailed, restartMs);
    return reads.empty() || writes.empty() ? 1 : 0;
}
