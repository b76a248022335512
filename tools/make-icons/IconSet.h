#pragma once
// The program icon: which drawing each size is rendered from, the rendering
// itself and the Windows icon file that holds all sizes. Also the other
// pictures the window shows, rendered ahead so that no drawing is parsed at
// start or when a message box opens.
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

// A picture of the window rendered from its drawing, at 1x and 2x
// ("name.png" and "name@2x.png", which Qt picks by the screen's pixel ratio).
struct PictureRender {
    const char *source; // drawing under resources/images
    const char *target; // render under resources/images, without ".png"
    int width, height;  // at 1x
};

inline const QList<PictureRender> &PictureRenders() {
    static const QList<PictureRender> renders = {
        {"logo.svg", "logo", 237, 203},
        {"rescan.svg", "rescan", 16, 16},
        {"messages/information.svg", "messages/information", 32, 32},
        {"messages/warning.svg", "messages/warning", 32, 32},
        {"messages/error.svg", "messages/error", 32, 32},
        {"messages/question.svg", "messages/question", 32, 32},
    };
    return renders;
}

// The drawing at svgPath rendered to the given size, transparent around it.
QImage RenderPicture(const QString &svgPath, const QSize &size);

// File name of the render of one size, under resources/icons and ":/icons/".
QString ProgramIconFileName(int pixels);

// The drawing at svgPath rendered to a square picture, transparent around it.
// A null image when the drawing cannot be read.
QImage RenderIcon(const QString &svgPath, int pixels);

// A Windows icon file holding the pictures in the given order: 256 pixels as
// PNG, smaller sizes as 32-bit bitmaps with their transparency mask.
QByteArray IcoFile(const QList<QImage> &pictures);
