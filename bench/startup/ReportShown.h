#pragma once
// Prints the peak memory once the window's show has been processed, then quits.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <sys/resource.h>

inline int ReportWhenShown(QApplication &app, QWidget &window) {
    QTimer::singleShot(0, &app, [&] {
        if (!window.isVisible())
            return app.exit(1);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("shown peak_kib=%ld\n", usage.ru_maxrss);
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
