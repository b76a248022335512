#pragma once
// Prints the peak memory once a window has painted itself for the first time
// (the paint done and flushed to the screen), then what the window is made of,
// and ends the process there: what would run after (the steps queued behind
// the paint, the teardown) is no part of the start, yet would be counted in
// its instructions. Watches the whole application from before the window is
// made, so that a paint during show() is seen too.
//
// What the window is made of, one line: the client area's size, each menu with
// its number of items, and for the client area outside the pages and for each
// page, the spin boxes, lists, labels, buttons, group boxes and other widgets
// in it. bench_startup compares the tool's line with its peer's.
//
// With QUORVEL_BENCH_POINTER_AWAY set (bench_startup sets it on its private X
// server only), the pointer is put in the screen's far corner first: where it
// rests over a text field, the window loads that field's cursor at its show,
// a cost that depends on where each window's fields happen to lie.
//
// With QUORVEL_BENCH_SMAPS naming a file, the process's memory map at that
// moment (/proc/self/smaps, where there is one) is written there too: what
// the peak is made of, mapping by mapping.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace census {
struct Counts {
    int spin = 0, list = 0, label = 0, button = 0, group = 0, other = 0;
    QByteArray text() const {
        return QByteArray::number(spin) + "s/" + QByteArray::number(list) + "l/" +
               QByteArray::number(label) + "t/" + QByteArray::number(button) + "b/" +
               QByteArray::number(group) + "g/" + QByteArray::number(other) + "w";
    }
};

// Counts the widgets below parent; a field's own parts (a spin box's line edit,
// a list's drop-down) are not counted, nor the pages of a tab widget.
inline void count(const QWidget *parent, Counts &counts) {
    for (const QObject *child : parent->children()) {
        const auto *w = qobject_cast<const QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        if (qobject_cast<const QTabWidget *>(w))
            continue; // counted page by page
        if (qobject_cast<const QAbstractSpinBox *>(w)) {
            ++counts.spin;
        } else if (qobject_cast<const QComboBox *>(w)) {
            ++counts.list;
        } else if (qobject_cast<const QLabel *>(w)) {
            ++counts.label;
        } else if (qobject_cast<const QAbstractButton *>(w)) {
            ++counts.button;
        } else {
            if (qobject_cast<const QGroupBox *>(w))
                ++counts.group;
            else
                ++counts.other;
            count(w, counts);
        }
    }
}

inline QByteArray of(const QWidget *window) {
    const auto *main = qobject_cast<const QMainWindow *>(window);
    const QWidget *client = main && main->centralWidget() ? main->centralWidget() : window;
    QByteArray line = "client=" + QByteArray::number(client->width()) + "x" +
                      QByteArray::number(client->height()) + " menus=";
    if (main && main->menuWidget())
        for (const QMenu *menu :
             main->menuWidget()->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
            int items = 0;
            for (const QAction *action : menu->actions())
                items += action->isSeparator() ? 0 : 1;
            line += QByteArray::number(items) + ",";
        }
    Counts outside;
    count(client, outside);
    line += " outside=" + outside.text();
    for (const QTabWidget *tabs : client->findChildren<QTabWidget *>()) {
        line += " pages=" + QByteArray::number(tabs->count());
        for (int i = 0; i < tabs->count(); ++i) {
            Counts page;
            count(tabs->widget(i), page);
            line += " " + page.text();
        }
    }
    return line;
}
} // namespace census

class FirstPaintReporter : public QObject {
public:
    explicit FirstPaintReporter(QApplication &app) : app_(app) {
        if (qEnvironmentVariableIsSet("QUORVEL_BENCH_POINTER_AWAY"))
            QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            seen_ = true;
            auto *window = static_cast<QWidget *>(watched);
            // Runs after this paint and its flush have finished.
            QTimer::singleShot(0, &app_, [this, window] {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                std::printf("painted peak_kib=%ld\n", usage.ru_maxrss);
                std::printf("census %s\n", census::of(window).constData());
                dumpMaps();
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    static void dumpMaps() {
        const QString path = qEnvironmentVariable("QUORVEL_BENCH_SMAPS");
        if (path.isEmpty())
            return;
        QFile maps(QStringLiteral("/proc/self/smaps")), out(path);
        if (maps.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(maps.readAll());
    }

    QApplication &app_;
    bool seen_ = false;
};
