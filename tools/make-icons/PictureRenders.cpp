/*
 * Renders an SVG drawing into a picture fitted to a box and derives the PNG path for it.
 */
#include "tools/make-icons/PictureRenders.h"

#include <QPainter>
#include <QSvgRenderer>

QString PictureRenderPath(const char *drawing) {
    QString path = QStringLiteral("windows/pictures/") + QLatin1String(drawing);
    path.chop(int(qstrlen(".svg")));
    return path + QStringLiteral(".png");
}

QImage RenderPicture(const QString &svgPath, QSize box) {
    QSvgRenderer drawing(svgPath);
    if (!drawing.isValid())
        return QImage();
    QSize size = drawing.defaultSize();
    // A drawing of 100 by 50 in a 16 by 16 box becomes 16 by 8, without padding.
    if (!box.isEmpty())
        size.scale(box, Qt::KeepAspectRatio);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter);
    painter.end();
    return picture.convertToFormat(QImage::Format_ARGB32);
}
