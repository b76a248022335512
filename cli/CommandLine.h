#pragma once
// The command line of quorvel: the command and its options, the help of each,
// and the command run with them.
#include <QStringList>

// Runs the command the arguments name (the program's own name first) and gives
// the exit status.
int RunCommandLine(const QStringList &arguments);
