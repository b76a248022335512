// quorvel: the configuration tool's work from a terminal or a script, on the
// same core as the window and without a display.
#include "cli/CommandLine.h"
#include "cli/Report.h"
#include "system/ApplicationTitle.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
int run(int argc, char *argv[]) {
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

// The failure's message on standard error, and its exit status.
int endWith(const std::exception_ptr &failure) {
    QString message;
    const ExitStatus status = UncaughtFailure(failure, message);
    EraseProgressLine();
    std::fprintf(stderr, "%s: %s\n", qPrintable(ProgramName()), message.toUtf8().constData());
    std::fflush(stderr);
    return int(status);
}

// The last resort, for a failure raised where no exception may pass (out of a
// destructor, or through Qt's event loop): the program ends as it does for
// any failure, with the message and a status, instead of an abort.
[[noreturn]] void terminated() {
    if (const std::exception_ptr failure = std::current_exception())
        std::_Exit(endWith(failure));
    std::fprintf(stderr, "%s: ended by an internal failure\n", qPrintable(ProgramName()));
    std::_Exit(int(ExitStatus::Usage));
}

// Output that did not arrive (a full disk, a device that takes nothing) is a
// failure a script must see, whatever the command did.
int withOutputChecked(int status) {
    if (const int error = CloseStandardOutput()) {
        std::fprintf(stderr, "%s: standard output could not be written: %s\n",
                     qPrintable(ProgramName()), std::strerror(error));
        return int(ExitStatus::Usage);
    }
    return status;
}
} // namespace

int main(int argc, char *argv[]) {
    std::set_terminate(terminated);
    int status;
    try {
        status = run(argc, argv);
    } catch (...) {
        status = endWith(std::current_exception());
    }
    return withOutputChecked(status);
}
