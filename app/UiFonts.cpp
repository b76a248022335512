#include "app/UiFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace {
QString tahomaFamily() {
    static const QString family = [] {
        QString found;
        for (const char *path :
             {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
            if (!QFile::exists(QString::fromLatin1(path)))
                continue;
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (found.isEmpty() && !families.isEmpty())
                found = families.front();
        }
        // Where the files are not there, a Tahoma of the system (Windows) may be.
        return found.isEmpty() ? QStringLiteral("Tahoma") : found;
    }();
    return family;
}
} // namespace

QFont UiFont(int pixelHeight, bool bold) {
    QFont font;
    const QString family = tahomaFamily();
    if (!family.isEmpty())
        font.setFamily(family);
    else
        font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}
