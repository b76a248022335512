/*
 * Finds the port among those Qt lists and joins its product and maker into one line.
 */
#include "serial/SerialPortDescription.h"

#include <QFileInfo>
#include <QSerialPortInfo>

QString SerialPortDescription(const QString &port) {
    // A link (a udev alias under /dev/serial/by-id) is known by its device.
    const QString device = QFileInfo(port).canonicalFilePath();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        if (info.systemLocation() != port && info.systemLocation() != device)
            continue;
        const QString product = info.description().trimmed();
        const QString maker = info.manufacturer().trimmed();
        // A maker already named in the product is not repeated; when one of the two is missing,
        // the other stands alone.
        if (product.isEmpty() || maker.isEmpty() || product.contains(maker))
            return product.isEmpty() ? maker : product;
        return QStringLiteral("%1 (%2)").arg(product, maker);
    }
    return {};
}
