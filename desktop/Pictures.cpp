/*
 * Loads the 2x render on dense screens, or the plain one when that cannot be read.
 */
#include "desktop/Pictures.h"

#include <QImageReader>

QPixmap RenderedPicture(const QString &path, qreal devicePixelRatio) {
    if (devicePixelRatio > 1.0) {
        QString twice = path;
        twice.insert(path.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
        QImageReader reader(twice);
        QImage image = reader.read();
        if (!image.isNull()) {
            // The file's density, not the screen's: 48 pixels lay out as 24 even at ratio 1.5.
            image.setDevicePixelRatio(2.0);
            return QPixmap::fromImage(std::move(image));
        }
    }
    return QPixmap::fromImage(QImageReader(path).read());
}
