#pragma once
// The steps every command that talks to the controller takes: connecting (the
// port opened and the identity asked for as the window's Connect does, bounded
// by --connect-timeout) and reading, and how their failures end the command.
#include "cli/ConsoleLink.h"

#include <QJsonObject>
#include <QStringList>

struct JobOptions;
class Report;

// Connects link to the port of options; true once the controller has identified
// itself (the report then holds "port" and "identity"). Otherwise the report
// holds the failure, and status says so.
bool ConnectController(ConsoleLink &link, const JobOptions &options, Report &report,
                       ExitStatus &status);

// How the controller's settings are read.
enum class ReadKind {
    ReadFlash, // all three blocks, as Read Flash does
    Fetch,     // only the blocks this connection has not seen yet
};

// Reads what the controller holds; true when it was read (the values are
// link.held().values()). A value the window would not show as the controller
// holds it is a warning.
bool ReadController(ConsoleLink &link, ReadKind kind, const JobOptions &options, Report &report,
                    ExitStatus &status);

// Ends a command with the failure of an operation, naming the port.
ExitStatus OperationFailed(const ConsoleLink::Outcome &outcome, const JobOptions &options,
                           Report &report);

// The six Controller Info texts with the window's captions (escaped, see
// EscapedText), and as JSON (as the controller gave them).
QStringList IdentityLines(const ControllerIdentity &identity);
QJsonObject IdentityJson(const ControllerIdentity &identity);
