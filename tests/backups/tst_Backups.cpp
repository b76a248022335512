// Backups saved into real folders: their names, their content, the folders
// they cannot be saved in, and what a save ended at any moment leaves.
#include "backups/Backups.h"
#include "profiles/Profiles.h"
#include "protocol/Frames.h"
#include "support/SimulatorIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {
// Runs SaveBackup on temporary folders and checks the file names, the profile text, the errors and
// the hidden temporaries that stay behind. Each save carries the same fixed time, so names can be
// spelled out in full and two saves into one folder clash on purpose. Raw block bytes and an
// identity go into a HeldValues, SaveBackup writes them, and the tests read the result back from
// the disk. The kill test saves in a forked child that ends itself at a chosen step, then saves
// again from the parent to see the leftovers go.
const QDateTime When(QDate(2026, 12, 16), QTime(10, 15, 2));

// Holds the Basic block alone. fromHex skips the spaces, which leaves 24 bytes; byte 22 is 0x39 =
// 57, a wheel of 28.5" in half inches.
HeldValues heldBasic() {
    HeldValues held;
    held.reset(SimulatorIdentity());
    held.take(blkBasic, QByteArray::fromHex("1E14001113 2D37414B555F6400 1E28323C46505A6464 394A"));
    return held;
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller comparing
// two contents must first know that one of them is not empty.
QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden files: the temporaries of saves.
QStringList hiddenFiles(const QString &folder) {
    // QDir::Hidden adds the dot files to the visible ones rather than selecting them, so the
    // visible names are dropped afterwards.
    QStringList hidden = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    hidden.removeIf([](const QString &name) { return !name.startsWith(u'.'); });
    return hidden;
}

// Folders count too, but without QDir::Hidden the temporaries do not. A folder that was never made
// gives an empty list, just as an empty one does.
QStringList visibleFiles(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// Two minutes back is well past the one minute after which a temporary counts as left behind.
// ReadWrite opens the file without emptying it, and the time can be set only while it is open. A
// failed QVERIFY leaves this helper, not the test that called it.
void makeOld(const QString &path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-120),
                             QFileDevice::FileModificationTime));
}
} // namespace

// Lets a BackupStep travel through the QVariant of a test data column, for addColumn and QFETCH.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(BackupStep)

class BackupsTest : public QObject {
    Q_OBJECT
private slots:
    // The controller names the file: nothing it sends may lead out of the folder.
    void fileNameTakesOnlyPlainCharacters_data() {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "TMSL"
                               << "QRVL"
                               << "TMSL-QRVL-20261216-101502.el";
        // Dots are replaced as well as slashes: the four characters of "../." become four
        // underscores, so no part can climb to a parent folder.
        QTest::newRow("path") << "../."
                              << "a/b\\"
                              << "____-a_b_-20261216-101502.el";
        // Four spaces count as no manufacturer, just like an empty text, and each missing part has
        // its own substitute word.
        QTest::newRow("blank") << "    "
                               << ""
                               << "controller-unknown-20261216-101502.el";
        // One character gives one underscore, however many bytes it takes in UTF-8.
        QTest::newRow("not ASCII") << "M\u00e950"
                                   << "Q\nRV"
                                   << "M_50-Q_RV-20261216-101502.el";
    }
    void fileNameTakesOnlyPlainCharacters() {
        QFETCH(QString, manufacturer);
        QFETCH(QString, model);
        QFETCH(QString, name);
        QCOMPARE(BackupFileName(SimulatorIdentity(manufacturer, model), When), name);
    }

    // A backup is a profile the Load command takes whole, with the identity and
    // the bytes held (a wheel of 28.5", which the profile's values round to 29")
    // in comment lines at its top; a second one in the same second replaces nothing.
    void backupIsAProfileWithTheIdentityAndTheBytes() {
        QTemporaryDir dir;
        // Neither "data" nor "Backups" exists yet, so the save has to make both levels.
        const QString folder = dir.filePath(QStringLiteral("data/Backups"));
        HeldValues held;
        held.reset(SimulatorIdentity(QStringLiteral("TMSL"), QStringLiteral("Q\r\nRV")));
        const QByteArray basic =
            QByteArray::fromHex("1E14001113 2D37414B555F6400 1E28323C46505A6464 394A");
        const QByteArray throttle = QByteArray::fromHex("0B2300FFFF0A");
        held.take(blkBasic, basic);
        held.take(blkThrottle, throttle);

        const BackupResult first = SaveBackup(folder, held, When);
        QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
        QCOMPARE(first.path, folder + QStringLiteral("/TMSL-Q__RV-20261216-101502.el"));
        QFile file(first.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QByteArray> comments;
        // Splitting at the line feed keeps the carriage return at the end of each line, which is
        // why the expected lines end in one.
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith(';'))
                comments += line;
        QCOMPARE(comments,
                 QList<QByteArray>(
                     {"; Backup of controller TMSL Q??RV, hardware V1.2, firmware V1.0.2.3, "
                      "48V, 25A, taken 2026-12-16 10:15:02 before the first write\r",
                      "; Basic bytes held: 1E 14 00 11 13 2D 37 41 4B 55 5F 64 00 1E 28 32 3C "
                      "46 50 5A 64 64 39 4A\r",
                      "; Throttle Handle bytes held: 0B 23 00 FF FF 0A\r"}));

        Settings loaded;
        QVERIFY(LoadSettings(first.path, loaded).none());
        // Both sides are profile values, so the wheel is 29" in each and the half inch lost by
        // rounding does not show here; it survives only in the comment lines.
        QVERIFY(loaded.sameValues(held.values()));

        // Same identity and same second, so the plain name is taken and "-2" goes in before the
        // extension.
        const BackupResult second = SaveBackup(folder, held, When);
        QCOMPARE(second.path, folder + QStringLiteral("/TMSL-Q__RV-20261216-101502-2.el"));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    void folderThatCannotHoldABackup() {
        QTemporaryDir dir;
        // A plain file standing where a parent folder is needed makes the folder impossible on any
        // system and for any user, without touching permissions.
        const QString blocker = dir.filePath(QStringLiteral("file"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString folder = blocker + QStringLiteral("/Backups");
        const BackupResult result = SaveBackup(folder, HeldValues(), When);
        QVERIFY(result.path.isEmpty());
        QCOMPARE(result.error,
                 QStringLiteral("The backup could not be saved in %1: the folder cannot be made.")
                     .arg(QDir::toNativeSeparators(folder)));
        // An empty folder has its own reason and is not taken as the current directory. The gap
        // before the colon is the empty folder name.
        QCOMPARE(SaveBackup(QString(), HeldValues(), When).error,
                 QStringLiteral("The backup could not be saved in : no folder is set."));
    }
    // A save killed after any of its steps leaves under a backup's name either
    // nothing or the whole backup; what it left hidden goes at a later save.
    void killedSaveLeavesNoBackupOrAWholeOne_data() {
        QTest::addColumn<BackupStep>("step");
        QTest::addColumn<bool>("named");
        // The rows follow the order of the steps. The backup's name appears at Named, while the
        // temporary stays until TemporaryRemoved, so in between both are there.
        QTest::newRow("temporary created") << BackupStep::TemporaryCreated << false;
        QTest::newRow("content written") << BackupStep::ContentWritten << false;
        QTest::newRow("content synced") << BackupStep::ContentSynced << false;
        QTest::newRow("named") << BackupStep::Named << true;
        QTest::newRow("folder synced") << BackupStep::FolderSynced << true;
        QTest::newRow("temporary removed") << BackupStep::TemporaryRemoved << true;
    }
    void killedSaveLeavesNoBackupOrAWholeOne() {
#ifdef Q_OS_UNIX
        QFETCH(BackupStep, step);
        QFETCH(bool, named);
        QTemporaryDir dir;
        // The reference comes from an undisturbed save of the same values at the same time, so the
        // contents can be compared byte for byte.
        const QString whole =
            SaveBackup(dir.filePath(QStringLiteral("whole")), heldBasic(), When).path;
        const QByteArray content = contentOf(whole);
        QVERIFY(!content.isEmpty());

        const QString folder = dir.filePath(QStringLiteral("Backups"));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // SIGKILL cannot be caught, so no destructor tidies up in the child, as in a real
            // kill. A child that never reaches the step leaves through _exit with 3, without
            // running the rest of the test a second time.
            SaveBackup(folder, heldBasic(), When, [step](BackupStep reached) {
                if (reached == step)
                    ::raise(SIGKILL);
            });
            ::_exit(3);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Tells the intended kill from a child that ran to its end or crashed otherwise.
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const QString name = QStringLiteral("TMSL-QRVL-20261216-101502.el");
        QCOMPARE(visibleFiles(folder), named ? QStringList{name} : QStringList());
        if (named)
            QCOMPARE(contentOf(QDir(folder).filePath(name)), content);
        const QStringList left = hiddenFiles(folder);
        QCOMPARE(left.size(), step == BackupStep::TemporaryRemoved ? 0 : 1);

        // The leftover is only moments old and would pass for a save at work, so it is aged before
        // the next save.
        for (const QString &temporary : left)
            makeOld(QDir(folder).filePath(temporary));
        const BackupResult next = SaveBackup(folder, heldBasic(), When);
        QVERIFY2(next.error.isEmpty(), qPrintable(next.error));
        QCOMPARE(contentOf(next.path), content);
        QCOMPARE(hiddenFiles(folder), QStringList());
        // If the killed save had already named its backup, the next one takes "-2" and there are
        // two; otherwise it takes the plain name.
        QCOMPARE(visibleFiles(folder).size(), named ? 2 : 1);
#else
        QSKIP("kills a child process");
#endif
    }

    // Whatever has the name already, a file, a folder or a link to nothing,
    // stays as it was, and the backup takes the next name.
    void takenNameIsNeverReplaced_data() {
        QTest::addColumn<QString>("taker");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("folder") << QStringLiteral("folder");
#ifdef Q_OS_UNIX
        QTest::newRow("link to nothing") << QStringLiteral("link");
#endif
    }
    void takenNameIsNeverReplaced() {
        QFETCH(QString, taker);
        QTemporaryDir dir;
        const QString taken = dir.filePath(QStringLiteral("TMSL-QRVL-20261216-101502.el"));
        if (taker == QLatin1String("file")) {
            QFile file(taken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("someone else's");
        } else if (taker == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(taken));
        } else {
            // QFile::exists says no for a link whose target is missing, so a check by that alone
            // would take this name as free.
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), taken));
        }
        const BackupResult result = SaveBackup(dir.path(), heldBasic(), When);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.path, dir.filePath(QStringLiteral("TMSL-QRVL-20261216-101502-2.el")));
        if (taker == QLatin1String("file"))
            QCOMPARE(contentOf(taken), QByteArray("someone else's"));
        else if (taker == QLatin1String("folder"))
            QVERIFY(QFileInfo(taken).isDir());
        else
            QCOMPARE(QFileInfo(taken).symLinkTarget(), dir.filePath(QStringLiteral("nowhere")));
        QCOMPARE(hiddenFiles(dir.path()), QStringList());
    }

    // Temporaries untouched for a minute are left by ended saves and go; a
    // younger one may be another program's save at work, and other hidden
    // files are not the backups' own.
    void staleTemporariesGoAtTheNextSave() {
        QTemporaryDir dir;
        // In order: an old temporary of a save, a young one, and an old hidden file with another
        // prefix. Only the first may go.
        const QStringList names{QStringLiteral(".backup-a1b2c3.tmp"),
                                QStringLiteral(".backup-young1.tmp"),
                                QStringLiteral(".other-a1b2c3.tmp")};
        for (const QString &name : names) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        makeOld(dir.filePath(names.at(0)));
        makeOld(dir.filePath(names.at(2)));
        QVERIFY(SaveBackup(dir.path(), heldBasic(), When).error.isEmpty());
        // entryList sorts by name, and the two remaining names already stand in that order.
        QCOMPARE(hiddenFiles(dir.path()), names.mid(1));
    }
};

QTEST_GUILESS_MAIN(BackupsTest)
#include "tst_Backups.moc"
