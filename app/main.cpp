// Tamsel_QuorvelConfigTool: the program's entry.
#include "app/Main.h"
#include "app/ApplicationTitle.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle());

    TMainForm MainForm;
    MainForm.adjustSize();
    if (const QScreen *screen = MainForm.screen())
        MainForm.move(screen->availableGeometry().center() - MainForm.rect().center());
    MainForm.show();
    return app.exec();
}
