#pragma once
// The visual themes the program carries among its resources: Qt style sheets
// under ":/themes/", each file named for its theme ("<name>.qss").
#include <QString>
#include <QStringList>

class QApplication;

// The names of the carried themes.
QStringList AvailableThemes();

// Applies the named theme to the whole application and returns true. When no
// theme of that name is carried, says so in an error box ("Style '<name>' not
// found", one Close button), leaves the standard look and returns false.
bool ApplyTheme(QApplication &app, const QString &name);
