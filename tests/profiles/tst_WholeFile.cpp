// Profile files on a real file system: what stands at a path and is no profile
// file is refused at once, without being opened; a save keeps the file's mode,
// owner and other names, refuses a file nobody may write, and fails cleanly under
// a file size limit.
#include "system/Exceptions.h"
#include "profiles/FileCheck.h"
#include "profiles/IniFile.h"
#include "profiles/WholeFile.h"
#include "support/Deadline.h"
#include "support/NonProfileFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// A stat or two: far below this even on a busy machine; a step that opens a pipe
// or reads a device instead never returns.
constexpr auto RefusalTime = 1000ms;

struct stat statusOf(const QString &path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        qFatal("cannot stat %s", qPrintable(path));
    return status;
}

QString notProfileFile(const QString &path, const QString &because) {
    return QStringLiteral("\"%1\" is not a profile file: %2").arg(path, because);
}

QString unableToWrite(const QString &path) {
    return QStringLiteral("Unable to write to ") + path;
}

// The failure's message, or "saved".
QString save(const QString &path, const QByteArray &content) {
    try {
        SaveWholeFile(path, content);
        return QStringLiteral("saved");
    } catch (const EError &e) {
        return e.message();
    }
}

// Saves in a child process that leaves SIGXFSZ at the system's default action
// and may write no file beyond limit bytes: what the save reported, or how the
// child ended when it did not report.
QString saveUnderFileSizeLimit(const QString &path, const QByteArray &content, rlim_t limit) {
    int report[2];
    if (::pipe(report) != 0)
        qFatal("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const QByteArray said = save(path, content).toUtf8();
        const bool told = ::write(report[1], said.constData(), size_t(said.size())) == said.size();
        ::_exit(told ? 0 : 1);
    }
    ::close(report[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return QStringLiteral("ended by signal %1").arg(WTERMSIG(status));
    return QString::fromUtf8(said);
}
} // namespace

class tst_WholeFile : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir; // a fresh one for each test

    QString path(const QString &name) const { return dir->filePath(name); }
    QString write(const QString &name, const QByteArray &content) {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write the fixture %s", qPrintable(name));
        return f.fileName();
    }
    static QByteArray read(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList entries() const {
        return QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }

    void refusedAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("because");
        QTest::newRow("named pipe") << "fifo"
                                    << "it is a named pipe";
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "it is a device";
        QTest::newRow("device node") << "node"
                                     << "it is a device";
        QTest::newRow("folder") << "folder"
                                << "it is a folder";
        QTest::newRow("one byte over 1 MiB")
            << "1048577"
            << "it holds 1048577 bytes, more than the 1048576 bytes a profile may hold";
        QTest::newRow("100 MB") << "104857600"
                                << "it holds 104857600 bytes, more than the 1048576 bytes a "
                                   "profile may hold";
    }
    // Reading, saving and the commands' existence test, each refused with the
    // same message, and nothing changed.
    void refusedAtOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, because);
        const QString file = path(QStringLiteral("p.el"));
        if (!PlaceNonProfileFile(kind, file))
            QSKIP("the system does not let the test make it");
        const struct stat before = statusOf(file);
        const QString refusal = notProfileFile(file, because);

        const Deadline deadline("the refusal", RefusalTime);
        const WholeFileRead read = ReadWholeFile(file);
        QCOMPARE(read.state, WholeFileRead::Refused);
        QCOMPARE(read.refusal, refusal);
        QVERIFY(read.content.isEmpty());
        QCOMPARE(save(file, "[Basic]\r\nLC=40\r\n"), refusal);
        QVERIFY_THROWS_EXCEPTION(ENotProfileFile, ProfileFileExists(file));

        TIniFile ini(file);
        QCOMPARE(ini.ReadString(QStringLiteral("Basic"), QStringLiteral("LC")), QString());
        ini.WriteString(QStringLiteral("Basic"), QStringLiteral("LC"), QStringLiteral("40"));
        try {
            ini.UpdateFile();
            QFAIL("the update reported success");
        } catch (const ENotProfileFile &e) {
            QCOMPARE(e.message(), refusal);
        }

        const struct stat after = statusOf(file);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(entries(), QStringList{QStringLiteral("p.el")});
    }

    void largestProfileIsRead() {
        QByteArray content = "[Basic]\r\nLC=40\r\n";
        content.append(QByteArray(MaxProfileSize - content.size(), ';'));
        const QString file = write(QStringLiteral("full.el"), content);
        const Deadline deadline("reading 1 MiB", RefusalTime);
        QVERIFY(ProfileFileExists(file));
        const WholeFileRead read = ReadWholeFile(file);
        QCOMPARE(read.state, WholeFileRead::Read);
        QCOMPARE(read.content, content);
    }

    void nothingThere() {
        for (const QString &name : {QStringLiteral("missing.el"), QStringLiteral("dangling.el")}) {
            if (name == u"dangling.el")
                QVERIFY(QFile::link(path(QStringLiteral("gone.el")), path(name)));
            QVERIFY(!ProfileFileExists(path(name)));
            QCOMPARE(ReadWholeFile(path(name)).state, WholeFileRead::Missing);
        }
    }

    void nobodyMayWrite_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("0444") << 0444;
        QTest::newRow("0400") << 0400;
        QTest::newRow("0555") << 0555;
    }
    // Refused whoever runs the test, root included.
    void nobodyMayWrite() {
        QFETCH(int, mode);
        const QByteArray old = "; mine\r\n[Basic]\r\nLC=30\r\n";
        const QString file = write(QStringLiteral("ro.el"), old);
        QCOMPARE(::chmod(QFile::encodeName(file), mode_t(mode)), 0);
        QCOMPARE(save(file, "[Basic]\r\nLC=40\r\n"), unableToWrite(file));
        QCOMPARE(read(file), old);
        QCOMPARE(statusOf(file).st_mode & 07777, mode_t(mode));
        QCOMPARE(entries(), QStringList{QStringLiteral("ro.el")});
    }

    void modeKept_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("0600") << 0600;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0620") << 0620;
        QTest::newRow("0666") << 0666;
        QTest::newRow("0664 with set-group-id") << 02664;
    }
    void modeKept() {
        QFETCH(int, mode);
        const QString file = write(QStringLiteral("m.el"), "[Basic]\r\nLC=30\r\n");
        QCOMPARE(::chmod(QFile::encodeName(file), mode_t(mode)), 0);
        QCOMPARE(save(file, "[Basic]\r\nLC=40\r\n"), QStringLiteral("saved"));
        QCOMPARE(read(file), QByteArray("[Basic]\r\nLC=40\r\n"));
        QCOMPARE(statusOf(file).st_mode & 07777, mode_t(mode));
    }

    void ownerAndGroupKept() {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to somebody else");
        const QString file = write(QStringLiteral("o.el"), "[Basic]\r\nLC=30\r\n");
        QCOMPARE(::chown(QFile::encodeName(file), 12345, 23456), 0);
        QCOMPARE(save(file, "[Basic]\r\nLC=40\r\n"), QStringLiteral("saved"));
        QCOMPARE(statusOf(file).st_uid, uid_t(12345));
        QCOMPARE(statusOf(file).st_gid, gid_t(23456));
    }

    void hardLinkKept_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("longer") << QByteArray("[Basic]\r\nLC=40\r\nALC0=12\r\n");
        QTest::newRow("shorter") << QByteArray("[Basic]\r\n");
    }
    void hardLinkKept() {
        QFETCH(QByteArray, content);
        const QString file = write(QStringLiteral("a.el"), "[Basic]\r\nLC=30\r\n");
        const QString other = path(QStringLiteral("b.el"));
        QCOMPARE(::link(QFile::encodeName(file), QFile::encodeName(other)), 0);
        QCOMPARE(save(file, content), QStringLiteral("saved"));
        QCOMPARE(read(other), content);
        QCOMPARE(statusOf(file).st_ino, statusOf(other).st_ino);
        QCOMPARE(statusOf(file).st_nlink, nlink_t(2));
    }

    void fileSizeLimit_data() {
        QTest::addColumn<bool>("hardLinked");
        QTest::newRow("replaced") << false;
        QTest::newRow("written in place, hard link") << true;
    }
    // The save fails and says so; the program is not ended by SIGXFSZ, and the
    // old file stays as it was.
    void fileSizeLimit() {
        QFETCH(bool, hardLinked);
        const QByteArray old = "[Basic]\r\nLC=30\r\n";
        const QString file = write(QStringLiteral("f.el"), old);
        if (hardLinked)
            QCOMPARE(
                ::link(QFile::encodeName(file), QFile::encodeName(path(QStringLiteral("g.el")))),
                0);
        const QStringList before = entries();

        const Deadline deadline("the save under a file size limit", 10s);
        const QByteArray content = "[Basic]\r\nLC=40\r\nNote=" + QByteArray(8192, 'x') + "\r\n";
        QCOMPARE(saveUnderFileSizeLimit(file, content, 4096), unableToWrite(file));
        QCOMPARE(read(file), old);
        QCOMPARE(entries(), before);
    }
};

QTEST_GUILESS_MAIN(tst_WholeFile)
#include "tst_WholeFile.moc"
