#pragma once
#include <QFont>

// Tahoma at the given character height in pixels, where the machine has it
// (Debian's fonts-wine carries a face); elsewhere the nearest sans-serif.
QFont UiFont(int pixelHeight, bool bold = false);
