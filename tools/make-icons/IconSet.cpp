/*
 * Renders SVG drawings into pictures and packs pictures into a Windows icon file. RenderIcon is
 * the square case of RenderPicture, and IcoFile takes finished pictures, encoding each as PNG or
 * bitmap by its width before it writes the directory that points to them. The functions share no
 * state; the byte helpers append to the array they are given.
 */
#include "tools/make-icons/IconSet.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

namespace {
// Icon files are little-endian, whatever the byte order of the machine running this.
void put16(QByteArray &out, quint16 v) {
    const quint16 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

void put32(QByteArray &out, quint32 v) {
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

QByteArray pngData(const QImage &picture) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return data;
}

// A bitmap as icons hold it: header with twice the height (colour rows and mask
// rows), colour rows bottom-up in BGRA, then the 1-bit mask, set where the
// picture is fully transparent, each row padded to four bytes.
QByteArray bitmapData(const QImage &picture) {
    // Colours must not be premultiplied by alpha here, and the rows are read below as 32-bit QRgb
    // values.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    // One bit per pixel, rounded up to whole 32-bit words: 20 pixels take 4 bytes, 40 take 8.
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(h * 2));
    put16(out, 1);  // planes
    put16(out, 32); // bits per pixel
    put32(out, 0);  // no compression
    // Colour and mask bytes together: 16 by 16 gives 1024 + 64 = 1088.
    put32(out, quint32(w * h * 4 + maskStride * h));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qRed(row[x])));
            out.append(char(qAlpha(row[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        QByteArray mask(maskStride, '\0');
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        out.append(mask);
    }
    return out;
}
} // namespace

QString ProgramIconFileName(int pixels) {
    return QStringLiteral("program-%1.png").arg(pixels);
}

QString PictureRenderPath(const PictureRender &render, int scale) {
    QString path = QLatin1String(render.drawing);
    path.chop(int(qstrlen(".svg")));
    return path + (scale == 1 ? QStringLiteral(".png") : QStringLiteral("@%1x.png").arg(scale));
}

QImage RenderIcon(const QString &svgPath, int pixels) {
    return RenderPicture(svgPath, QSize(pixels, pixels));
}

// The drawing is stretched to fill the size, so its proportions survive only if the size shares
// them.
QImage RenderPicture(const QString &svgPath, const QSize &size) {
    QSvgRenderer drawing(svgPath);
    if (!drawing.isValid())
        return QImage();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return picture.convertToFormat(QImage::Format_ARGB32);
}

QByteArray IcoFile(const QList<QImage> &pictures) {
    QList<QByteArray> images;
    // Encoded first, because the directory needs each image's length and offset.
    for (const QImage &picture : pictures)
        images << (picture.width() >= 256 ? pngData(picture) : bitmapData(picture));

    QByteArray out;
    put16(out, 0); // reserved
    put16(out, 1); // icon
    put16(out, quint16(pictures.size()));
    // The first image follows the 6-byte header and 16 bytes per entry: with eight pictures, at
    // 134.
    quint32 offset = 6 + 16 * quint32(pictures.size());
    for (int i = 0; i < pictures.size(); ++i) {
        const QImage &picture = pictures[i];
        out.append(char(picture.width() >= 256 ? 0 : picture.width())); // 0 stands for 256
        out.append(char(picture.height() >= 256 ? 0 : picture.height()));
        out.append(char(0)); // no palette
        out.append(char(0));
        put16(out, 1);  // planes
        put16(out, 32); // bits per pixel
        put32(out, quint32(images[i].size()));
        put32(out, offset);
        offset += quint32(images[i].size());
    }
    // Must keep the directory's order with nothing in between, or the offsets point wrongly.
    for (const QByteArray &image : images)
        out.append(image);
    return out;
}
