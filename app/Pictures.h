#pragma once
// Resource names of the window's pictures: the drawings themselves where Qt
// draws SVG; their PNG renders in the Windows build, which cannot.
#include <QString>
#include <QtGlobal>

inline QString PicturePath(const char *name) {
#ifdef Q_OS_WIN
    const QLatin1String format(".png");
#else
    const QLatin1String format(".svg");
#endif
    return QStringLiteral(":/") + QLatin1String(name) + format;
}
