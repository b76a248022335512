#pragma once
// The parts of a profile path that the File menu works with. The separators are
// the platform's: "/" here, "\", "/" and ":" on Windows.
#include <QString>

// The text after the last separator, extension included.
QString FileNamePart(const QString &path);

// The name itself when its extension (from the last "." after the last
// separator) is ".el" in exactly that letter case; otherwise the name + ".el".
QString WithProfileExtension(const QString &name);
