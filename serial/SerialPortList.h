#pragma once
// The port list as the window and `quorvel ports` show it: each port with the
// name of its adapter where the system knows it, USB adapters before the ports
// built into the machine.
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

struct SerialPortEntry {
    SerialPortEntry(QString port = {}, QString description = {}, bool usb = false,
                    bool given = false)
        : port(std::move(port)), description(std::move(description)), usb(usb), given(given) {}
    // What Connect opens: a device path on Linux, "COM3" on Windows.
    QString port;
    // The adapter's name, "FT232R USB UART (FTDI)"; empty when the system knows
    // none, as of a built-in port or a pseudo-terminal.
    QString description;
    // Plugged in over USB, as opposed to a port of the machine itself.
    bool usb = false;
    // Named on the command line with --port.
    bool given = false;
    bool operator==(const SerialPortEntry &) const = default;
};

// The ports given with --port in their order, then the system's USB adapters,
// then its other ports, each group in the order the system gives it.
QList<SerialPortEntry> ListSerialPorts();

// "/dev/ttyUSB0 — FT232R USB UART (FTDI)", or the port alone when the system
// knows no name for it; the adapter's name escaped (see EscapedText).
QString PortEntryText(const SerialPortEntry &entry);

// The port the list offers: the first port given with --port; else lastPort
// when the list holds it; else the only USB adapter; else current when the list
// still holds it; else the first port. Empty for an empty list.
QString PreferredPort(const QList<SerialPortEntry> &entries, const QString &lastPort,
                      const QString &current = {});

// A look at the system's ports cheap enough to take every second (no device is
// opened); it differs from the last look when a port has come or gone.
QStringList SerialPortPresence();
