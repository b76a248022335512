#include "desktop/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<void(const QString &)> &handlerSlot() {
    static std::function<void(const QString &)> handler;
    return handler;
}
} // namespace

void SetShellHandler(std::function<void(const QString &)> handler) {
    handlerSlot() = std::move(handler);
}

void ShellOpen(const QString &fileOrUrl) {
    if (handlerSlot()) {
        handlerSlot()(fileOrUrl);
        return;
    }
    const QUrl url =
        fileOrUrl.contains(QLatin1String("://")) ? QUrl(fileOrUrl) : QUrl::fromLocalFile(fileOrUrl);
    QDesktopServices::openUrl(url);
}
