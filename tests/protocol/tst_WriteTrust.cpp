// Writes a technician can trust, through the real window and serial link
// against the controller simulator: the backup taken before the first write of
// a connection, the read-back of every write, a backup folder that cannot take
// the backup, the File menu's switches of both, the look at what a write to an
// unread controller changes, and the progress of a long write.
#include "link/ControllerLink.h"
#include "support/SimWindow.h"

#include "app/Accessibility.h"
#include "app/PageFields.h"
#include "profiles/Profiles.h"
#include "protocol/Frames.h"
#include "protocol/HeldValues.h"

#include "app/TProgressLine.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {
// What the simulator holds before the test writes (valid for its 48 V, 25 A,
// and each byte one that the pages send back as it is).
const QByteArray Basic =
    QByteArray::fromHex("28 16 05 0F 19 23 2D 37 41 4B 55 5F 0A 14 1E 28 32 3C 46 50 5A 63 38 4A");
const QByteArray PAS = QByteArray::fromHex("03 05 19 0C 06 2A 2D 1E 05 28 4B");
const QByteArray Throttle = QByteArray::fromHex("0E 2C 01 07 1E 28");

QByteArray read(std::uint8_t block) {
    return BuildReadRequest(block);
}

QByteArray write(std::uint8_t block, const QByteArray &data) {
    return BuildWriteRequest(block, data);
}

QByteArray changed(QByteArray data, int k, int value) {
    data[k] = char(value);
    return data;
}

// What the pages send: the controller's blocks with a Pedal Assist start
// current of 15 (data byte 3), and a Throttle Handle start current of 30.
const QByteArray NewPAS = changed(PAS, 3, 15);
const QByteArray NewThrottle = changed(Throttle, 5, 30);
} // namespace

class WriteTrustTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SimWindow> link;
    QTemporaryDir backups;

    // preview: the look at what a write changes, which the other cases leave off.
    void connectWindow(bool preview = false) {
        link = std::make_unique<SimWindow>(QStringList{"--no-pacing"});
        QVERIFY2(link->start(), qPrintable(link->error));
        QVERIFY(link->sim.command("set basic " + Basic.toHex(' ')));
        QVERIFY(link->sim.command("set pas " + PAS.toHex(' ')));
        QVERIFY(link->sim.command("set throttle " + Throttle.toHex(' ')));
        link->form->backupFolder = backups.path();
        link->form->mnShowChangesBeforeWriting->setChecked(preview);
        QVERIFY2(link->connectLink(), qPrintable(link->error));
        link->sim.clearFrames();
    }

    // The pages hold the controller's values but for the new start currents.
    void fillPages(const QByteArray &pas = NewPAS, const QByteArray &throttle = NewThrottle) {
        Settings pages;
        pages.identity = link->form->Identity;
        TakeBlockBytes(pages, blkBasic, Basic);
        TakeBlockBytes(pages, blkPAS, pas);
        TakeBlockBytes(pages, blkThrottle, throttle);
        ApplySettings(*link->form, pages, FieldSet().set(), LowBatteryTake::Text);
    }

    // The write requests the controller received, oldest first.
    QList<QByteArray> writeFrames() const {
        QList<QByteArray> writes;
        for (const QByteArray &frame : link->sim.frames())
            if (frame.startsWith(char(reqWrite)))
                writes << frame;
        return writes;
    }

    QStringList backupFiles() const { return QDir(backups.path()).entryList(QDir::Files); }

private slots:
    void init() {
        for (const QString &name : backupFiles())
            QFile::remove(backups.filePath(name));
    }
    void cleanup() { link.reset(); }

    // Before the first write of a connection the controller's blocks are read
    // into a backup (those read already serve as they are), never over the
    // pages; later writes of the connection take no second backup. Each write
    // is read back before its success is told.
    void backupBeforeTheFirstWriteOnly_data() {
        QTest::addColumn<bool>("readFirst");
        QTest::addColumn<QList<QByteArray>>("backupReads");
        QTest::newRow("nothing read yet")
            << false << QList<QByteArray>{read(blkBasic), read(blkPAS), read(blkThrottle)};
        QTest::newRow("Pedal Assist read already")
            << true << QList<QByteArray>{read(blkBasic), read(blkThrottle)};
    }
    void backupBeforeTheFirstWriteOnly() {
        QFETCH(bool, readFirst);
        QFETCH(QList<QByteArray>, backupReads);
        connectWindow();
        TMainForm &form = *link->form;
        if (readFirst) {
            form.btnPASRead->click();
            QVERIFY(link->awaitMessages(1));
            link->sim.clearFrames();
            link->w->messages.clear();
        }
        fillPages();
        const Settings pages = CaptureSettings(form);

        form.btnPASWrite->click();

        QVERIFY(link->awaitMessages(1));
        // The message names the backup.
        QCOMPARE(link->w->texts(),
                 QStringList{"Pedal Assist flash write successful\n\nWhat the controller held "
                             "before is kept in " +
                             QDir::toNativeSeparators(form.Link->lastBackup()) + "."});
        QCOMPARE(link->sim.frames(),
                 backupReads + (QList<QByteArray>{write(blkPAS, NewPAS), read(blkPAS)}));
        QVERIFY(CaptureSettings(form).sameValues(pages));
        QCOMPARE(link->sim.block("pas"), NewPAS);

        QCOMPARE(backupFiles().size(), 1);
        QVERIFY(backupFiles().first().startsWith("TMSL-QRVL-"));
        QCOMPARE(form.Link->lastBackup(), backups.filePath(backupFiles().first()));
        Settings saved, held;
        QVERIFY(LoadSettings(form.Link->lastBackup(), saved).none());
        held.identity = form.Identity;
        TakeBlockBytes(held, blkBasic, Basic);
        TakeBlockBytes(held, blkPAS, PAS);
        TakeBlockBytes(held, blkThrottle, Throttle);
        QVERIFY(saved.sameValues(held));

        link->sim.clearFrames();
        form.btnWriteFlash->click();
        QVERIFY(link->awaitMessages(2));
        QVERIFY(link->w->texts().last().startsWith(QStringLiteral("Flash write successful")));
        QCOMPARE(
            link->sim.frames(),
            (QList<QByteArray>{write(blkBasic, Basic), read(blkBasic), write(blkPAS, NewPAS),
                               read(blkPAS), write(blkThrottle, NewThrottle), read(blkThrottle)}));
        QCOMPARE(backupFiles().size(), 1);
    }

    // Restore Backup... loads a backup from the backup folder into the pages,
    // where what the controller holds since the write is marked against it.
    void restoreBackupLoadsItIntoThePages() {
        connectWindow();
        TMainForm &form = *link->form;
        fillPages();
        form.btnPASWrite->click();
        QVERIFY(link->awaitMessages(1));
        QCOMPARE(backupFiles().size(), 1);
        QString initialDir, title;
        link->w->hooks.answerDialog = [&](const TFileDialog &dialog) {
            initialDir = dialog.InitialDir;
            title = dialog.Title;
            return std::optional<QString>(form.Link->lastBackup());
        };

        form.mnRestoreBackup->trigger();

        QCOMPARE(initialDir, backups.path());
        QCOMPARE(title, QStringLiteral("Select backup to restore"));
        QCOMPARE(form.spePASStartCurr->value(), 12);
        QCOMPARE(form.speThrStartCurr->value(), 40);
        QTRY_COMPARE(
            form.spePASStartCurr->toolTip(),
            FieldDescription(FieldId::PASStartCurr, QStringLiteral("The controller holds 15 %.")));
        QCOMPARE(link->sim.frames().size(), 5);
        // Save cannot replace the backup with the pages.
        QVERIFY(form.ActiveFile.isEmpty());
        QVERIFY(!form.mnSave->isEnabled());
    }

    // A controller that acknowledges a write but keeps an old byte: the report
    // names the field with both values and shows it, and Write Flash stops.
    void writeThatDidNotStickStopsWriteFlash() {
        connectWindow();
        TMainForm &form = *link->form;
        form.Link->backupBeforeWriting = false;
        fillPages();
        QVERIFY(link->sim.command("fault keepold byte=3 skip=1")); // Basic passes

        form.btnWriteFlash->click();

        QVERIFY(link->awaitMessages(1));
        const ShownMessage &shown = link->w->messages[0];
        QCOMPARE(shown.caption, QStringLiteral("ERROR"));
        QCOMPARE(shown.text,
                 QStringLiteral("The controller acknowledged the Pedal Assist write but holds "
                                "Start Current [%] 12, not 15. Write Flash stopped: Throttle "
                                "Handle was not written."));
        QTRY_COMPARE(QApplication::focusWidget(), form.findChild<QWidget *>("spePASStartCurr"));
        QCOMPARE(form.pctrlProfile->currentIndex(), 1);
        QCOMPARE(form.next_op, int(opIdle));
        QCOMPARE(link->sim.frames(), (QList<QByteArray>{write(blkBasic, Basic), read(blkBasic),
                                                        write(blkPAS, NewPAS), read(blkPAS)}));
        QCOMPARE(link->sim.block("throttle"), Throttle);
        QVERIFY(backupFiles().isEmpty());
    }

    // A backup read or a read-back that gets no answer ends Write Flash with
    // what was and was not written.
    void unansweredBackupOrReadBack_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("frames");
        QTest::newRow("backup read")
            << "fault silent"
            << "The controller did not answer the Basic read for the backup. Check the cable "
               "and the controller's power, then try again. Nothing was written."
            << 1;
        QTest::newRow("read-back") << "fault silent skip=4"
                                   << "The controller acknowledged the Basic write but did not "
                                      "answer its read-back. Check the cable and the "
                                      "controller's power, then try again. Basic was written, "
                                      "Pedal Assist and Throttle Handle were not."
                                   << 5;
    }
    void unansweredBackupOrReadBack() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(int, frames);
        connectWindow();
        TMainForm &form = *link->form;
        fillPages();
        QVERIFY(link->sim.command(fault));

        form.btnWriteFlash->click();

        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->texts(), QStringList{message});
        QCOMPARE(link->sim.frames().size(), frames);
        QCOMPARE(form.next_op, int(opIdle));
        QVERIFY(form.btnWriteFlash->isEnabled());
    }

    // The two switches of the File menu are on at first and kept for the next
    // window; with both off, Write Flash sends its three writes and nothing else.
    void switchesAreKeptAndBothOffWriteOnly() {
        connectWindow();
        TMainForm &form = *link->form;
        for (QAction *item : {form.mnBackupBeforeWriting, form.mnReadBackAfterWriting}) {
            QVERIFY(item->isCheckable() && item->isChecked());
            item->trigger();
        }
        QVERIFY(!form.Link->backupBeforeWriting && !form.Link->readBackAfterWriting);
        {
            const TMainForm next;
            QVERIFY(!next.mnBackupBeforeWriting->isChecked());
            QVERIFY(!next.mnReadBackAfterWriting->isChecked());
            QVERIFY(!next.Link->backupBeforeWriting && !next.Link->readBackAfterWriting);
        }
        fillPages();

        form.btnWriteFlash->click();

        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->texts(), QStringList{"Flash write successful"});
        QCOMPARE(link->sim.frames(),
                 (QList<QByteArray>{write(blkBasic, Basic), write(blkPAS, NewPAS),
                                    write(blkThrottle, NewThrottle)}));
        QVERIFY(backupFiles().isEmpty());
    }

    // A paced Write Flash (backup, writes and read-backs: about 3 s) shows how
    // far it is once it has run for half a second, over the strip below the
    // pages, without taking the focus; the line goes with the operation.
    void progressOfALongWrite() {
        connectWindow();
        TMainForm &form = *link->form;
        QVERIFY(link->sim.command("pacing on"));
        fillPages();
        form.speBasCurrLim->setFocus();
        QWidget *focus = QApplication::focusWidget();
        QCOMPARE(focus, form.speBasCurrLim);
        QStringList seen;
        QObject::connect(form.TimerProgress, &QTimer::timeout, &form,
                         [&] { seen << form.ProgressLine->text(); });

        QElapsedTimer clock;
        clock.start();
        form.btnWriteFlash->click();
        QVERIFY(!form.ProgressLine->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(form.ProgressLine->isVisible(), FailureBoundMs);
        QVERIFY(clock.elapsed() >= 500);
        QVERIFY2(seen.size() == 1 && seen[0].startsWith("Write Flash: ") &&
                     seen[0].contains(" of 9)"),
                 qPrintable(seen.join(u'|')));
        QCOMPARE(QApplication::focusWidget(), focus);
        const QRect strip = form.ProgressLine->geometry();
        QVERIFY(!strip.intersects(form.pGeneral->geometry()));
        for (QPushButton *b : form.blockButtons())
            QVERIFY(
                !strip.intersects(QRect(b->mapTo(form.centralWidget(), QPoint(0, 0)), b->size())));

        QVERIFY(link->awaitMessages(1));
        QVERIFY(link->w->texts().first().startsWith(QStringLiteral("Flash write successful")));
        QCOMPARE(form.ProgressLine->text(),
                 QStringLiteral("Write Flash: reading back Throttle Handle (9 of 9)"));
        QVERIFY(!form.ProgressLine->isVisible());
        QCOMPARE(QApplication::focusWidget(), focus);
    }

    // Nothing is written without a backup while backups are on.
    void backupThatCannotBeSavedStopsTheWrite() {
        connectWindow();
        TMainForm &form = *link->form;
        QFile blocker(backups.filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        form.backupFolder = blocker.fileName() + "/Backups";
        fillPages();

        form.btnWriteFlash->click();

        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->texts(),
                 QStringList{QStringLiteral("The backup could not be saved in %1: the folder "
                                            "cannot be made. Nothing was written.")
                                 .arg(QDir::toNativeSeparators(form.backupFolder))});
        QCOMPARE(link->sim.frames(),
                 (QList<QByteArray>{read(blkBasic), read(blkPAS), read(blkThrottle)}));
        QCOMPARE(link->sim.block("pas"), PAS);
        QCOMPARE(form.next_op, int(opIdle));
        QVERIFY(form.btnWriteFlash->isEnabled());
    }

    // A write to a controller whose blocks were not read onto the pages first
    // shows what it would change: Write (the default) sends exactly the write's
    // frames, Cancel sends none, nothing to change is said, and the File menu's
    // switch turns it off.
    void writeFlashOfAnUnreadController_data() {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QByteArray>("pas");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown"); // empty: no preview
        QTest::addColumn<int>("writes");
        const QString change = QStringLiteral(
            "The write changes 1 of the controller's fields (the controller's value, then the "
            "page's):\n\nPedal Assist: Start Current [%]: 12 \u2192 15");
        QTest::newRow("written") << true << NewPAS << int(MsgResult::Write) << change << 3;
        QTest::newRow("cancelled") << true << NewPAS << int(MsgResult::Cancel) << change << 0;
        QTest::newRow("nothing changes")
            << true << PAS << int(MsgResult::Write)
            << "Nothing changes: the controller already holds what the pages show." << 3;
        QTest::newRow("switched off") << false << NewPAS << int(MsgResult::Write) << QString() << 3;
    }
    void writeFlashOfAnUnreadController() {
        QFETCH(bool, preview);
        QFETCH(QByteArray, pas);
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(int, writes);
        connectWindow(preview);
        TMainForm &form = *link->form;
        fillPages(pas, Throttle);
        link->w->hooks.answers << MsgResult(answer);

        form.btnWriteFlash->click();

        QVERIFY(link->awaitMessages(shown.isEmpty() || writes == 0 ? 1 : 2));
        QTRY_COMPARE(form.next_op, int(opIdle));
        if (!shown.isEmpty()) {
            const ShownMessage &question = link->w->messages.first();
            QCOMPARE(question.caption, QStringLiteral("Changes to Write"));
            QCOMPARE(question.text, shown);
        }
        // The blocks are read once, for the backup and the look; then the
        // writes are exactly the pages' blocks, or nothing at all.
        const QList<QByteArray> expected{BuildWriteRequest(blkBasic, Basic),
                                         BuildWriteRequest(blkPAS, pas),
                                         BuildWriteRequest(blkThrottle, Throttle)};
        QCOMPARE(writeFrames(), expected.mid(0, writes));
        QCOMPARE(link->sim.frames().mid(0, 3),
                 (QList<QByteArray>{BuildReadRequest(blkBasic), BuildReadRequest(blkPAS),
                                    BuildReadRequest(blkThrottle)}));
        if (writes == 0) {
            QVERIFY(form.Link->lastBackup().isEmpty());
            QCOMPARE(link->w->messages.size(), 1);
        } else {
            QVERIFY(link->w->texts().last().startsWith(QStringLiteral("Flash write successful")));
        }
    }

    // Pages read from this controller show what a write changes: no question.
    void noPreviewOnceRead() {
        connectWindow(true);
        TMainForm &form = *link->form;
        form.btnReadFlash->click();
        QVERIFY(link->awaitMessages(1));
        form.spePASStartCurr->setValue(15);
        link->w->messages.clear();

        form.btnPASWrite->click();

        QVERIFY(link->awaitMessages(1));
        QVERIFY(link->w->texts().first().startsWith(
            QStringLiteral("Pedal Assist flash write successful")));
    }
};

QTEST_MAIN(WriteTrustTest)
#include "tst_WriteTrust.moc"
