#pragma once
// The window's pictures, rendered ahead from their drawings (resources/images):
// "name.png" for 1x and "name@2x.png" for screens with more pixels.
#include <QPixmap>
#include <QString>

// The render of path (":/images/....png") for a device pixel ratio; the 2x
// render from a ratio above 1 on.
QPixmap RenderedPicture(const QString &path, qreal devicePixelRatio);
