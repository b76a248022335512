#pragma once
// The help quorvel prints: the program's, and each command's.
#include <QString>

QString ProgramHelp();
// The help of a command; empty for a name that is none.
QString CommandHelp(const QString &command);
