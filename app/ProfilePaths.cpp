#include "app/ProfilePaths.h"

namespace {
const QString ProfileExtension = QStringLiteral(".el");

qsizetype lastSeparator(const QString &path) {
#ifdef Q_OS_WIN
    return std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.lastIndexOf(u':')});
#else
    return path.lastIndexOf(u'/');
#endif
}
} // namespace

QString FileNamePart(const QString &path) {
    return path.mid(lastSeparator(path) + 1);
}

QString WithProfileExtension(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool hasProfileExtension =
        dot > lastSeparator(name) && QStringView(name).mid(dot) == ProfileExtension;
    return hasProfileExtension ? name : name + ProfileExtension;
}
