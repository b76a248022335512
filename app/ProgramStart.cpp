#include "app/ProgramStart.h"

#include "app/GeneralErrorBox.h"
#include "app/Main.h"
#include "app/ProgramIcon.h"
#include "app/TApplication.h"
#include "system/ApplicationTitle.h"

#include "desktop/ThemeManager.h"

#include <QScreen>
#include <QTimer>

std::unique_ptr<TMainForm> StartProgram(TApplication &app) {
    ApplyTheme(app, QStringLiteral("Emerald Light Slate"));
    QApplication::setApplicationName(ApplicationTitle());
    QGuiApplication::setDesktopFileName(QStringLiteral("tamsel-quorvel-config-tool"));

    auto MainForm = std::make_unique<TMainForm>();
    MainForm->adjustSize();
    if (const QScreen *screen = MainForm->screen())
        MainForm->move(screen->availableGeometry().center() - MainForm->rect().center());
    SetProgramIconAfterFirstPaint(*MainForm);
    MainForm->show();
    return MainForm;
}

void LoadProfileAtStart(TMainForm &form, const QString &path) {
    if (path.isEmpty())
        return;
    QTimer::singleShot(0, &form, [&form, path] { form.openProfile(path); });
}

void TellInterruptedWritesAtStart(TMainForm &form) {
    QTimer::singleShot(0, &form, [&form] { Guarded([&] { form.tellInterruptedWrites(); }); });
}
