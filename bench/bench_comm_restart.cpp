// How long the link takes to restart the port (StopComm, then StartComm) on a
// pseudo-terminal; the tool does this after every reply of the controller.
#include "PseudoTerminal.h"
#include "serial/TComm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Takes the nearest rank without interpolating: 200 values at p 0.9 give 0.9 * 199 + 0.5 = 179.6,
// so index 179 of the sorted copy. The list must not be empty, and p runs from 0 to 1.
double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values.at(std::size_t(p * double(values.size() - 1) + 0.5));
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // An argument that is no number reads as 0 and so gives one cycle, not the default 200; at
    // least one sample is what Percentile needs.
    const int cycles = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;

    PseudoTerminal controller;
    QString error;
    if (!controller.open(&error)) {
        std::fprintf(stderr, "bench_comm_restart: %s\n", qPrintable(error));
        return 2;
    }
    TComm comm;
    comm.SetCommName(controller.slavePath());
    comm.SetBaudRate(1200);
    // Started once untimed, so that the first timed StopComm has a started port to stop.
    comm.StartComm();

    std::vector<double> restart, stop, start;
    QElapsedTimer clock;
    for (int i = 0; i < cycles; ++i) {
        clock.start();
        comm.StopComm();
        // Both readings come from one clock start, so each restart is exactly its stop plus its
        // start; storing the samples stays outside the timing.
        const qint64 stopped = clock.nsecsElapsed();
        comm.StartComm();
        const qint64 started = clock.nsecsElapsed();
        stop.push_back(double(stopped) / 1e6);
        start.push_back(double(started - stopped) / 1e6);
        restart.push_back(double(started) / 1e6);
    }
    comm.StopComm();

    std::printf("StopComm + StartComm on %s, %d cycles\n", qPrintable(controller.slavePath()),
                cycles);
    std::printf("  restart  median %.3f ms  p90 %.3f ms  max %.3f ms\n", Percentile(restart, 0.5),
                Percentile(restart, 0.9), Percentile(restart, 1.0));
    std::printf("  StopComm  median %.3f ms\n", Percentile(stop, 0.5));
    // Each median is taken on its own, so these two need not add up to the restart median.
    std::printf("  StartComm median %.3f ms\n", Percentile(start, 0.5));
    return 0;
}
