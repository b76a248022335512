#include "platform/ThemeManager.h"

#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyleFactory>

namespace {
const QString ThemeFolder = QStringLiteral(":/themes");
const QString ThemeSuffix = QStringLiteral(".qss");

// The style sheets are drawn over Fusion, which looks the same on every desktop.
const QString BaseStyle = QStringLiteral("Fusion");
} // namespace

QStringList AvailableThemes() {
    QStringList names;
    const QStringList files =
        QDir(ThemeFolder).entryList({QLatin1Char('*') + ThemeSuffix}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        names << file.chopped(ThemeSuffix.size());
    return names;
}

bool ApplyTheme(QApplication &app, const QString &name) {
    // Only the exact name of a carried theme counts; the name is never used as a path.
    QFile sheet;
    if (AvailableThemes().contains(name))
        sheet.setFileName(ThemeFolder + QLatin1Char('/') + name + ThemeSuffix);
    if (sheet.fileName().isEmpty() || !sheet.open(QIODevice::ReadOnly)) {
        MessageRequest request;
        request.caption = QApplication::applicationDisplayName();
        request.text = QStringLiteral("Style '%1' not found").arg(name);
        request.icon = MsgIcon::Error;
        request.buttons = MsgButtons::Close;
        request.defaultButton = MsgResult::Close;
        ShowMessage(request);
        return false;
    }
    if (QStyle *style = QStyleFactory::create(BaseStyle))
        app.setStyle(style);
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}
