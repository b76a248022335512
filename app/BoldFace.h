#pragma once
// A bold face made from a bold font file whose outlines are those of its
// regular face. Debian's fonts-wine ships Tahoma Bold so: the bold advances
// and kerning are right, but the outlines are the regular ones (its true bold
// glyphs are only bitmaps, 9 to 16 pixels), so smoothed text is thin and has
// gaps ("/ dev/ pts/ 0"). Each outline is widened to its bold advance and its
// strokes thickened; the advances, kerning and names stay, the bitmaps go.
#include <QByteArray>

// The new font file; an empty array when the bold outlines are bold already, or
// when either file is not a TrueType font this can read.
QByteArray BoldFaceFromOutlines(const QByteArray &boldFile, const QByteArray &regularFile);
