#pragma once
// The program icon: which drawing each size is rendered from, the rendering
// itself and the Windows icon file that holds all sizes. Also the other
// pictures the window and its theme show, rendered ahead so that no drawing is
// parsed at start or when a message box opens, and so that the Windows build,
// which has no SVG support, shows the same pictures.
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

// A picture of the window rendered from its drawing, at 1x and 2x beside it
// ("name.png" and "name@2x.png", which Qt picks by the screen's pixel ratio).
// The window and the theme show only these renders, so neither build draws SVG.
struct PictureRender {
    const char *drawing; // under resources, an .svg file
    int width, height;   // at 1x
};

inline const QList<PictureRender> &PictureRenders() {
    static const QList<PictureRender> renders = {
        {"images/logo.svg", 237, 203},
        {"images/rescan.svg", 16, 16},
        {"images/messages/information.svg", 32, 32},
        {"images/messages/warning.svg", 32, 32},
        {"images/messages/error.svg", 32, 32},
        {"images/messages/question.svg", 32, 32},
        {"themes/emerald-light-slate/list-arrow.svg", 8, 4},
        {"themes/emerald-light-slate/list-arrow-disabled.svg", 8, 4},
        {"themes/emerald-light-slate/step-up.svg", 6, 3},
        {"themes/emerald-light-slate/step-up-disabled.svg", 6, 3},
        {"themes/emerald-light-slate/step-down.svg", 6, 3},
        {"themes/emerald-light-slate/step-down-disabled.svg", 6, 3},
    };
    return renders;
}

// Where the render of a drawing at a scale (1 or 2) is committed, under
// resources and under ":/": the drawing's path with ".png" or "@2x.png".
QString PictureRenderPath(const PictureRender &render, int scale);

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
