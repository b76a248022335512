// The matched peer: a plain Qt window made as the tool's is, without the tool.
// The same client size (678 x 586 below the menu bar), the same menus, the same
// three pages with the same numbers of spin boxes, lists (with as many items),
// labels, buttons and small mark widgets, and the same panel beside them (a
// picture, two group boxes, a list and buttons) and progress strip. Tahoma is
// loaded the ordinary way, from its two files, and set as the tool sets it.
// bench_startup checks that what the two windows are made of stays the same.
#include "bench/startup/ReportFirstPaint.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {
QFont tahoma(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

struct Page {
    QWidget *widget;
    int y = 12;
};

QLabel *label(QWidget *parent, const QString &text, int x, int y, bool bold = false) {
    auto *l = new QLabel(text, parent);
    l->setFont(tahoma(11, bold));
    l->setGeometry(x, y, l->sizeHint().width(), 13);
    return l;
}

void mark(QWidget *parent, int x, int y) {
    (new QWidget(parent))->setGeometry(x, y, 8, 8);
}

// A labelled field with its mark, one row down the page.
void spinRow(Page &page, const QString &text, int x = 147) {
    label(page.widget, text, 12, page.y + 4);
    auto *s = new QSpinBox(page.widget);
    s->setRange(0, 255);
    s->setGeometry(x, page.y, 148, 22);
    mark(page.widget, x + 151, page.y + 6);
    page.y += 30;
}

void listRow(Page &page, const QString &text, int items, int x = 147) {
    label(page.widget, text, 12, page.y + 4);
    auto *l = new QComboBox(page.widget);
    for (int i = 0; i < items; ++i)
        l->addItem(QString::number(i));
    l->setGeometry(x, page.y, 148, 21);
    mark(page.widget, x + 151, page.y + 6);
    page.y += 30;
}

void readWrite(QWidget *page) {
    for (const auto &[text, x] : {std::pair{"READ", 85}, std::pair{"WRITE", 235}}) {
        auto *b = new QPushButton(QLatin1String(text), page);
        b->setFont(tahoma(11, true));
        b->setGeometry(x, 502, 89, 25);
    }
}
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    FirstPaintReporter reporter(app);
    app.installEventFilter(&reporter);
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf"));

    // As in the tool: the application's font is set once the window exists, so
    // that the window, its menu bar and its client area keep the system's font
    // while the pages and the panel are given Tahoma.
    QMainWindow window;
    QApplication::setFont(tahoma(11));
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    for (const char *item :
         {"&Save", "Save &As...", "&Load", ">Recent &Profiles", "Res&tore Backup...", "",
          "&Compare...", "H&istory...", "", "&Back Up Before Writing", "&Read Back After Writing",
          "S&how Changes Before Writing", "", "E&xit"}) {
        if (!*item)
            file->addSeparator();
        else if (*item == '>')
            file->addMenu(QLatin1String(item + 1));
        else
            file->addAction(QLatin1String(item))
                ->setCheckable(item[1] == 'B' || item[1] == 'R' || item[2] == 'h');
    }
    QMenu *edit = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("&Undo"));
    edit->addAction(QStringLiteral("&Redo"));
    QMenu *help = window.menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&Help File"));
    help->addAction(QStringLiteral("&About..."));

    auto *client = new QWidget(&window);
    client->setFixedSize(678, 586);
    window.setCentralWidget(client);
    auto *pages = new QTabWidget(client);
    pages->setGeometry(0, 0, 417, 586);
    pages->tabBar()->setFont(tahoma(21));

    Page basic{new QWidget};
    listRow(basic, QStringLiteral("Low Battery Protection [V]:"), 38);
    spinRow(basic, QStringLiteral("Current Limit [A]:"));
    for (const char *title : {"Assist levels", "Current Limit [%]", "Speed Limit [%]"})
        label(basic.widget, QLatin1String(title), 12, basic.y, true);
    basic.y += 20;
    for (int level = 0; level < 10; ++level) {
        auto *s = new QSpinBox(basic.widget);
        s->setGeometry(283, basic.y, 100, 22);
        mark(basic.widget, 386, basic.y + 6);
        spinRow(basic, QStringLiteral("Assist %1:").arg(level));
    }
    listRow(basic, QStringLiteral("Speed Meter Type: "), 3);
    spinRow(basic, QStringLiteral("Speed Meter Signals: "));
    listRow(basic, QStringLiteral("Wheel Diameter [Inch]: "), 16);
    readWrite(basic.widget);

    Page pedal{new QWidget};
    listRow(pedal, QStringLiteral("Pedal Sensor Type: "), 4, 245);
    listRow(pedal, QStringLiteral("Designated Assist Level: "), 11, 245);
    listRow(pedal, QStringLiteral("Speed Limit: "), 27, 245);
    spinRow(pedal, QStringLiteral("Start Current [%]: "), 245);
    listRow(pedal, QStringLiteral("Slow-start Mode (1-8) "), 8, 245);
    spinRow(pedal, QStringLiteral("Start Degree (Signal No.): "), 245);
    listRow(pedal, QStringLiteral("Work Mode (Angular Pedal Speed): "), 72, 245);
    for (const char *text : {"Stop Delay [x10ms]: ", "Current Decay (1-8): ",
                             "Stop Decay [x10ms]: ", "Keep Current [%]"})
        spinRow(pedal, QLatin1String(text), 245);
    readWrite(pedal.widget);

    Page throttle{new QWidget};
    spinRow(throttle, QStringLiteral("Start Voltage [x100mV]: "));
    spinRow(throttle, QStringLiteral("End Voltage [x100mV]: "));
    listRow(throttle, QStringLiteral("Mode: "), 2);
    listRow(throttle, QStringLiteral("Designated Assist Level: "), 11);
    listRow(throttle, QStringLiteral("Speed Limit: "), 27);
    spinRow(throttle, QStringLiteral("Start Current [%]: "));
    readWrite(throttle.widget);

    for (QWidget *page : {basic.widget, pedal.widget, throttle.widget})
        page->setFont(tahoma(11));
    pages->addTab(basic.widget, QStringLiteral("Basic"));
    pages->addTab(pedal.widget, QStringLiteral("Pedal Assist"));
    pages->addTab(throttle.widget, QStringLiteral("Throttle Handle"));

    auto *panel = new QWidget(client);
    panel->setGeometry(417, 0, 261, 586);
    panel->setFont(tahoma(11));
    auto *picture = new QLabel(panel);
    picture->setGeometry(12, 8, 237, 203);
    picture->setPixmap(QPixmap(QStringLiteral(QUORVEL_SOURCE_DIR "/resources/images/logo.png")));
    auto *link = new QGroupBox(QStringLiteral("Communication Interface"), panel);
    link->setFont(tahoma(11, true));
    link->setGeometry(12, 220, 237, 93);
    label(link, QStringLiteral("COM Port:"), 12, 26);
    auto *port = new QComboBox(link);
    port->addItem(QStringLiteral("/dev/ttyS0"));
    port->setGeometry(81, 22, 120, 21);
    auto *rescan = new QLabel(link);
    rescan->setGeometry(208, 24, 16, 16);
    rescan->setPixmap(QPixmap(QStringLiteral(QUORVEL_SOURCE_DIR "/resources/images/rescan.png")));
    for (const auto &[text, x] : {std::pair{"Connect", 12}, std::pair{"Disconnect", 124}}) {
        auto *b = new QPushButton(QLatin1String(text), link);
        b->setGeometry(x, 58, 100, 25);
    }
    auto *info = new QGroupBox(QStringLiteral("Controller Info"), panel);
    info->setFont(tahoma(11, true));
    info->setGeometry(12, 320, 237, 201);
    int y = 24;
    for (const char *title : {"Manufacturer:", "Model:", "Hardware Ver.:", "Firmware Ver.:",
                              "Nominal Voltage:", "Max.Current:"}) {
        label(info, QLatin1String(title), 12, y);
        label(info, QString(), 107, y)->resize(110, 13);
        y += 30;
    }
    for (const auto &[text, x] : {std::pair{"Read Flash", 20}, std::pair{"Write Flash", 141}}) {
        auto *b = new QPushButton(QLatin1String(text), panel);
        b->setFont(tahoma(11, true));
        b->setGeometry(x, 538, 100, 25);
    }
    // The progress strip, and the connection's status line in the same place.
    (new QWidget(client))->setGeometry(12, 562, 393, 17);
    (new QWidget(client))->setGeometry(12, 562, 393, 17);

    window.adjustSize();
    window.show();
    return app.exec();
}
