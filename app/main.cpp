// Tamsel_QuorvelConfigTool: the program's entry.
#include "app/Main.h"
#include "app/ProgramStart.h"
#include "app/TApplication.h"
#include "common/CommonFunctions.h"

#include <QCommandLineParser>

namespace {
// The command line is read before the windowing system is touched, so that
// --help and --version also answer where there is no display.
// The folder named by --backup-dir, if any.
QString backupFolderOption;

void readCommandLine(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Configures the controller of a mid-drive motor through a serial adapter."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Lists DEVICE first among the serial ports (repeatable), for an adapter "
                       "with an unusual name or a simulated controller."),
        QStringLiteral("DEVICE"));
    parser.addOption(port);
    const QCommandLineOption backupDir(
        QStringLiteral("backup-dir"),
        QStringLiteral("Keeps the backups taken before writing in DIR instead of the user's "
                       "data folder."),
        QStringLiteral("DIR"));
    parser.addOption(backupDir);
    parser.process(app);
    SetCommandLinePorts(parser.values(port));
    backupFolderOption = parser.value(backupDir);
}
} // namespace

int main(int argc, char *argv[]) {
    readCommandLine(argc, argv);

    TApplication app(argc, argv);
    const std::unique_ptr<TMainForm> MainForm = StartProgram(app);
    if (!backupFolderOption.isEmpty())
        MainForm->backupFolder = backupFolderOption;
    return app.exec();
}
