#include "app/ProfilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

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

namespace {
std::function<bool(const QString &)> &writableSource() {
    static std::function<bool(const QString &)> source;
    return source;
}

std::function<QString()> &documentsSource() {
    static std::function<QString()> source;
    return source;
}

// The installer records where it put the program. What it installed is the
// administrator's, even where this user could write there (started elevated,
// or under wine, where anyone may).
bool InstalledByInstaller(const QString &folder) {
#ifdef Q_OS_WIN
    const QSettings entry(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\"
                                         "CurrentVersion\\Uninstall\\TamselQuorvelConfigTool"),
                          QSettings::Registry64Format);
    const QString location = entry.value(QStringLiteral("InstallLocation")).toString();
    if (location.isEmpty())
        return false;
    const auto cleaned = [](const QString &path) {
        return QDir::cleanPath(QDir::fromNativeSeparators(path)) + u'/';
    };
    return cleaned(folder).startsWith(cleaned(location), Qt::CaseInsensitive);
#else
    Q_UNUSED(folder);
    return false;
#endif
}

// A file made and removed again answers what permissions and ownership alone
// do not (Program Files' access lists, a read-only mount).
bool ProbeFolderWritable(const QString &folder) {
    if (InstalledByInstaller(folder))
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("write-test-XXXXXX")));
    return probe.open();
}

// Asked once a run: on Windows (and on Linux where a file system takes no
// unnamed file) each probe makes and removes a file there, which file managers,
// virus scanners and backup programs all see, and reads the registry. Only a
// folder whose permissions have changed since is asked again.
bool FolderWritable(const QString &folder) {
    if (writableSource())
        return writableSource()(folder);
    struct Answer {
        QFile::Permissions permissions;
        bool writable;
    };
    static QHash<QString, Answer> answers;
    static QMutex guard;
    const QFile::Permissions permissions = QFileInfo(folder).permissions();
    const QMutexLocker lock(&guard);
    const auto known = answers.constFind(folder);
    if (known != answers.cend() && known->permissions == permissions)
        return known->writable;
    const bool writable = ProbeFolderWritable(folder);
    answers.insert(folder, {permissions, writable});
    return writable;
}

QString DocumentsFolder() {
    if (documentsSource())
        return documentsSource()();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

const QString DefaultProfileName = QStringLiteral("DefaultProfile.el");
} // namespace

void SetFolderWritableSource(std::function<bool(const QString &)> source) {
    writableSource() = std::move(source);
}

void SetDocumentsFolderSource(std::function<QString()> source) {
    documentsSource() = std::move(source);
}

QString DocumentsProfilesName() {
    return QStringLiteral("Quorvel Profiles");
}

QString UserProfilesFolder(const QString &programProfiles) {
    // A program folder without Profiles (a build before its first save) is
    // asked in its stead: Save makes the folder there.
    const QFileInfo profiles(programProfiles);
    const QString asked = profiles.isDir() ? programProfiles : profiles.absolutePath();
    if (FolderWritable(asked))
        return programProfiles;

    const QString documents = DocumentsFolder();
    if (documents.isEmpty())
        return programProfiles;
    const QString folder =
        QDir::toNativeSeparators(QDir(documents).filePath(DocumentsProfilesName()));
    if (QFileInfo(folder).isDir())
        return folder;
    if (!QDir().mkpath(folder))
        return programProfiles;
    // The copy is the user's to change: it does not keep the read-only mode of
    // the installed file.
    const QString shipped = QDir(programProfiles).filePath(DefaultProfileName);
    const QString copy = QDir(folder).filePath(DefaultProfileName);
    if (QFileInfo(shipped).isFile() && QFile::copy(shipped, copy))
        QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ReadOwner |
                                        QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    return folder;
}
