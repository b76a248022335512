#include "app/UiFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace {
struct Tahoma {
    QString family;
    bool fromWine = false;
};

const Tahoma &tahoma() {
    static const Tahoma face = [] {
        Tahoma found;
        for (const char *path :
             {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
            if (!QFile::exists(QString::fromLatin1(path)))
                continue;
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (found.family.isEmpty() && !families.isEmpty()) {
                found.family = families.front();
                found.fromWine = true;
            }
        }
        // Where the files are not there, a Tahoma of the system (Windows) may be.
        if (found.family.isEmpty())
            found.family = QStringLiteral("Tahoma");
        return found;
    }();
    return face;
}
} // namespace

QFont UiFont(int pixelHeight, bool bold) {
    QFont font;
    font.setFamily(tahoma().family);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    // The bold face of fonts-wine holds its true glyphs only as bitmaps (9 to 16
    // pixels); its outlines are those of the regular face, spaced as bold. Drawn
    // smoothed, Qt takes the outlines: thin letters with gaps ("/ dev/ pts/ 0").
    // Unsmoothed, it takes the bitmaps, which are bold and fit their spacing.
    // Set either way, so that a control does not take it over from its parent.
    font.setStyleStrategy(bold && tahoma().fromWine ? QFont::NoAntialias : QFont::PreferDefault);
    return font;
}
