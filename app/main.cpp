// Tamsel_QuorvelConfigTool: the program's entry.
#include "app/Main.h"
#include "app/GeneralErrorBox.h"
#include "app/ProgramStart.h"
#include "app/TApplication.h"
#include "serial/CommonFunctions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {
// The command line is read before the windowing system is touched, so that
// --help and --version also answer where there is no display.
// The folders named by --backup-dir and --record-dir, if any.
QString backupFolderOption;
QString recordFolderOption;
// The profile to load at start, as an absolute path; empty when none was named.
QString profileArgument;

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
    const QCommandLineOption recordDir(
        QStringLiteral("record-dir"),
        QStringLiteral("Keeps the service record, every write of the tool, in DIR instead of "
                       "the user's data folder."),
        QStringLiteral("DIR"));
    parser.addOption(recordDir);
    parser.addPositionalArgument(QStringLiteral("FILE.el"),
                                 QStringLiteral("Loads the profile FILE.el as File > Load does."),
                                 QStringLiteral("[FILE.el]"));
    parser.process(app);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "%s: one profile at most, not %lld: %s\n",
                     qPrintable(QCoreApplication::applicationName()),
                     static_cast<long long>(files.size()),
                     qPrintable(files.join(QStringLiteral(", "))));
        std::exit(EXIT_FAILURE);
    }
    SetCommandLinePorts(parser.values(port));
    backupFolderOption = parser.value(backupDir);
    recordFolderOption = parser.value(recordDir);
    if (!files.isEmpty())
        profileArgument = QFileInfo(files.first()).absoluteFilePath();
}

// The last resort, for a failure raised where no exception may pass: the
// general error box tells it, where one can still be shown, and the program
// ends with status 1 instead of an abort.
[[noreturn]] void terminated() {
    static bool once = false;
    const std::exception_ptr failure = std::current_exception();
    if (!once && failure && qApp && QThread::currentThread() == qApp->thread()) {
        once = true; // a failure of the box itself ends the program at once
        Guarded([&] { std::rethrow_exception(failure); });
    }
    std::_Exit(1);
}
} // namespace

int main(int argc, char *argv[]) {
    std::set_terminate(terminated);
    readCommandLine(argc, argv);

    TApplication app(argc, argv);
    // A failure of start-up, or one that leaves the event loop, is shown in the
    // general error box as any failure of a handler is, and ends the program.
    int status = 1;
    Guarded([&] {
        const std::unique_ptr<TMainForm> MainForm = StartProgram(app);
        if (!backupFolderOption.isEmpty())
            MainForm->backupFolder = backupFolderOption;
        if (!recordFolderOption.isEmpty())
            MainForm->recordFolder = recordFolderOption;
        LoadProfileAtStart(*MainForm, profileArgument);
        TellInterruptedWritesAtStart(*MainForm);
        status = app.exec();
    });
    return status;
}
