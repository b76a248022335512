#include "serial/SerialPortDescription.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace {
QString DescriptionOf(const QSerialPortInfo &info) {
    const QString product = info.description().trimmed();
    const QString maker = info.manufacturer().trimmed();
    if (product.isEmpty() || maker.isEmpty() || product.contains(maker))
        return product.isEmpty() ? maker : product;
    return QStringLiteral("%1 (%2)").arg(product, maker);
}

#ifdef Q_OS_LINUX
// Whether the device sits on a USB bus: its place among the kernel's devices
// says so, whatever the driver, from the moment the kernel knows it.
bool IsUsb(const QString &device) {
    const QString name = QFileInfo(device).fileName();
    return QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(name))
        .canonicalFilePath()
        .contains(QLatin1String("/usb"));
}
#endif
} // namespace

void DescribeSerialPorts(QList<SerialPortEntry> &entries) {
    const QList<QSerialPortInfo> known = QSerialPortInfo::availablePorts();
    for (SerialPortEntry &entry : entries) {
        // A link (a udev alias under /dev/serial/by-id) is known by its device.
        const QString device = QFileInfo(entry.port).canonicalFilePath();
#ifdef Q_OS_LINUX
        entry.usb = IsUsb(device.isEmpty() ? entry.port : device);
#endif
        for (const QSerialPortInfo &info : known) {
            if (info.systemLocation() != entry.port && info.systemLocation() != device)
                continue;
            entry.description = DescriptionOf(info);
#ifndef Q_OS_LINUX
            entry.usb = info.hasVendorIdentifier();
#endif
            break;
        }
    }
}
