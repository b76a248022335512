#include "serial/SystemSerialPorts.h"

#include <QSerialPortInfo>

#ifdef Q_OS_LINUX
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// The 8250 driver keeps a node for every port it could have (ttyS0 to ttyS3 at
// least); only those whose hardware answers are ports.
bool isLive8250Port(const QString &device) {
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return true; // in use or not ours to open: still a port to list
    serial_struct info{};
    const bool live = ::ioctl(fd, TIOCGSERIAL, &info) != 0 || info.type != PORT_UNKNOWN;
    ::close(fd);
    return live;
}
} // namespace

// The kernel's list of terminals backed by a device driver, in the order the
// kernel gives it. Reading it directly takes about a millisecond, where a
// udev enumeration takes fifteen at every start of the window.
QStringList SystemSerialPorts() {
    const QString base = QStringLiteral("/sys/class/tty/");
    QStringList ports;
    const QStringList names = QDir(base).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
    for (const QString &name : names) {
        const QString driver = QFile::symLinkTarget(base + name + QStringLiteral("/device/driver"));
        if (driver.isEmpty())
            continue; // virtual terminals, pseudo-terminals
        const QString device = QStringLiteral("/dev/") + name;
        const bool may8250 =
            driver.endsWith(QLatin1String("/serial8250")) || name.startsWith(QLatin1String("ttyS"));
        if (may8250 && !isLive8250Port(device))
            continue;
        ports.append(device);
    }
    return ports;
}

// The kernel's terminal devices come and go with the adapters, and udev's
// names of the USB adapters follow once it has read what the adapter tells of
// itself (the adapter's name comes from there). Listing them opens nothing.
QStringList SystemSerialPortPresence() {
    const auto names = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                      QDir::Name);
    };
    return names(QStringLiteral("/sys/class/tty/")) + names(QStringLiteral("/dev/serial/by-id/"));
}
#else
QStringList SystemSerialPorts() {
    QStringList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append(info.systemLocation());
    return ports;
}

QStringList SystemSerialPortPresence() {
    return SystemSerialPorts();
}
#endif
