#pragma once
// The visual themes the program carries: each a style drawn over Fusion with its
// colours in a palette, known by its name.
#include <QString>
#include <QStringList>

class QApplication;

// The names of the carried themes.
QStringList AvailableThemes();

// The pictures the named theme draws (resource paths); none for an unknown name.
QStringList ThemePictures(const QString &name);

// Applies the named theme to the whole application and returns true. When no
// theme of that name is carried, says so in an error box ("Style '<name>' not
// found", one Close button), leaves the standard look and returns false.
bool ApplyTheme(QApplication &app, const QString &name);
