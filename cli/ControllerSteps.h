#pragma once
// The steps every command that talks to the controller takes: connecting (the
// port opened and the identity asked for as the window's Connect does, bounded
// by --connect-timeout) and reading, and how their failures end the command.
#include "cli/PortRuns.h"

#include <QJsonObject>
#include <QStringList>

struct JobOptions;
class Report;

// Connects the link of work to its port; true once the controller has
// identified itself (the report then holds "port" and "identity", and names
// the controller); a write to it that the service record holds as interrupted,
// not told yet, is then a warning, and told. Otherwise the report holds the
// failure, and status says so.
Task<bool> ConnectController(PortWork work, const JobOptions &options, ExitStatus &status);

// How the controller's settings are read.
enum class ReadKind {
    ReadFlash, // all three blocks, as Read Flash does
    Fetch,     // only the blocks this connection has not seen yet
};

// Reads what the controller holds; true when it was read (the values are
// link.held().values()). A value the window would not show as the controller
// holds it is a warning.
Task<bool> ReadController(PortWork work, ReadKind kind, ExitStatus &status);

// Ends a command with the failure of an operation, naming the port.
ExitStatus OperationFailed(const ConsoleLink::Outcome &outcome, const QString &port,
                           Report &report);

// The link's failure with why the port did not open where the link says only
// that it did not ("Error opening serial port"): the device is missing, or is
// a folder. The window shows the link's text as it is.
QString WithOpenCause(const QString &message, const QString &port);

// The six Controller Info texts with the window's captions (escaped, see
// EscapedText), and as JSON (as the controller gave them).
QStringList IdentityLines(const ControllerIdentity &identity);
QJsonObject IdentityJson(const ControllerIdentity &identity);
