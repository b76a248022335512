#include "desktop/ThemeManager.h"

#include "desktop/EmeraldLightSlateStyle.h"
#include "desktop/MessageBoxes.h"

#include <QApplication>
#include <QToolTip>

namespace {
struct CarriedTheme {
    const char *name;
    QStyle *(*create)();
    QStringList (*pictures)();
};

const CarriedTheme Themes[] = {
    {"Emerald Light Slate", [] { return static_cast<QStyle *>(new EmeraldLightSlateStyle); },
     &EmeraldLightSlateStyle::pictures},
};

const CarriedTheme *find(const QString &name) {
    // Only the exact name of a carried theme counts.
    for (const CarriedTheme &theme : Themes)
        if (name == QLatin1String(theme.name))
            return &theme;
    return nullptr;
}
} // namespace

QStringList AvailableThemes() {
    QStringList names;
    for (const CarriedTheme &theme : Themes)
        names << QString::fromLatin1(theme.name);
    return names;
}

QStringList ThemePictures(const QString &name) {
    const CarriedTheme *theme = find(name);
    return theme ? theme->pictures() : QStringList();
}

bool ApplyTheme(QApplication &app, const QString &name) {
    const CarriedTheme *theme = find(name);
    if (!theme) {
        MessageRequest request;
        request.caption = QApplication::applicationDisplayName();
        request.text = QStringLiteral("Style '%1' not found").arg(name);
        request.icon = MsgIcon::Error;
        request.buttons = MsgButtons::Close;
        request.defaultButton = MsgResult::Close;
        ShowMessage(request);
        return false;
    }
    // A palette on a style, no style sheet: widgets are polished at the cost of
    // the base style, and message boxes open as fast as without a theme.
    QStyle *style = theme->create();
    app.setStyle(style);
    const QPalette palette = style->standardPalette();
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
    return true;
}
