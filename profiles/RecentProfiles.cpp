#include "profiles/RecentProfiles.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString absolute(const QString &path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Windows names a file in any letter case.
bool sameFile(const QString &a, const QString &b) {
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return absolute(a).compare(absolute(b), cs) == 0;
}
} // namespace

QStringList WithRecentProfile(const QStringList &recent, const QString &path) {
    QStringList list = WithoutRecentProfile(recent, path);
    list.prepend(QDir::toNativeSeparators(absolute(path)));
    return list.mid(0, RecentProfileCount);
}

QStringList WithoutRecentProfile(const QStringList &recent, const QString &path) {
    QStringList list;
    for (const QString &entry : recent)
        if (!entry.isEmpty() && !sameFile(entry, path))
            list << entry;
    return list;
}

QStringList RecentProfileLabels(const QStringList &recent) {
    QStringList names;
    for (const QString &entry : recent)
        names << QFileInfo(absolute(entry)).fileName();
    QStringList labels;
    for (qsizetype i = 0; i < recent.size(); ++i)
        labels << (names.count(names[i]) > 1 ? QDir::toNativeSeparators(absolute(recent[i]))
                                             : names[i]);
    return labels;
}
