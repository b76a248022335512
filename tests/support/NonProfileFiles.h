#pragma once
// Puts at a path something that is no profile file, for the tests of refusals.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

// kind: "fifo" a named pipe, "zero" a link to /dev/zero, "node" a device node,
// "folder", or a number: a file of that many bytes (sparse, so cheap to make).
// False when the system does not let the test make it.
inline bool PlaceNonProfileFile(const QString &kind, const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"fifo")
        return ::mkfifo(name.constData(), 0666) == 0;
    if (kind == u"zero")
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == u"node")
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    if (kind == u"folder")
        return QDir().mkdir(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(kind.toLongLong());
}
