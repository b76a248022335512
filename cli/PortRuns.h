#pragma once
// A command's job on each port it names, all at once: every port gets its own
// link (its own conversation, backup and read-back), its own report and its
// own thread (PortThread), so a batch of controllers takes about the time of
// one and a port that fails never holds up the others.
#include "cli/ConsoleLink.h"
#include "cli/Task.h"

#include <functional>

struct JobOptions;
class Report;

// What a job works with on its port.
struct PortWork {
    ConsoleLink &link;
    QString port;
    Report &report;
};

// The job on one port: its exit status.
using PortJob = std::function<Task<ExitStatus>(PortWork)>;

// Runs job on the ports of options: each --port, then with --ports-all every
// USB adapter not named. With one --port the job runs in the calling thread
// and reports into report as the command always did; of several, each job
// runs in a thread of its own, reading only what it is given (options, a
// profile) and writing only into its own report. With several (or --ports-all) a line goes to
// standard output for each port as it ends and a table of all follows; with --json "ports" holds an
// entry for each, in the order named. The status is the highest of the ports'.
ExitStatus RunOnPorts(const JobOptions &options, Report &report, const PortJob &job);

// What makes two names of ports the same port: the demo controller by either
// name, a device by its path once a bare name is taken as the device in /dev
// and links are followed, a Windows port by its name in any case.
QString PortIdentity(const QString &port);

// The USB adapters the system lists now, in its order.
QStringList UsbAdapterPorts();

// A port's line: "OK  /dev/ttyUSB3  QRVL M500  12 fields changed, verified".
QString PortLine(const QString &word, const QString &port, const QString &controller,
                 const QString &outcome);
// "OK", or "DIFF" for a diff that found differences, or "FAIL".
QString StatusWord(const QString &command, ExitStatus status);
// The controller as a line names it: manufacturer and model, escaped.
QString ControllerName(const ControllerIdentity &identity);
