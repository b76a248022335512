#include "serial/PortDevice.h"

QString DevicePath(const QString &name) {
#ifdef Q_OS_WIN
    return name;
#else
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("./")) ||
        name.startsWith(QLatin1String("../")))
        return name;
    return QStringLiteral("/dev/") + name;
#endif
}
