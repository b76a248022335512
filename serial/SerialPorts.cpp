// GetSerialPorts: the ports the user names on the command line, then the ports
// the system lists.
#include "serial/CommonFunctions.h"
#include "serial/SystemSerialPorts.h"

namespace {
QStringList &CommandLinePorts() {
    static QStringList ports;
    return ports;
}

std::function<QStringList()> &PortSource() {
    static std::function<QStringList()> source;
    return source;
}
} // namespace

void SetCommandLinePorts(const QStringList &ports) {
    CommandLinePorts() = ports;
}

void SetSystemSerialPortSource(std::function<QStringList()> source) {
    PortSource() = std::move(source);
}

QStringList GetSerialPorts() {
    return CommandLinePorts() + (PortSource() ? PortSource()() : SystemSerialPorts());
}
