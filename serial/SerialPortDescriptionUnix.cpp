#include "serial/SerialPortDescription.h"

#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <QDir>
#include <QFile>
#else
#include <QSerialPortInfo>
#endif

namespace {
QString DescriptionOf(const QString &product, const QString &maker) {
    if (product.isEmpty() || maker.isEmpty() || product.contains(maker))
        return product.isEmpty() ? maker : product;
    return QStringLiteral("%1 (%2)").arg(product, maker);
}

#ifdef Q_OS_LINUX
// A short attribute of the kernel's device tree, "FT232R USB UART".
QString Attribute(const QDir &device, const char *name) {
    QFile file(device.filePath(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A USB string of 126 characters takes at most 378 bytes here.
    return QString::fromUtf8(file.read(512)).trimmed();
}
#endif
} // namespace

#ifdef Q_OS_LINUX
// The kernel keeps what a USB adapter tells of itself (its product and maker
// strings) on the USB device that holds the terminal's interface, a few levels
// above the terminal in its device tree. Reading those few files costs a
// fraction of a millisecond, where asking udev walks every terminal the system
// has (about fifteen milliseconds at every start of the window).
void DescribeSerialPorts(QList<SerialPortEntry> &entries, const QString &sysRoot) {
    for (SerialPortEntry &entry : entries) {
        // A link (a udev alias under /dev/serial/by-id) is known by its device.
        const QString device = QFileInfo(entry.port).canonicalFilePath();
        const QString name = QFileInfo(device.isEmpty() ? entry.port : device).fileName();
        const QString place = QFileInfo(QStringLiteral("%1/class/tty/%2/device").arg(sysRoot, name))
                                  .canonicalFilePath();
        // Its place among the kernel's devices says whether it sits on a USB
        // bus, whatever the driver, from the moment the kernel knows it.
        entry.usb = !place.isEmpty() && place.contains(QLatin1String("/usb"));
        if (!entry.usb)
            continue;
        // Up the tree by its path, which always ends: an adapter pulled out
        // meanwhile takes its folders with it.
        for (QString folder = place; folder.size() > sysRoot.size();
             folder.truncate(folder.lastIndexOf(QLatin1Char('/')))) {
            const QDir dir(folder);
            if (!QFileInfo::exists(dir.filePath(QStringLiteral("idVendor"))))
                continue;
            entry.description =
                DescriptionOf(Attribute(dir, "product"), Attribute(dir, "manufacturer"));
            break;
        }
    }
}

void DescribeSerialPorts(QList<SerialPortEntry> &entries) {
    DescribeSerialPorts(entries, QStringLiteral("/sys"));
}
#else
void DescribeSerialPorts(QList<SerialPortEntry> &entries) {
    const QList<QSerialPortInfo> known = QSerialPortInfo::availablePorts();
    for (SerialPortEntry &entry : entries) {
        const QString device = QFileInfo(entry.port).canonicalFilePath();
        for (const QSerialPortInfo &info : known) {
            if (info.systemLocation() != entry.port && info.systemLocation() != device)
                continue;
            entry.description =
                DescriptionOf(info.description().trimmed(), info.manufacturer().trimmed());
            entry.usb = info.hasVendorIdentifier();
            break;
        }
    }
}
#endif
