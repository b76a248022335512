#pragma once
// The window's pictures as PNG, for the Windows build, which cannot draw SVG:
// each drawing rendered at the size the window shows it, as the SVG icon
// engine renders it on Linux.
#include <QImage>
#include <QList>
#include <QSize>

struct PictureRender {
    const char *drawing; // under resources, an .svg file
    QSize box;           // shown within this size; empty: the drawing's own size
};

inline const QList<PictureRender> &PictureRenders() {
    static const QList<PictureRender> renders = {
        {"images/logo.svg", {237, 203}},
        {"images/rescan.svg", {16, 16}},
        {"themes/emerald-light-slate/list-arrow.svg", {}},
        {"themes/emerald-light-slate/list-arrow-disabled.svg", {}},
        {"themes/emerald-light-slate/step-up.svg", {}},
        {"themes/emerald-light-slate/step-up-disabled.svg", {}},
        {"themes/emerald-light-slate/step-down.svg", {}},
        {"themes/emerald-light-slate/step-down-disabled.svg", {}},
    };
    return renders;
}

// Where the render of a drawing is committed, under resources: the drawing's
// path under windows/pictures, with .png for .svg.
QString PictureRenderPath(const char *drawing);

// The drawing scaled into the box, keeping its proportions; null when the
// drawing cannot be read.
QImage RenderPicture(const QString &svgPath, QSize box);
