#include "desktop/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <memory>

namespace {
std::function<bool(const QString &)> &handlerSlot() {
    static std::function<bool(const QString &)> handler;
    return handler;
}

#ifdef Q_OS_LINUX
// xdg-open that fails does so at once (no program for the type, exit 3 or 4).
// One that is still running later is showing the document: some openers stay
// until the viewer closes, and how that ends is not about opening any more.
constexpr qint64 GiveUpWithinMs = 10000;

// Qt's own opener reports success as soon as xdg-open has started, and its
// failure reaches standard error only; so xdg-open is run here and watched,
// without ever being waited for.
void OpenWithXdgOpen(const QString &file, QObject *context, std::function<void()> notTaken) {
    // Parented to the application: it outlives the window that asked, and an
    // opener still running at exit is stopped with the program.
    auto *opener = new QProcess(QCoreApplication::instance());
    // Inherited channels: no pipe for a long-running viewer to fill, and the
    // opener's complaints still reach the terminal.
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    struct Watch {
        QElapsedTimer clock;
        QPointer<QObject> context;
        std::function<void()> notTaken;
        bool told = false;
        void fail() {
            if (told || !notTaken || context.isNull())
                return;
            told = true;
            notTaken();
        }
    };
    auto watch = std::make_shared<Watch>();
    watch->clock.start();
    watch->context = context;
    watch->notTaken = std::move(notTaken);
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, watch](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         watch->fail();
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, watch](int code, QProcess::ExitStatus status) {
                         if ((status != QProcess::NormalExit || code != 0) &&
                             watch->clock.elapsed() < GiveUpWithinMs)
                             watch->fail();
                         opener->deleteLater();
                     });
    opener->start(QStringLiteral("xdg-open"), {file});
}
#endif
} // namespace

void SetShellHandler(std::function<bool(const QString &)> handler) {
    handlerSlot() = std::move(handler);
}

void ShellOpen(const QString &fileOrUrl, QObject *context, std::function<void()> notTaken) {
    const auto notTakenNow = [&] {
        if (notTaken)
            notTaken();
    };
    if (handlerSlot()) {
        if (!handlerSlot()(fileOrUrl))
            notTakenNow();
        return;
    }
    if (fileOrUrl.contains(QLatin1String("://"))) {
        if (!QDesktopServices::openUrl(QUrl(fileOrUrl)))
            notTakenNow();
        return;
    }
    // A viewer started for a file that is not there fails later, out of our sight.
    if (!QFileInfo::exists(fileOrUrl)) {
        notTakenNow();
        return;
    }
#ifdef Q_OS_LINUX
    OpenWithXdgOpen(fileOrUrl, context, std::move(notTaken));
#else
    Q_UNUSED(context);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fileOrUrl)))
        notTakenNow();
#endif
}
