// The port list: the ports the user names on the command line, then the ports
// the system lists, USB adapters first, each with the name of its adapter.
#include "serial/CommonFunctions.h"
#include "serial/SerialPortDescription.h"
#include "serial/SystemSerialPorts.h"
#include "system/EscapedText.h"

#include <algorithm>

namespace {
QStringList &CommandLinePorts() {
    static QStringList ports;
    return ports;
}

std::function<QList<SerialPortEntry>()> &PortSource() {
    static std::function<QList<SerialPortEntry>()> source;
    return source;
}

QList<SerialPortEntry> SystemEntries() {
    return PortSource() ? PortSource()() : SystemSerialPortEntries();
}
} // namespace

void SetCommandLinePorts(const QStringList &ports) {
    CommandLinePorts() = ports;
}

void SetSystemSerialPortSource(std::function<QList<SerialPortEntry>()> source) {
    PortSource() = std::move(source);
}

QList<SerialPortEntry> SystemSerialPortEntries() {
    QList<SerialPortEntry> entries;
    for (const QString &port : SystemSerialPorts())
        entries.append(SerialPortEntry(port));
    DescribeSerialPorts(entries);
    return entries;
}

QList<SerialPortEntry> ListSerialPorts() {
    QList<SerialPortEntry> entries;
    for (const QString &port : std::as_const(CommandLinePorts()))
        entries.append(SerialPortEntry(port, {}, false, true));
    QList<SerialPortEntry> system = SystemEntries();
    std::stable_partition(system.begin(), system.end(),
                          [](const SerialPortEntry &e) { return e.usb; });
    return entries + system;
}

QStringList GetSerialPorts() {
    QStringList ports;
    for (const SerialPortEntry &entry : ListSerialPorts())
        ports.append(entry.port);
    return ports;
}

QString PortEntryText(const SerialPortEntry &entry) {
    if (entry.description.isEmpty())
        return entry.port;
    // The name is the adapter's own words: shown escaped, as a controller's are.
    return QStringLiteral("%1 \u2014 %2").arg(entry.port, EscapedText(entry.description));
}

QString PreferredPort(const QList<SerialPortEntry> &entries, const QString &lastPort,
                      const QString &current) {
    if (entries.isEmpty())
        return {};
    if (entries.front().given)
        return entries.front().port;
    const auto listed = [&](const QString &port) {
        return !port.isEmpty() &&
               std::any_of(entries.begin(), entries.end(),
                           [&](const SerialPortEntry &e) { return e.port == port; });
    };
    if (listed(lastPort))
        return lastPort;
    const auto isUsb = [](const SerialPortEntry &e) { return e.usb; };
    const auto usb = std::find_if(entries.begin(), entries.end(), isUsb);
    if (usb != entries.end() && std::none_of(std::next(usb), entries.end(), isUsb))
        return usb->port;
    return listed(current) ? current : entries.front().port;
}

QStringList SerialPortPresence() {
    if (!PortSource())
        return SystemSerialPortPresence();
    QStringList ports;
    for (const SerialPortEntry &entry : PortSource()())
        ports.append(entry.port);
    return ports;
}
