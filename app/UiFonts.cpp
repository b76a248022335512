#include "app/UiFonts.h"

#include "app/BoldFace.h"

#include <QFontDatabase>
#include <QStandardPaths>

namespace {
const QString RegularFile = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
const QString BoldFile = QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf");

QString tahomaFamily() {
    static const QString family = [] {
        const int regular = QFontDatabase::addApplicationFont(RegularFile);
        const QStringList families = QFontDatabase::applicationFontFamilies(regular);
        // Where the files are not there, a Tahoma of the system (Windows) may be.
        if (families.isEmpty())
            return QStringLiteral("Tahoma");
        // The bold file's outlines are the regular ones; see BoldFace.h. The
        // face is made at the first start and kept in the user's cache.
        const QByteArray bold = CachedBoldFace(
            BoldFile, RegularFile, QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        if (bold.isEmpty())
            QFontDatabase::addApplicationFont(BoldFile);
        else
            QFontDatabase::addApplicationFontFromData(bold);
        return families.front();
    }();
    return family;
}
} // namespace

QFont UiFont(int pixelHeight, bool bold) {
    QFont font;
    font.setFamily(tahomaFamily());
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}
