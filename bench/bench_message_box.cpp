// What a message box costs, from the call of ShowMessage until the box has
// painted itself, with the theme applied and the window shown as at start.
// Usage: bench_message_box [boxes] (default 30); under the X server of DISPLAY
// when there is one.
#include "app/Main.h"
#include "desktop/MessageBoxes.h"
#include "desktop/ThemeManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
// Notes when a box first paints, and closes it.
class BoxPainted : public QObject {
public:
    QElapsedTimer *clock = nullptr;
    double paintedMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Paint && paintedMs < 0) {
            paintedMs = double(clock->nsecsElapsed()) / 1e6;
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
        }
        return false;
    }
};
} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int boxes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    ApplyTheme(app, QStringLiteral("Emerald Light Slate"));
    TMainForm form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    BoxPainted watch;
    QElapsedTimer clock;
    watch.clock = &clock;
    app.installEventFilter(&watch);
    std::vector<double> costs;
    for (int i = 0; i < boxes; ++i) {
        watch.paintedMs = -1;
        clock.start();
        ShowMessage({&form, QStringLiteral("Information"), QStringLiteral("Flash read successful"),
                     MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok});
        if (watch.paintedMs < 0)
            return 1;
        costs.push_back(watch.paintedMs);
        QApplication::processEvents();
    }
    // The first box of a process also loads what every later one finds ready.
    const double first = costs.front();
    std::sort(costs.begin(), costs.end());
    std::printf("message box, call to first paint (%s): first %.1f ms, then %.1f ms median "
                "(%.1f to %.1f, of %d)\n",
                qPrintable(QGuiApplication::platformName()), first, costs[costs.size() / 2],
                costs.front(), costs.back(), boxes);
    return 0;
}
