// quorvel-controller-sim: a motor controller on a pseudo-terminal, for tests
// and demonstrations of the configuration tool without hardware. See README.md.
#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Lets a signal wake the event loop. It is global because a signal handler gets no context of its
// own.
int signalPipe[2] = {-1, -1};

// A handler may call only async-signal-safe functions: write() is one, Qt's quit() is not. The
// value of the byte means nothing, as its arrival alone triggers the notifier in main().
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void WriteLine(const QString &line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Standard output is buffered in blocks when it is a pipe, so without the flush a test waiting
    // for a line would not see it.
    std::fflush(stdout);
}

} // namespace

// Settings are applied from the general to the specific: options first, then the state file, then
// the link, and the terminal opens last, so the tool never meets a half-configured controller. A
// failed setup returns 2.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-controller-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A motor controller on a pseudo-terminal. The first line on standard output is "
        "\"PTY <path>\"; commands are read from standard input (see README.md)."));
    parser.addHelpOption();
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Keep a symbolic link to the terminal at <path>."),
                                  QStringLiteral("path"));
    const QCommandLineOption manufacturer(QStringLiteral("manufacturer"),
                                          QStringLiteral("Manufacturer, 4 characters."),
                                          QStringLiteral("text"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Model, 4 characters."),
                                   QStringLiteral("text"));
    const QCommandLineOption hw(QStringLiteral("hw-version"),
                                QStringLiteral("Hardware version, 2 characters (12 shows V1.2)."),
                                QStringLiteral("text"));
    const QCommandLineOption fw(QStringLiteral("fw-version"),
                                QStringLiteral("Firmware version, 4 characters."),
                                QStringLiteral("text"));
    const QCommandLineOption voltage(QStringLiteral("voltage-class"),
                                     QStringLiteral("Voltage class code, 0 to 255 (2: 48 V)."),
                                     QStringLiteral("code"));
    const QCommandLineOption current(QStringLiteral("max-current"),
                                     QStringLiteral("Maximum current in amperes, 0 to 255."),
                                     QStringLiteral("amperes"));
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("Run the control commands in <file> at start."),
                                   QStringLiteral("file"));
    const QCommandLineOption noPacing(QStringLiteral("no-pacing"),
                                      QStringLiteral("Answer at once instead of at 1200 baud."));
    const QCommandLineOption framing(
        QStringLiteral("framing"),
        QStringLiteral("Layout of data replies: full (length and checksum, the default), data "
                       "(checksum of the data alone) or none (neither)."),
        QStringLiteral("layout"));
    parser.addOptions(
        {link, manufacturer, model, hw, fw, voltage, current, state, noPacing, framing});
    // Ends the program itself for --help or an unknown option, so this comes before anything is
    // set up.
    parser.process(app);

    auto fail = [](const QString &message) {
        std::fprintf(stderr, "quorvel-controller-sim: %s\n", qPrintable(message));
        return 2;
    };

    // Options and the state file are applied quietly: the first line is "PTY <path>".
    bool speaking = false;
    // Holds speaking by reference, so that variable is declared first and outlives the simulator.
    // Errors from the quiet phase are not lost: they come back as results, and fail() prints them
    // to standard error.
    sim::Simulator simulator([&speaking](const QString &line) {
        if (speaking)
            WriteLine(line);
    });
    // Only the starting value: a "pacing" command in the state file or on standard input can still
    // change it.
    simulator.setPacing(!parser.isSet(noPacing));

    // The identity options are the control command "identity" in disguise.
    QStringList identity;
    // Pairs each option with the item name the command knows, since some differ: hw-version
    // becomes hw.
    const QList<QPair<QCommandLineOption, QString>> identityKeys = {
        {manufacturer, QStringLiteral("manufacturer")},
        {model, QStringLiteral("model")},
        {hw, QStringLiteral("hw")},
        {fw, QStringLiteral("fw")},
        {voltage, QStringLiteral("voltage")},
        {current, QStringLiteral("current")}};
    for (const auto &[option, key] : identityKeys)
        if (parser.isSet(option))
            identity << key + QLatin1Char('=') + parser.value(option);

    QString error;
    if (parser.isSet(framing)) {
        const QString result =
            simulator.execute(QStringLiteral("framing ") + parser.value(framing));
        if (result.startsWith(QLatin1String("ERR")))
            return fail(result.mid(4));
    }
    if (!identity.isEmpty()) {
        // All items go into one command: --model=ABCD --hw-version=12 becomes "identity model=ABCD
        // hw=12".
        const QString result = simulator.execute(QStringLiteral("identity ") + identity.join(' '));
        if (result.startsWith(QLatin1String("ERR")))
            return fail(result.mid(4));
    }
    // Runs after the options, so where both set the same thing the file wins.
    if (parser.isSet(state) && !simulator.runStateFile(parser.value(state), error))
        return fail(error);
    if (parser.isSet(link) && !simulator.setLinkPath(parser.value(link), error))
        return fail(error);
    // Must come before start(), which logs the terminal's path.
    speaking = true;
    if (!simulator.start(error))
        return fail(error);

    // Standard input carries the control commands; its end ends the program.
    QByteArray pendingInput;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // 0 is the end of input, a negative value an error. The notifier is switched off because a
        // descriptor at its end stays readable and would keep firing.
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        // A read can end in the middle of a line or even of a UTF-8 character, so bytes are
        // collected and decoded only once their newline is in. "get ba" followed by "sic\nquit\n"
        // gives the two commands "get basic" and "quit".
        pendingInput.append(buffer, n);
        int end;
        while ((end = pendingInput.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pendingInput.left(end)).trimmed();
            // Takes the newline too; otherwise the loop would find it again and never end.
            pendingInput.remove(0, end + 1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            simulator.execute(line);
            // Tested after every command, so lines that arrived behind "quit" in the same read are
            // not run.
            if (simulator.quitRequested()) {
                QCoreApplication::quit();
                return;
            }
        }
    });

    // SIGTERM and SIGINT end the program cleanly, so that the link goes away.
    if (::pipe(signalPipe) == 0) {
        // Installed only when the pipe exists. Without it the signals keep their default action
        // and still end the program.
        std::signal(SIGTERM, OnSignal);
        std::signal(SIGINT, OnSignal);
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });

    // Returns after a quit from any of three sources: the command, the end of input or a signal.
    // All of them pass through the shutdown below.
    const int rc = app.exec();
    simulator.shutdown();
    return rc;
}
