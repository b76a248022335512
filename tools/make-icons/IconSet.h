#pragma once
// The program icon: which drawing each size is rendered from, the rendering
// itself and the Windows icon file that holds all sizes.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

struct IconSize {
    int pixels;
    const char *source; // drawing under resources/images
};

// The small sizes have a drawing of their own, laid on the pixel grid.
inline const QList<IconSize> &ProgramIconSizes() {
    static const QList<IconSize> sizes = {
        {16, "icon-small.svg"}, {20, "icon-small.svg"}, {24, "icon-small.svg"}, {32, "icon.svg"},
        {40, "icon.svg"},       {48, "icon.svg"},       {64, "icon.svg"},       {256, "icon.svg"},
    };
    return sizes;
}

// File name of the render of one size, under resources/icons and ":/icons/".
QString ProgramIconFileName(int pixels);

// The drawing at svgPath rendered to a square picture, transparent around it.
// A null image when the drawing cannot be read.
QImage RenderIcon(const QString &svgPath, int pixels);

// A Windows icon file holding the pictures in the given order: 256 pixels as
// PNG, smaller sizes as 32-bit bitmaps with their transparency mask.
QByteArray IcoFile(const QList<QImage> &pictures);
