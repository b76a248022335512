#include "cli/CommandLine.h"

#include "cli/HelpTexts.h"
#include "cli/Jobs.h"
#include "cli/PortRuns.h"
#include "cli/Report.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {
struct Command {
    const char *name;
    ExitStatus (*run)(const JobOptions &, Report &);
    bool link;       // talks to the controller: --port, --ports-all and --connect-timeout
    int files;       // profiles named, without a port
    int filesOnLink; // profiles named, with ports
};

// -1: no port may be given, or one must be.
const Command Commands[] = {
    {"ports", RunPorts, false, 0, -1},    {"info", RunInfo, true, -1, 0},
    {"read", RunRead, true, -1, 0},       {"write", RunWrite, true, -1, 1},
    {"diff", RunDiff, true, 2, 1},        {"history", RunHistory, false, 0, -1},
    {"station", RunStation, true, -1, 1},
};

// Writes UTF-8 whatever the locale, by byte count, since a character may take several bytes.
void put(std::FILE *stream, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

// The match is exact and case-sensitive. The pointer is into the static table, so it stays valid;
// null means no such command.
const Command *commandNamed(const QString &name) {
    for (const Command &c : Commands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// --since: a day ("2026-05-12", from its midnight) or a local time
// ("2026-05-12T14:00"); invalid for anything else.
QDateTime sinceOption(const QString &text) {
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid() && text.size() == 10)
        return day.startOfDay();
    return QDateTime::fromString(text, Qt::ISODate);
}

// Without a value name the option is a plain switch; with one, the parser takes the argument after
// it as its value.
QCommandLineOption option(const QStringList &names, const char *valueName = nullptr) {
    QCommandLineOption o(names);
    if (valueName)
        o.setValueName(QString::fromLatin1(valueName));
    return o;
}

// Reports through the same Report as the commands, so that a usage error also follows --json. An
// empty command points to "quorvel --help", while "read" gives "quorvel read --help".
int usageError(const QString &command, bool json, const QString &text) {
    Report report(command, json);
    report.fail(ExitStatus::Usage, text + QStringLiteral(" (see \"quorvel %1--help\")")
                                              .arg(command.isEmpty() ? QString() : command + u' '));
    return report.finish(ExitStatus::Usage);
}
} // namespace

int RunCommandLine(const QStringList &arguments) {
    const QStringList args = arguments.mid(1);
    const bool json = args.contains(QStringLiteral("--json"));
    const QString first = args.value(0);
    if (first == QLatin1String("-h") || first == QLatin1String("--help") ||
        first == QLatin1String("help")) {
        const QString help = CommandHelp(args.value(1));
        put(stdout, help.isEmpty() ? ProgramHelp() : help);
        return 0;
    }
    if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
        put(stdout, QStringLiteral("quorvel %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    if (first.isEmpty() || first.startsWith(u'-'))
        return usageError(QString(), json, QStringLiteral("no command given"));
    const Command *command = commandNamed(first);
    if (!command)
        return usageError(QString(), json, QStringLiteral("\"%1\" is no command").arg(first));
    const QString name = first;

    QCommandLineParser parser;
    const QCommandLineOption help = option({QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption jsonOption = option({QStringLiteral("json")});
    const QCommandLineOption port = option({QStringLiteral("port")}, "PORT");
    const QCommandLineOption portsAll = option({QStringLiteral("ports-all")});
    const QCommandLineOption timeout = option({QStringLiteral("connect-timeout")}, "SECONDS");
    const QCommandLineOption output =
        option({QStringLiteral("o"), QStringLiteral("output")}, "FILE");
    const QCommandLineOption dryRun = option({QStringLiteral("dry-run")});
    const QCommandLineOption noBackup = option({QStringLiteral("no-backup")});
    const QCommandLineOption noVerify = option({QStringLiteral("no-verify")});
    const QCommandLineOption backupDir = option({QStringLiteral("backup-dir")}, "DIR");
    const QCommandLineOption recordDir = option({QStringLiteral("record-dir")}, "DIR");
    const QCommandLineOption note = option({QStringLiteral("note")}, "TEXT");
    const QCommandLineOption controller = option({QStringLiteral("controller")}, "TEXT");
    const QCommandLineOption since = option({QStringLiteral("since")}, "DATE");
    const QCommandLineOption explain = option({QStringLiteral("explain")});
    parser.addOptions({help, jsonOption, port, portsAll, timeout, output, dryRun, noBackup,
                       noVerify, backupDir, recordDir, note, controller, since, explain});
    if (!parser.parse(QStringList{arguments.value(0)} + args.mid(1)))
        return usageError(name, json,
                          parser.errorText().chopped(parser.errorText().endsWith(u'.') ? 1 : 0));
    // Every command is parsed with every option, so that one given to the wrong
    // command is named as such.
    QList<QCommandLineOption> foreign;
    const bool station = command->run == RunStation;
    if (!command->link)
        foreign << port << portsAll << timeout;
    if (command->run != RunRead)
        foreign << output << explain;
    if (command->run != RunWrite)
        foreign << dryRun << noBackup << noVerify;
    // A station waits for controllers as long as it runs, and tells in lines.
    if (station)
        foreign << timeout << jsonOption;
    if (command->run != RunWrite && !station)
        foreign << backupDir << note;
    if (command->run != RunWrite && !station && command->run != RunHistory)
        foreign << recordDir;
    if (command->run != RunHistory)
        foreign << controller << since;
    for (const QCommandLineOption &o : std::as_const(foreign))
        if (parser.isSet(o))
            return usageError(
                name, json, QStringLiteral("--%1 is no option of %2").arg(o.names().last(), name));
    if (parser.isSet(help)) {
        put(stdout, CommandHelp(name));
        return 0;
    }
    // An option given twice would leave one of its values unused.
    for (const QCommandLineOption &o :
         {timeout, output, backupDir, recordDir, note, controller, since})
        if (parser.values(o).size() > 1)
            return usageError(name, json,
                              QStringLiteral("--%1 is given twice").arg(o.names().last()));

    JobOptions options;
    options.ports = parser.values(port);
    options.allPorts = parser.isSet(portsAll);
    // Two links on one port would talk over each other.
    QStringList seen;
    for (const QString &p : std::as_const(options.ports)) {
        if (p.isEmpty())
            return usageError(name, json, QStringLiteral("--port names no port"));
        if (seen.contains(PortIdentity(p)))
            return usageError(name, json, QStringLiteral("--port %1 is given twice").arg(p));
        seen << PortIdentity(p);
    }
    options.files = parser.positionalArguments();
    options.output = parser.value(output);
    options.explain = parser.isSet(explain);
    // The explanations go with the table, which a profile saved replaces.
    if (options.explain && parser.isSet(output))
        return usageError(name, json,
                          QStringLiteral("--explain goes with the table, -o saves a profile "
                                         "instead: give one of them"));
    options.dryRun = parser.isSet(dryRun);
    options.backup = !parser.isSet(noBackup);
    options.verify = !parser.isSet(noVerify);
    options.backupDir = parser.value(backupDir);
    options.recordDir = parser.value(recordDir);
    options.note = parser.value(note);
    options.controller = parser.value(controller);
    // An empty folder would quietly mean the default one.
    if (parser.isSet(backupDir) && options.backupDir.isEmpty())
        return usageError(name, json, QStringLiteral("--backup-dir names no folder"));
    if (parser.isSet(recordDir) && options.recordDir.isEmpty())
        return usageError(name, json, QStringLiteral("--record-dir names no folder"));
    if (parser.isSet(since)) {
        options.since = sinceOption(parser.value(since));
        if (!options.since.isValid())
            return usageError(name, json,
                              QStringLiteral("--since takes a day, 2026-05-12, or a time, "
                                             "2026-05-12T14:00, not \"%1\"")
                                  .arg(parser.value(since)));
    }
    if (parser.isSet(timeout)) {
        bool number = false;
        const double seconds = parser.value(timeout).toDouble(&number);
        if (!number || !(seconds > 0) || seconds > 3600)
            return usageError(name, json,
                              QStringLiteral("--connect-timeout takes seconds, more than 0 and "
                                             "at most 3600, not \"%1\"")
                                  .arg(parser.value(timeout)));
        options.connectTimeoutMs = int(seconds * 1000);
    }
    const int files = options.onPorts() ? command->filesOnLink : command->files;
    if (files < 0)
        return usageError(name, json,
                          options.onPorts() ? QStringLiteral("--port is not taken here")
                                            : QStringLiteral("--port is needed (or --ports-all)"));
    if (options.files.size() != files)
        return usageError(
            name, json,
            files == 0 ? QStringLiteral("no file is taken here")
                       : QStringLiteral("%1 profile%2 needed, %3 given")
                             .arg(files)
                             .arg(files == 1 ? QStringLiteral(" is") : QStringLiteral("s are"))
                             .arg(options.files.size()));

    Report report(name, json);
    ExitStatus status;
    try {
        status = command->run(options, report);
    } catch (...) {
        // A failure the command did not expect still ends it as a failure does:
        // its message, and in the JSON object with --json.
        QString message;
        status = UncaughtFailure(std::current_exception(), message);
        report.fail(status, message);
    }
    return report.finish(status);
}
