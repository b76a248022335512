// The MIME type installed with the desktop entry: a profile is a "Quorvel
// profile" to the system, while other ".el" files stay Emacs Lisp; and the
// desktop entry that opens such a file with the tool.
#include "backups/Backups.h"
#include "protocol/Frames.h"
#include "support/SimulatorIdentity.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Builds a private MIME database in a temporary directory, points the environment at it and asks
// QMimeDatabase what it makes of sample files. initTestCase must come before the first use of
// QMimeDatabase in the process, since the search path is taken from XDG_DATA_DIRS and
// XDG_DATA_HOME. The data-driven test then writes each sample under the same .el name, so that the
// content has to decide between the types. The last test reads the desktop entry and looks its
// type up in the same database. The database, the saved backup and the samples all live below
// data, which is removed with the object.
class TestProfileMimeType : public QObject {
    Q_OBJECT

    QTemporaryDir data;

    // A backup as the tool saves one: comment lines naming the controller and
    // its bytes, then the profile.
    QByteArray backup() {
        const ControllerIdentity id = SimulatorIdentity();
        HeldValues held;
        held.reset(id);
        // fromHex skips the spaces, so this is one block of 24 bytes: 5, 8, 9 and 2.
        held.take(blkBasic,
                  QByteArray::fromHex("1E14001113 2D37414B555F6400 1E28323C46505A6464 394A"));
        // The fixed date and time give the same backup on every run.
        const BackupResult saved = SaveBackup(data.filePath(QStringLiteral("Backups")), held,
                                              QDateTime(QDate(2026, 12, 16), QTime(10, 15, 2)));
        QFile file(saved.path);
        // A failed save or open ends as an empty array, which the caller's check for a leading ";
        // " turns into a failure.
        return saved.error.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                       : QByteArray();
    }

    QString write(const QString &name, const QByteArray &content) {
        QFile file(data.filePath(name));
        // WriteOnly truncates, so nothing of the previous row's sample remains. A short write
        // counts as a failure and gives a null name, which the caller checks.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return file.fileName();
    }

private slots:
    void initTestCase() {
        // The freedesktop.org types and ours in one database, built as an
        // installation builds it; QMimeDatabase reads it on first use.
        const QString freedesktop = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        const QString update =
            QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        // A skip in initTestCase skips all the tests of the class, so none of them runs against
        // the database of the system.
        if (update.isEmpty() || !QFile::exists(freedesktop))
            QSKIP("shared-mime-info is not installed");
        // update-mime-database reads its XML sources from the packages directory below the
        // directory it is given.
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("mime/packages")));
        QVERIFY(QFile::copy(freedesktop,
                            data.filePath(QStringLiteral("mime/packages/freedesktop.org.xml"))));
        QVERIFY(QFile::copy(QStringLiteral(MIME_PACKAGE),
                            data.filePath(QStringLiteral("mime/packages/quorvel.xml"))));
        QProcess build;
        build.start(update, {data.filePath(QStringLiteral("mime"))});
        // This is also false when the program could not be started, so the exit code below belongs
        // to a run that took place.
        QVERIFY(build.waitForFinished(60000));
        QCOMPARE(build.exitCode(), 0);
        // Replaces the whole list of system directories, so that types installed on the machine
        // cannot change the results.
        qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
        // The user's own data directory is moved to a path that this test never creates, which
        // keeps personal MIME settings out.
        qputenv("XDG_DATA_HOME", data.filePath(QStringLiteral("home")).toLocal8Bit());
    }

    void profilesAreKnownByTheirContent_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("comment");
        QFile profile(QStringLiteral(DEFAULT_PROFILE));
        QVERIFY(profile.open(QIODevice::ReadOnly));
        const QString ours = QStringLiteral("application/x-quorvel-profile");
        QTest::newRow("default profile")
            << profile.readAll() << ours << QStringLiteral("Quorvel profile");
        QTest::newRow("with a byte-order mark") << QByteArray("\xef\xbb\xbf[Basic]\r\nLBP=42\r\n")
                                                << ours << QStringLiteral("Quorvel profile");
        const QByteArray saved = backup();
        // Stops here if backup() returned an empty array; otherwise the row would test an empty
        // file.
        QVERIFY(saved.startsWith("; "));
        QTest::newRow("backup") << saved << ours << QStringLiteral("Quorvel profile");
        QTest::newRow("comment lines, line feeds")
            << QByteArray("; city bikes\n; 2026\n[Basic]\nLC=40\n") << ours
            << QStringLiteral("Quorvel profile");
        QTest::newRow("comment lines after a byte-order mark")
            << QByteArray("\xef\xbb\xbf; city\r\n[Basic]\r\nLC=40\r\n") << ours
            << QStringLiteral("Quorvel profile");
        const QString lisp = QStringLiteral("text/x-emacs-lisp");
        // The empty comment tells the test to check the type name only, because the description of
        // this type comes from the freedesktop.org package.
        QTest::newRow("Emacs Lisp") << QByteArray(";; init.el\n(setq x 1)\n") << lisp << QString();
        QTest::newRow("Emacs Lisp naming a section")
            << QByteArray(";;; ini.el --- reads [Basic] sections\n;; [Basic]\n"
                          "(defvar ini-section \"[Basic]\")\n")
            << lisp << QString();
        // The first line takes 14 bytes, then come 5000 semicolons and a line feed, so "[Basic]"
        // starts at offset 5015. A section that deep must not turn the file into a profile.
        QTest::newRow("Emacs Lisp with a profile far below its top")
            << QByteArray(";; profile.el\n") + QByteArray(5000, ';') +
                   QByteArray("\n[Basic]\nLC=40\n")
            << lisp << QString();
    }

    void profilesAreKnownByTheirContent() {
        QFETCH(QByteArray, content);
        QFETCH(QString, type);
        QFETCH(QString, comment);
        const QString path = write(QStringLiteral("file.el"), content);
        QVERIFY(!path.isEmpty());
        // The default match mode uses both name and content. Since the name is "file.el" in each
        // row, a difference between rows comes from the content.
        const QMimeType found = QMimeDatabase().mimeTypeForFile(path);
        QCOMPARE(found.name(), type);
        if (!comment.isEmpty())
            QCOMPARE(found.comment(), comment);
    }

    // A profile opened from a file manager starts the tool with its path.
    void desktopEntryOpensProfiles() {
        QFile entry(QStringLiteral(DESKTOP_ENTRY));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList exec, types;
        while (!entry.atEnd()) {
            const QString line = QString::fromUtf8(entry.readLine()).trimmed();
            // "Exec=" has 5 characters and "MimeType=" has 9, hence the offsets in the two
            // branches. If a key occurred twice, the last line would win.
            if (line.startsWith(QLatin1String("Exec=")))
                exec = line.mid(5).split(u' ', Qt::SkipEmptyParts);
            else if (line.startsWith(QLatin1String("MimeType=")))
                types = line.mid(9).split(u';', Qt::SkipEmptyParts);
        }
        // %f is the field code that a launcher replaces with the path of one file; without it the
        // tool would start with no profile.
        QCOMPARE(exec,
                 (QStringList{QStringLiteral("Tamsel_QuorvelConfigTool"), QStringLiteral("%f")}));
        // The list in the entry may end with a semicolon; SkipEmptyParts keeps that from adding an
        // empty type.
        QCOMPARE(types, QStringList{QStringLiteral("application/x-quorvel-profile")});
        // Links the entry to the database built in initTestCase: a type named here but not defined
        // there would open nothing.
        QVERIFY(QMimeDatabase().mimeTypeForName(types.first()).isValid());
    }
};

QTEST_MAIN(TestProfileMimeType)
#include "tst_ProfileMimeType.moc"
