#include "desktop/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
std::function<bool(const QString &)> &handlerSlot() {
    static std::function<bool(const QString &)> handler;
    return handler;
}
} // namespace

void SetShellHandler(std::function<bool(const QString &)> handler) {
    handlerSlot() = std::move(handler);
}

bool ShellOpen(const QString &fileOrUrl) {
    if (handlerSlot())
        return handlerSlot()(fileOrUrl);
    if (fileOrUrl.contains(QLatin1String("://")))
        return QDesktopServices::openUrl(QUrl(fileOrUrl));
    // A viewer started for a file that is not there fails later, out of our sight.
    if (!QFileInfo(fileOrUrl).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileOrUrl));
}
