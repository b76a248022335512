#include "app/ProgramStart.h"

#include "app/ApplicationTitle.h"
#include "app/Main.h"
#include "app/TApplication.h"

#include <QScreen>

std::unique_ptr<TMainForm> StartProgram(TApplication &) {
    QApplication::setApplicationName(ApplicationTitle());

    auto MainForm = std::make_unique<TMainForm>();
    MainForm->adjustSize();
    if (const QScreen *screen = MainForm->screen())
        MainForm->move(screen->availableGeometry().center() - MainForm->rect().center());
    MainForm->show();
    return MainForm;
}
