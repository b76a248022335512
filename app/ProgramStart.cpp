#include "app/ProgramStart.h"

#include "app/GeneralErrorBox.h"
#include "app/Main.h"
#include "app/ProgramIcon.h"
#include "app/TApplication.h"
#include "system/ApplicationTitle.h"

#include "desktop/ThemeManager.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <functional>

std::unique_ptr<TMainForm> StartProgram(TApplication &app) {
    ApplyTheme(app, QStringLiteral("Emerald Light Slate"));
    QApplication::setApplicationName(ApplicationTitle());
    QGuiApplication::setDesktopFileName(QStringLiteral("tamsel-quorvel-config-tool"));

    auto MainForm = std::make_unique<TMainForm>();
    // Centring uses the window's size, so the size must be settled first.
    MainForm->adjustSize();
    if (const QScreen *screen = MainForm->screen())
        MainForm->move(screen->availableGeometry().center() - MainForm->rect().center());
    // Installed before show, so that the first paint cannot be missed.
    SetProgramIconAfterFirstPaint(*MainForm);
    MainForm->show();
    return MainForm;
}

void LoadProfileAtStart(TMainForm &form, const QString &path) {
    if (path.isEmpty())
        return;
    // With the form as context, the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, &form, [&form, path] { form.openProfile(path); });
}

namespace {
// Runs its step once the window has painted itself for the first time.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget &window, std::function<void()> step)
        : QObject(&window), step_(std::move(step)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            QTimer::singleShot(0, parent(), std::move(step_));
            deleteLater();
            parent()->removeEventFilter(this);
        }
        return false;
    }

private:
    std::function<void()> step_;
};
} // namespace

void TellInterruptedWritesAtStart(TMainForm &form) {
    auto tell = [&form] { Guarded([&] { form.tellInterruptedWrites(); }); };
    // A long record takes a while to read: the window is painted first. One
    // on the screen already has painted, or is about to.
    if (const QWindow *window = form.windowHandle(); window && window->isExposed())
        QTimer::singleShot(0, &form, tell);
    else
        form.installEventFilter(new AfterFirstPaint(form, tell));
}
