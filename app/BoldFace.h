#pragma once
// A bold face made from a bold font file whose outlines are those of its
// regular face. Debian's fonts-wine ships Tahoma Bold so: the bold advances
// and kerning are right, but the outlines are the regular ones (its true bold
// glyphs are only bitmaps, 9 to 16 pixels), so smoothed text is thin and has
// gaps ("/ dev/ pts/ 0"). Each outline is widened to its bold advance and its
// strokes thickened; the advances, kerning and names stay, the bitmaps go.
#include <QByteArray>
#include <QString>

// The new font file; an empty array when the bold outlines are bold already, or
// when either file is not a TrueType font this can read.
QByteArray BoldFaceFromOutlines(const QByteArray &boldFile, const QByteArray &regularFile);

// The same face, made once: kept in cacheFolder, keyed by both files' paths,
// sizes and modification times and by the version of the making, and taken from
// there when the key is the same and the face kept is whole (its TrueType
// checksums hold). Anything else found there is made again and replaced. A
// folder that cannot be written only costs the making at every call. fromCache,
// when given, tells whether the face was taken from the cache.
QByteArray CachedBoldFace(const QString &boldPath, const QString &regularPath,
                          const QString &cacheFolder, bool *fromCache = nullptr);
