// A write to a controller whose blocks were not read onto the pages first shows
// what it would change, through the real window against the controller
// simulator: Write (the default) sends exactly the write's frames, Cancel sends
// none, nothing to change is said, and the File menu's switch turns it off.
#include "link/ControllerLink.h"
#include "support/SimWindow.h"

#include "app/PageFields.h"
#include "protocol/Frames.h"
#include "protocol/HeldValues.h"

#include <QAction>
#include <QTemporaryDir>

namespace {
// What the simulator holds (valid for its 48 V, 25 A).
const QByteArray Basic =
    QByteArray::fromHex("28 16 05 0F 19 23 2D 37 41 4B 55 5F 0A 14 1E 28 32 3C 46 50 5A 63 38 4A");
const QByteArray PAS = QByteArray::fromHex("03 05 19 0C 06 2A 2D 1E 05 28 4B");
const QByteArray Throttle = QByteArray::fromHex("0E 2C 01 07 1E 28");
// The pages: Pedal Assist's start current 15 where the controller holds 12.
const QByteArray NewPAS = QByteArray::fromHex("03 05 19 0F 06 2A 2D 1E 05 28 4B");

QList<QByteArray> writeFrames(const ControllerSim &sim) {
    QList<QByteArray> writes;
    for (const QByteArray &frame : sim.frames())
        if (frame.startsWith(char(reqWrite)))
            writes << frame;
    return writes;
}
} // namespace

class WritePreviewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SimWindow> link;
    QTemporaryDir backups;

    void connectWindow(bool preview) {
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

    void fillPages(const QByteArray &pas) {
        Settings pages;
        pages.identity = link->form->Identity;
        TakeBlockBytes(pages, blkBasic, Basic);
        TakeBlockBytes(pages, blkPAS, pas);
        TakeBlockBytes(pages, blkThrottle, Throttle);
        ApplySettings(*link->form, pages, FieldSet().set(), LowBatteryTake::Text);
    }

private slots:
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
        fillPages(pas);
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
        QCOMPARE(writeFrames(link->sim), expected.mid(0, writes));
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

QTEST_MAIN(WritePreviewTest)
#include "tst_WritePreview.moc"
