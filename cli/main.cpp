// quorvel: the configuration tool's work from a terminal or a script, on the
// same core as the window and without a display.
#include "cli/CommandLine.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
#ifdef Q_OS_WIN
    // The texts are written as UTF-8.
    SetConsoleOutputCP(CP_UTF8);
#endif
    return RunCommandLine(QCoreApplication::arguments());
}
