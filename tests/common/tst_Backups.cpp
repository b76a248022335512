// Backups saved into real folders: their names, their content, and the folders
// they cannot be saved in.
#include "common/Backups.h"
#include "common/Profiles.h"
#include "protocol/Frames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Checks how a controller's identity and a moment in time become a backup's file name, then saves
// real backups under temporary folders and reads them back. The helper here builds an identity in
// which just the manufacturer and model vary, and one fixed time serves each call, so exact names
// can be expected. The save test writes the same held values twice: the first file is compared
// line by line and loaded as a profile, and the second must land beside it. The last test gives
// folders that cannot be used and expects an error text and no path.
ControllerIdentity identity(const QString &manufacturer, const QString &model) {
    ControllerIdentity id;
    id.manufacturer = manufacturer;
    id.model = model;
    id.hardwareVersion = QStringLiteral("V1.2");
    id.firmwareVersion = QStringLiteral("V1.0.2.3");
    id.nominalVoltage = QStringLiteral("48V");
    id.maxCurrent = QStringLiteral("25A");
    id.voltageCode = 2;
    id.maxCurrentAmperes = 25;
    return id;
}

// Being fixed, this time gives the stamp 20261216-101502 in each name and makes two saves fall in
// the same second.
const QDateTime When(QDate(2026, 12, 16), QTime(10, 15, 2));
} // namespace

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
        // One underscore stands for each refused character: the four of "../." give "____", and
        // "a/b\" gives "a_b_". Dots are refused too, so no ".." survives.
        QTest::newRow("path") << "../."
                              << "a/b\\"
                              << "____-a_b_-20261216-101502.el";
        // Manufacturer and model have separate fallback words, and blanks lead to the fallback
        // instead of to underscores.
        QTest::newRow("blank") << "    "
                               << ""
                               << "controller-unknown-20261216-101502.el";
        // The accented letter becomes a single underscore, so characters are counted, not their
        // UTF-8 bytes.
        QTest::newRow("not ASCII") << "M\u00e950"
                                   << "Q\nRV"
                                   << "M_50-Q_RV-20261216-101502.el";
    }
    void fileNameTakesOnlyPlainCharacters() {
        QFETCH(QString, manufacturer);
        QFETCH(QString, model);
        QFETCH(QString, name);
        QCOMPARE(BackupFileName(identity(manufacturer, model), When), name);
    }

    // A backup is a profile the Load command takes whole, with the identity and
    // the bytes held (a wheel of 28.5", which the profile's values round to 29")
    // in comment lines at its top; a second one in the same second replaces nothing.
    void backupIsAProfileWithTheIdentityAndTheBytes() {
        QTemporaryDir dir;
        // Neither "data" nor "Backups" exists yet, so the save has to make both levels.
        const QString folder = dir.filePath(QStringLiteral("data/Backups"));
        HeldValues held;
        held.reset(identity(QStringLiteral("TMSL"), QStringLiteral("Q\r\nRV")));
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
        // The file is read without text conversion and split at the line feed, so the "\r" left at
        // each end shows that lines end in CR LF.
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
        QVERIFY(loaded.sameValues(held.values()));

        const BackupResult second = SaveBackup(folder, held, When);
        QCOMPARE(second.path, folder + QStringLiteral("/TMSL-Q__RV-20261216-101502-2.el"));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    // A plain file stands where a parent folder is needed, so making the folder fails whatever the
    // user's rights are.
    void folderThatCannotHoldABackup() {
        QTemporaryDir dir;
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
        // An unset folder has its own reason, and the place for its name in the message stays
        // blank.
        QCOMPARE(SaveBackup(QString(), HeldValues(), When).error,
                 QStringLiteral("The backup could not be saved in : no folder is set."));
    }
};

QTEST_GUILESS_MAIN(BackupsTest)
#include "tst_Backups.moc"
