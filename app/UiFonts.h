#pragma once
#include <QFont>

// Tahoma at the given character height in pixels: the system's on Windows,
// elsewhere the face of Debian's fonts-wine where the machine has it, with a
// bold that is really bold; otherwise the nearest sans-serif.
QFont UiFont(int pixelHeight, bool bold = false);
