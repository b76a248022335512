#include "serial/SystemSerialPorts.h"

#include <QSerialPortInfo>

#ifdef Q_OS_LINUX
#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// The names in a folder of the kernel's (hidden ones aside), as the kernel
// lists them: read straight from the folder, without the look at each entry
// that a listing with filters takes (this runs at every start and every
// second while no port is open).
QStringList EntryNames(const char *folder) {
    QStringList names;
    DIR *dir = ::opendir(folder);
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            names.append(QFile::decodeName(entry->d_name));
    ::closedir(dir);
    return names;
}

// Where a link of the kernel's device tree points, as written in it.
QByteArray LinkText(const QByteArray &path) {
    char target[4096];
    const ssize_t n = ::readlink(path.constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, int(n)) : QByteArray();
}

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
    QStringList ports;
    for (const QString &name : EntryNames("/sys/class/tty")) {
        const QByteArray driver =
            LinkText("/sys/class/tty/" + QFile::encodeName(name) + "/device/driver");
        if (driver.isEmpty())
            continue; // virtual terminals, pseudo-terminals
        const QString device = QStringLiteral("/dev/") + name;
        const bool may8250 =
            driver.endsWith("/serial8250") || name.startsWith(QLatin1String("ttyS"));
        if (may8250 && !isLive8250Port(device))
            continue;
        ports.append(device);
    }
    return ports;
}

// The kernel's terminal devices come and go with the adapters; an adapter's
// name is on its USB device before its terminal appears. Listing them opens
// nothing.
QStringList SystemSerialPortPresence() {
    QStringList names = EntryNames("/sys/class/tty");
    std::sort(names.begin(), names.end());
    return names;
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
