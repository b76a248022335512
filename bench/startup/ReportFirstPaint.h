#pragma once
// Prints the peak memory once a window has painted itself for the first time
// (the paint done and flushed to the screen), then quits. Watches the whole
// application from before the window is made, so that a paint during show()
// is seen too.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <sys/resource.h>

class FirstPaintReporter : public QObject {
public:
    explicit FirstPaintReporter(QApplication &app) : app_(app) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            seen_ = true;
            // Runs after this paint and its flush have finished.
            QTimer::singleShot(0, &app_, [this] {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                std::printf("painted peak_kib=%ld\n", usage.ru_maxrss);
                std::fflush(stdout);
                app_.quit();
            });
        }
        return false;
    }

private:
    QApplication &app_;
    bool seen_ = false;
};
