#include "app/ProgramStart.h"

#include "app/ApplicationTitle.h"
#include "app/Main.h"
#include "app/TApplication.h"

#include "platform/ThemeManager.h"

#include <QIcon>
#include <QScreen>

std::unique_ptr<TMainForm> StartProgram(TApplication &app) {
    ApplyTheme(app, QStringLiteral("Emerald Light Slate"));
    QApplication::setApplicationName(ApplicationTitle());
    QIcon icon;
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256})
        icon.addFile(QStringLiteral(":/icons/program-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("tamsel-quorvel-config-tool"));

    auto MainForm = std::make_unique<TMainForm>();
    MainForm->adjustSize();
    if (const QScreen *screen = MainForm->screen())
        MainForm->move(screen->availableGeometry().center() - MainForm->rect().center());
    MainForm->show();
    return MainForm;
}
