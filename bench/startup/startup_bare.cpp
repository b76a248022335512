// The yardstick: a bare Qt Widgets window with one button.
#include "bench/startup/ReportShown.h"

#include <QApplication>
#include <QPushButton>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QPushButton button(QStringLiteral("OK"));
    button.show();
    return ReportWhenShown(app, button);
}
