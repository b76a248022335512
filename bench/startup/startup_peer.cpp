// The matched peer: a plain Qt window of the tool's client size (678 x 586 below
// the menu bar) with a File and a Help menu and one button.
#include "bench/startup/ReportFirstPaint.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    FirstPaintReporter reporter(app);
    app.installEventFilter(&reporter);
    QMainWindow window;
    auto *client = new QWidget(&window);
    client->setFixedSize(678, 586);
    window.setCentralWidget(client);
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"));
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&Help File"));
    auto *button = new QPushButton(QStringLiteral("Connect"), client);
    button->setGeometry(12, 58, 100, 25);
    window.show();
    return app.exec();
}
