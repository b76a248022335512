// The Help menu on the real window: F1 opens the user's guide or says why it
// cannot, and About names the version and the folders the tool keeps things in.
#include "app/Main.h"
#include "desktop/Shell.h"
#include "support/ShownWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class tst_HelpAndAbout : public QObject {
    Q_OBJECT

    static QString guide() { return TMainForm::ProgramFolder() + QStringLiteral("Help.pdf"); }
    static bool placeGuide() {
        QFile pdf(guide());
        return pdf.open(QIODevice::WriteOnly) && pdf.write("%PDF-1.4\n") > 0;
    }

private slots:
    void init() {
        // This test has a program folder of its own; each test places the guide.
        QFile::remove(guide());
    }
    // Removes the guide of the last row too, which no later init would do.
    void cleanup() { QFile::remove(guide()); }

    void helpOpensOrSaysWhy_data() {
        QTest::addColumn<bool>("guideThere");
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<bool>("asked");   // whether the desktop was asked to open it
        QTest::addColumn<QString>("what"); // a part of the message; none when it opened
        QTest::newRow("opens") << true << true << true << QString();
        QTest::newRow("no viewer") << true << false << true
                                   << "no program to show PDF documents is set up. Install a "
                                      "PDF viewer (on Debian and Ubuntu: sudo apt install evince";
        QTest::newRow("guide missing")
            << false << true << false
            << "is missing. Install the tool again (on Debian and Ubuntu: sudo apt install "
               "--reinstall tamsel-quorvel-config-tool";
    }
    void helpOpensOrSaysWhy() {
        QFETCH(bool, guideThere);
        QFETCH(bool, desktopOpens);
        QFETCH(bool, asked);
        QFETCH(QString, what);
        if (guideThere)
            QVERIFY(placeGuide());
        ShownWindow w([&](TestHooks &hooks) { hooks.desktopOpens = desktopOpens; });
        QVERIFY(w.active);
        QTest::keyClick(w.form.get(), Qt::Key_F1);

        QCOMPARE(w.hooks.opened, asked ? QStringList{guide()} : QStringList());
        if (what.isEmpty()) {
            QVERIFY(w.messages.isEmpty());
            return;
        }
        QCOMPARE(w.messages.size(), 1);
        QCOMPARE(w.messages[0].caption, QStringLiteral("Help"));
        QCOMPARE(w.messages[0].icon, MsgIcon::Warning);
        QVERIFY2(
            w.messages[0].text.startsWith(QStringLiteral("The user's guide \"%1\" ").arg(guide())),
            qPrintable(w.messages[0].text));
        QVERIFY2(w.messages[0].text.contains(what), qPrintable(w.messages[0].text));
    }

#ifdef Q_OS_LINUX
    // F1 through the desktop's own opener, a stand-in xdg-open alone on PATH.
    // xdg-open that finds no viewer says so on standard error only and ends
    // with 3 or 4; that, and no xdg-open at all, is told as no viewer.
    void helpThroughTheDesktopsOpener_data() {
        QTest::addColumn<QByteArray>("opener"); // the stand-in's last line; none: no xdg-open
        QTest::addColumn<bool>("told");
        QTest::newRow("no viewer for PDF") << QByteArray("exit 4") << true;
        QTest::newRow("no xdg-open") << QByteArray() << true;
        QTest::newRow("viewer shown") << QByteArray("exit 0") << false;
    }
    void helpThroughTheDesktopsOpener() {
        QFETCH(QByteArray, opener);
        QFETCH(bool, told);
        QTemporaryDir bin;
        const QString asked = bin.filePath(QStringLiteral("asked"));
        if (!opener.isEmpty()) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + asked.toLocal8Bit() + "'\n" +
                         opener + "\n");
            script.close();
            QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        QVERIFY(placeGuide());

        ShownWindow w;
        QVERIFY(w.active);
        SetShellHandler({});
        QTest::keyClick(w.form.get(), Qt::Key_F1);
        // The opener is watched to its end, and then let go.
        QVERIFY(QTest::qWaitFor([] { return qApp->findChildren<QProcess *>().isEmpty(); }, 30000));

        if (!opener.isEmpty()) {
            QFile args(asked);
            QVERIFY(args.open(QIODevice::ReadOnly));
            QCOMPARE(args.readAll(), guide().toLocal8Bit() + '\n');
        }
        QCOMPARE(w.messages.size(), told ? 1 : 0);
        if (told) {
            QCOMPARE(w.messages[0].caption, QStringLiteral("Help"));
            QVERIFY2(w.messages[0].text.startsWith(
                         QStringLiteral("The user's guide \"%1\" could not be opened: no "
                                        "program to show PDF documents is set up.")
                             .arg(guide())),
                     qPrintable(w.messages[0].text));
        }
    }
#endif

    void aboutNamesVersionAndFolders_data() {
        QTest::addColumn<bool>("programsWritable");
        QTest::newRow("the program's profiles") << true;
        QTest::newRow("the user's profiles") << false;
    }
    void aboutNamesVersionAndFolders() {
        QFETCH(bool, programsWritable);
        // Set before the window is made, to a number that only this test uses, so that a version
        // fixed elsewhere could not match.
        QCoreApplication::setApplicationVersion(QStringLiteral("4.5.6"));
        // Declared before the window, so the folder is removed only after the window is gone.
        QTemporaryDir dir;
        ShownWindow w([&](TestHooks &hooks) {
            // One answer for whatever folder is asked about. The stored lambda refers to
            // programsWritable, which works because that variable outlives the window.
            hooks.folderWritable = [&](const QString &) { return programsWritable; };
        });
        w.form->backupFolder = dir.filePath(QStringLiteral("Backups"));
        w.form->mnAbout->trigger();

        // A writable program folder keeps the profiles beside the program; otherwise they belong
        // under the documents folder that the hooks report.
        const QString profiles =
            programsWritable
                ? TMainForm::ProgramFolder() + QStringLiteral("Profiles")
                : QDir::toNativeSeparators(
                      QDir(w.hooks.documentsFolder()).filePath(QStringLiteral("Quorvel Profiles")));
        QCOMPARE(w.hooks.messages.size(), 1);
        const MessageRequest &about = w.hooks.messages[0];
        QCOMPARE(about.caption, QStringLiteral("About"));
        QCOMPARE(about.buttons, MsgButtons::OkOpenBackups);
        // Searching the list compares whole lines, so each entry must stand on a line of its own
        // with nothing before or after it.
        const QStringList lines = about.text.split(u'\n');
        QVERIFY2(lines.contains(QStringLiteral("Version 4.5.6")), qPrintable(about.text));
        QVERIFY2(lines.contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())),
                 qPrintable(about.text));
        QVERIFY2(lines.contains(QStringLiteral("Profiles: ") + profiles), qPrintable(about.text));
        QVERIFY2(lines.contains(QStringLiteral("Backups: ") +
                                QDir::toNativeSeparators(w.form->backupFolder)),
                 qPrintable(about.text));
        // The path of the settings is not compared: exactly one such line with something after the
        // label is enough.
        QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("^Settings: .+"))).size() == 1,
                 qPrintable(about.text));
        // Ok opens nothing.
        QVERIFY(w.hooks.opened.isEmpty());
    }

    void aboutOpensTheBackupsFolder_data() {
        QTest::addColumn<bool>("desktopOpens");
        QTest::newRow("opened") << true;
        QTest::newRow("no file manager") << false;
    }
    void aboutOpensTheBackupsFolder() {
        QFETCH(bool, desktopOpens);
        QTemporaryDir dir;
        ShownWindow w([&](TestHooks &hooks) { hooks.desktopOpens = desktopOpens; });
        // No backup was taken yet: the folder is made to be shown.
        const QString backups = QDir::toNativeSeparators(dir.filePath(QStringLiteral("Backups")));
        w.form->backupFolder = backups;
        // The answer is queued before the trigger, since About asks for it while the action is
        // still running.
        w.hooks.answers << MsgResult::OpenBackups;
        w.form->mnAbout->trigger();

        QCOMPARE(w.hooks.opened, QStringList{backups});
        // Checked in both rows: the folder has to exist even when the desktop then fails to open
        // it.
        QVERIFY(QFileInfo(backups).isDir());
        // About itself is the first message; a desktop that cannot open the folder adds a second
        // one, read at index 1 below.
        QCOMPARE(w.hooks.messages.size(), desktopOpens ? 1 : 2);
        if (!desktopOpens)
            QCOMPARE(w.hooks.messages[1].text,
                     QStringLiteral("The folder \"%1\" could not be opened: the desktop has no "
                                    "program to show folders. Open it in a file manager.")
                         .arg(backups));
    }
};

QTEST_MAIN(tst_HelpAndAbout)
#include "tst_HelpAndAbout.moc"
