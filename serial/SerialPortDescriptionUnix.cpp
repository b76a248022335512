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

// Whether the device sits on a USB bus: on Linux its place among the kernel's
// devices says so, whatever the driver; elsewhere a USB vendor number does.
bool IsUsb(const QSerialPortInfo &info) {
#ifdef Q_OS_LINUX
    const QString device =
        QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(info.portName()))
            .canonicalFilePath();
    return device.contains(QLatin1String("/usb"));
#else
    return info.hasVendorIdentifier();
#endif
}
} // namespace

void DescribeSerialPorts(QList<SerialPortEntry> &entries) {
    const QList<QSerialPortInfo> known = QSerialPortInfo::availablePorts();
    for (SerialPortEntry &entry : entries) {
        // A link (a udev alias under /dev/serial/by-id) is known by its device.
        const QString device = QFileInfo(entry.port).canonicalFilePath();
        for (const QSerialPortInfo &info : known) {
            if (info.systemLocation() != entry.port && info.systemLocation() != device)
                continue;
            entry.description = DescriptionOf(info);
            entry.usb = IsUsb(info);
            break;
        }
    }
}
