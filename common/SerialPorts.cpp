// GetSerialPorts: the ports the user names on the command line, then the ports
// the system lists.
#include "common/CommonFunctions.h"
#include "common/SystemSerialPorts.h"

namespace {
QStringList &CommandLinePorts() {
    static QStringList ports;
    return ports;
}
} // namespace

void SetCommandLinePorts(const QStringList &ports) {
    CommandLinePorts() = ports;
}

QStringList GetSerialPorts() {
    return CommandLinePorts() + SystemSerialPorts();
}
