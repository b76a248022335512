// quorvel: the configuration tool's work from a terminal or a script, on the
// same core as the window and without a display.
#include "cli/CommandLine.h"
#include "common/ApplicationTitle.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    // The window's name, so that both keep their backups in the same folder.
    QCoreApplication::setApplicationName(ApplicationTitle());
#ifdef Q_OS_WIN
    // The texts are written as UTF-8.
    SetConsoleOutputCP(CP_UTF8);
#endif
    return RunCommandLine(QCoreApplication::arguments());
}
