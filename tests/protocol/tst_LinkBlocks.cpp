// Reading and writing the three parameter blocks through the real window and
// serial link, with the controller simulator on a pseudo-terminal: the fields
// that reads fill, the bytes that writes put on the wire, rejected fields, a
// READ pressed during Read Flash, a READ and a WRITE pressed at once, split
// replies, a silent controller, and a line that is lost.
#include "link/ControllerLink.h"
#include "support/SimWindow.h"

#include "protocol/Frames.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Blocks as the controller holds them, and what the window shows after reading
// them (every value differs from the one the window starts with). The identity
// is the simulator's: 48 V (low battery 38 to 43), 25 A.
const QString BasicHex =
    QStringLiteral("28 16 05 0F 19 23 2D 37 41 4B 55 5F 0A 14 1E 28 32 3C 46 50 5A 63 39 8A");
const QString PASHex = QStringLiteral("03 05 19 0C 06 2A 2D 1E 05 28 4B");
const QString ThrottleHex = QStringLiteral("0E 2C 01 07 1E 28");

QMap<QString, QString> BasicShown() {
    QMap<QString, QString> shown{
        {"cbbBasLowBat", "40"},
        {"speBasCurrLim", "22"},
        {"cbbBasWheelDiam", "29"}, // 57 half inches, rounded up
        {"cbbBasSpdMtrType", "By Motor Phase"},
        {"speBasSpdMtrSig", "10"},
    };
    const QStringList current{"5", "15", "25", "35", "45", "55", "65", "75", "85", "95"};
    const QStringList speed{"10", "20", "30", "40", "50", "60", "70", "80", "90", "99"};
    for (int level = 0; level < 10; ++level) {
        shown.insert(QStringLiteral("speBasAssist%1CurrLim").arg(level), current[level]);
        shown.insert(QStringLiteral("speBasAssist%1SpdLim").arg(level), speed[level]);
    }
    return shown;
}

QMap<QString, QString> PASShown() {
    return {
        {"cbbPASPedalSensType", "DoubleSignal-24"},
        {"cbbPASDesigAssist", "5"},
        {"cbbPASSpdLim", "25km/h"},
        {"spePASStartCurr", "12"},
        {"cbbPASSlowStartMode", "6"},
        {"spePASStartDeg", "42"},
        {"cbbPASWorkMode", "45"},
        {"spePASStopDelay", "30"},
        {"spePASCurrDecay", "5"},
        {"spePASStopDecay", "40"},
        {"spePASKeepCurr", "75"},
    };
}

QMap<QString, QString> ThrottleShown() {
    return {
        {"speThrStartVolt", "14"}, {"speThrEndVolt", "44"},     {"cbbThrMode", "Current"},
        {"cbbThrAssistLvl", "7"},  {"edThrSpeedLim", "30km/h"}, {"speThrStartCurr", "40"},
    };
}

QMap<QString, QString> ShownOnPage(int page) {
    switch (page) {
    case 0:
        return BasicShown();
    case 1:
        return PASShown();
    default:
        return ThrottleShown();
    }
}

// The editor's content for writes, and the frames it becomes.
void FillFieldsForWriting(TMainForm &form) {
    form.cbbBasLowBat->setText(QStringLiteral("39"));
    form.speBasCurrLim->setValue(24);
    for (int level = 0; level < 10; ++level) {
        form.assistCurrLim(level)->setValue(3 + 10 * level);
        form.assistSpdLim(level)->setValue(8 + 10 * level);
    }
    form.cbbBasWheelDiam->setCurrentIndex(form.cbbBasWheelDiam->indexOfText("700C"));
    form.cbbBasSpdMtrType->setCurrentIndex(form.cbbBasSpdMtrType->indexOfText("By Motor Phase"));
    form.speBasSpdMtrSig->setValue(12);

    form.cbbPASPedalSensType->setCurrentIndex(
        form.cbbPASPedalSensType->indexOfText("DH-Sensor-12"));
    form.cbbPASDesigAssist->setCurrentIndex(form.cbbPASDesigAssist->indexOfText("3"));
    form.cbbPASSpdLim->setCurrentIndex(form.cbbPASSpdLim->indexOfText("32km/h"));
    form.spePASStartCurr->setValue(7);
    form.cbbPASSlowStartMode->setCurrentIndex(form.cbbPASSlowStartMode->indexOfText("5"));
    form.spePASStartDeg->setValue(24);
    form.cbbPASWorkMode->setCurrentIndex(form.cbbPASWorkMode->indexOfText("Undeterminated"));
    form.spePASStopDelay->setValue(200);
    form.spePASCurrDecay->setValue(3);
    form.spePASStopDecay->setValue(0);
    form.spePASKeepCurr->setValue(55);

    // Start 1.1 V, end 3.5 V, speed mode, both by display, 10 %: 16 54 06 0B 23 00 FF FF 0A 90.
    form.speThrStartVolt->setValue(11);
    form.speThrEndVolt->setValue(35);
    form.cbbThrMode->setCurrentIndex(form.cbbThrMode->indexOfText("Speed"));
    form.cbbThrAssistLvl->setCurrentIndex(
        form.cbbThrAssistLvl->indexOfText("By Display's Command"));
    form.edThrSpeedLim->setCurrentIndex(form.edThrSpeedLim->indexOfText("By Display's Command"));
    form.speThrStartCurr->setValue(10);
}

const QByteArray BasicWrite = QByteArray::fromHex("16 52 18 27 18 03 0D 17 21 2B 35 3F 49 53 5D"
                                                  "08 12 1C 26 30 3A 44 4E 58 62 37 CC 9E");
const QByteArray PASWrite = QByteArray::fromHex("16 53 0B 01 03 20 07 05 18 FF C8 03 00 37 A7");
const QByteArray ThrottleWrite = QByteArray::fromHex("16 54 06 0B 23 00 FF FF 0A 90");

QByteArray Data(const QByteArray &writeRequest) {
    return writeRequest.mid(3, writeRequest.size() - 4);
}

QByteArray ReadRequest(std::uint8_t block) {
    return QByteArray(1, char(reqRead)) + char(block);
}

} // namespace

class LinkBlocksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SimWindow> link;

    // The window connected to a controller that answers at once.
    void connectWindow(const QStringList &simArguments = {"--no-pacing"},
                       const QString &port = {}) {
        link = std::make_unique<SimWindow>(simArguments);
        QVERIFY2(link->start(port), qPrintable(link->error));
        // These cases hold the link to the bare requests: with backups and
        // read-back off, a write is its frame and its acknowledgement alone.
        link->form->Link->backupBeforeWriting = false;
        link->form->Link->readBackAfterWriting = false;
        QVERIFY2(link->connectLink(), qPrintable(link->error));
        link->sim.clearFrames();
    }

    QPushButton *button(const QString &name) const {
        return link->form->findChild<QPushButton *>(name);
    }

private slots:
    void cleanup() { link.reset(); }

    void singleReadFillsItsPage_data() {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("setBlock");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("block");
        QTest::addColumn<QString>("message");
        QTest::newRow("Basic") << "btnBasRead"
                               << "set basic " + BasicHex << 0 << int(blkBasic)
                               << "Basic flash read successful";
        QTest::newRow("Pedal Assist")
            << "btnPASRead"
            << "set pas " + PASHex << 1 << int(blkPAS) << "Pedal Assist flash read successful";
        QTest::newRow("Throttle Handle") << "btnThrRead"
                                         << "set throttle " + ThrottleHex << 2 << int(blkThrottle)
                                         << "Throttle Handle flash read successful";
    }
    void singleReadFillsItsPage() {
        QFETCH(QString, buttonName);
        QFETCH(QString, setBlock);
        QFETCH(int, page);
        QFETCH(int, block);
        QFETCH(QString, message);
        connectWindow();
        QVERIFY(link->sim.command(setBlock));
        TMainForm &form = *link->form;
        QMap<QString, QString> expected = AllFields(form);
        expected.insert(ShownOnPage(page));

        button(buttonName)->click();

        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->texts(), QStringList{message});
        QCOMPARE(link->w->messages[0].caption, QStringLiteral("Information"));
        QCOMPARE(link->w->messages[0].icon, MsgIcon::Information);
        QCOMPARE(AllFields(form), expected);
        QCOMPARE(link->sim.frames(), QList<QByteArray>{ReadRequest(std::uint8_t(block))});
        QCOMPARE(form.next_op, int(opIdle));
        QVERIFY(form.CommPort->IsOpen());
    }

    void readFlashFillsAllThreePages() {
        connectWindow();
        QVERIFY(link->sim.command("set basic " + BasicHex));
        QVERIFY(link->sim.command("set pas " + PASHex));
        QVERIFY(link->sim.command("set throttle " + ThrottleHex));
        TMainForm &form = *link->form;

        form.btnReadFlash->click();

        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->texts(), QStringList{"Flash read successful"});
        QCOMPARE(link->w->messages[0].caption, QStringLiteral("Information"));
        QCOMPARE(PageFields(form.tabGeneral), BasicShown());
        QCOMPARE(PageFields(form.tabPedalAssist), PASShown());
        QCOMPARE(PageFields(form.tabThrottleHandle), ThrottleShown());
        QCOMPARE(link->sim.frames(), (QList<QByteArray>{ReadRequest(blkBasic), ReadRequest(blkPAS),
                                                        ReadRequest(blkThrottle)}));
        QCOMPARE(form.next_op, int(opIdle));
    }

    void writeFlashPutsEveryByteOnTheWire() {
        connectWindow();
        TMainForm &form = *link->form;
        FillFieldsForWriting(form);
        const QMap<QString, QString> before = AllFields(form);

        form.btnWriteFlash->click();

        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->texts(), QStringList{"Flash write successful"});
        QCOMPARE(link->w->messages[0].caption, QStringLiteral("Information"));
        QCOMPARE(link->w->messages[0].icon, MsgIcon::Information);
        const QList<QByteArray> frames = link->sim.frames();
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames[0].toHex(' '), BasicWrite.toHex(' '));
        QCOMPARE(frames[1].toHex(' '), PASWrite.toHex(' '));
        QCOMPARE(frames[2].toHex(' '), ThrottleWrite.toHex(' '));
        QCOMPARE(link->sim.block("basic"), Data(BasicWrite));
        QCOMPARE(link->sim.block("pas"), Data(PASWrite));
        QCOMPARE(link->sim.block("throttle"), Data(ThrottleWrite));
        QCOMPARE(form.next_op, int(opIdle));
        QCOMPARE(AllFields(form), before);
    }

    void rejectedPedalAssistFieldStopsWriteFlash_data() {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("number field, start current 7 above 5")
            << "limit pas 3 1 5"
            << "Start Current out of range, please reset!"
            << "spePASStartCurr";
        QTest::newRow("list, work mode by display no longer taken")
            << "limit pas 6 10 80"
            << "Work Mode error, please reset!"
            << "cbbPASWorkMode";
    }
    void rejectedPedalAssistFieldStopsWriteFlash() {
        QFETCH(QString, limit);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        connectWindow();
        QVERIFY(link->sim.command(limit));
        const QByteArray storedPAS = link->sim.block("pas");
        TMainForm &form = *link->form;
        FillFieldsForWriting(form);
        form.pctrlProfile->setCurrentIndex(2);

        form.btnWriteFlash->click();

        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->messages.size(), 1);
        const ShownMessage &shown = link->w->messages[0];
        QCOMPARE(shown.caption, QStringLiteral("Error"));
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.icon, MsgIcon::Warning);
        QCOMPARE(shown.page, 2); // the page changes only after OK
        QCOMPARE(form.pctrlProfile->currentIndex(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), form.findChild<QWidget *>(focus));
        // The rejection ends Write Flash: the block commands are offered again.
        QCOMPARE(form.next_op, int(opIdle));
        QVERIFY(form.btnWriteFlash->isEnabled());
        QCOMPARE(link->sim.block("basic"), Data(BasicWrite));
        QCOMPARE(link->sim.block("pas"), storedPAS);

        // Requests go out in order: a Throttle Handle write sent by the chain would
        // stand before this read.
        form.btnThrRead->click();
        QVERIFY(link->awaitMessages(2));
        QCOMPARE(link->w->texts().last(), QStringLiteral("Throttle Handle flash read successful"));
        QCOMPARE(link->sim.frames(),
                 (QList<QByteArray>{BasicWrite, PASWrite, ReadRequest(blkThrottle)}));
    }

    // One request at a time: while Read Flash runs, no block command can start.
    void blockCommandsWaitForTheRunningOperation() {
        connectWindow();
        QVERIFY(link->sim.command("set basic " + BasicHex));
        QVERIFY(link->sim.command("set pas " + PASHex));
        QVERIFY(link->sim.command("set throttle " + ThrottleHex));
        TMainForm &form = *link->form;

        form.btnReadFlash->click();

        for (QPushButton *b : form.blockButtons())
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(!form.mnLoad->isEnabled());
        form.btnThrRead->click(); // disabled: nothing happens
        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->texts(), QStringList{"Flash read successful"});
        QCOMPARE(link->sim.frames(), (QList<QByteArray>{ReadRequest(blkBasic), ReadRequest(blkPAS),
                                                        ReadRequest(blkThrottle)}));
        QMap<QString, QString> all = ShownOnPage(0);
        all.insert(ShownOnPage(1));
        all.insert(ShownOnPage(2));
        QCOMPARE(AllFields(form), all);
        for (QPushButton *b : form.blockButtons())
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(form.mnLoad->isEnabled());
    }

    // A Basic READ, then WRITE as soon as the read is done: the read reply's
    // length byte (24) equals the Basic success index, but only the write's
    // acknowledgement decides its message.
    void readThenWriteIsDecidedByTheAcknowledgement() {
        connectWindow();
        QVERIFY(link->sim.command("set basic " + BasicHex));
        QVERIFY(link->sim.command("limit basic 1 1 20")); // the current limit 24 is rejected
        TMainForm &form = *link->form;
        FillFieldsForWriting(form);
        const QMap<QString, QString> filled = AllFields(form);
        // The read reply is held back until after the write has gone out.
        QVERIFY(link->sim.command("fault split at=0 pause=400"));
        form.btnBasRead->click();
        form.btnBasWrite->click(); // disabled while the read runs
        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->texts(), QStringList{"Basic flash read successful"});
        FillFieldsForWriting(form);
        QCOMPARE(AllFields(form), filled);

        form.btnBasWrite->click();

        QVERIFY(link->awaitMessages(2));
        QCOMPARE(link->w->texts().last(),
                 QStringLiteral("Current Limit out of range, please reset!"));
        QCOMPARE(link->sim.frames(), (QList<QByteArray>{ReadRequest(blkBasic), BasicWrite}));
    }

    // A reply cut by a pause arrives as two deliveries; they are joined and the
    // block asked for is decoded once, also when the tail starts with the first
    // byte of another block's reply.
    void splitReplyIsJoined_data() {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("cutAt");
        QTest::addColumn<QString>("message");
        for (int cut = 1; cut < 26; ++cut)
            QTest::newRow(qPrintable(QStringLiteral("Basic read cut after %1").arg(cut)))
                << "btnBasRead"
                << "" << cut << "Basic flash read successful";
        // The tail of a Basic reply that begins with a Pedal Assist, a Basic and a
        // Throttle Handle reply's first byte: an assist current of 83, 82 and 84 %.
        for (int first : {0x53, 0x52, 0x54})
            QTest::newRow(
                qPrintable(QStringLiteral("Basic read, tail starts with %1").arg(first, 0, 16)))
                << "btnBasRead"
                << QStringLiteral("set basic 28 16 %1 0F 19 23 2D 37 41 4B 55 5F 0A "
                                  "14 1E 28 32 3C 46 50 5A 63 39 8A")
                       .arg(first, 2, 16)
                << 4 << "Basic flash read successful";
        QTest::newRow("Throttle Handle read, one byte short")
            << "btnThrRead"
            << "" << 7 << "Throttle Handle flash read successful";
        QTest::newRow("Pedal Assist acknowledgement without its index")
            << "btnPASWrite"
            << "" << 1 << "Pedal Assist flash write successful";
    }
    void splitReplyIsJoined() {
        QFETCH(QString, buttonName);
        QFETCH(QString, set);
        QFETCH(int, cutAt);
        QFETCH(QString, message);
        connectWindow();
        QVERIFY(link->sim.command(set.isEmpty() ? "set basic " + BasicHex : set));
        QVERIFY(link->sim.command("set throttle " + ThrottleHex));
        TMainForm &form = *link->form;
        FillFieldsForWriting(form);
        const QMap<QString, QString> before = AllFields(form);
        // 150 ms cut a reply in two; a loaded machine needs more to see it so.
        QVERIFY(link->sim.command(QStringLiteral("fault split at=%1 pause=300").arg(cutAt)));
        const qsizetype chunksBefore = link->chunks.size();

        button(buttonName)->click();

        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->texts(), QStringList{message});
        QCOMPARE(link->chunks.size(), chunksBefore + 2);
        QCOMPARE(link->chunks[chunksBefore].size(), qsizetype(cutAt));
        QCOMPARE(form.next_op, int(opIdle));
        if (buttonName == QLatin1String("btnBasRead")) {
            QMap<QString, QString> expected = BasicShown();
            if (!set.isEmpty())
                expected.insert("speBasAssist0CurrLim",
                                QString::number(set.mid(16, 2).toInt(nullptr, 16)));
            QCOMPARE(PageFields(form.tabGeneral), expected);
            // Nothing of the other pages moved.
            QMap<QString, QString> others = AllFields(form);
            QMap<QString, QString> othersBefore = before;
            for (const QString &name : expected.keys()) {
                others.remove(name);
                othersBefore.remove(name);
            }
            QCOMPARE(others, othersBefore);
        }
    }

    // A controller that does not answer: the operation ends with a message that
    // names the block, and the next command works. A write that is not
    // acknowledged is read to find out whether it was stored; when that read
    // gets no answer either, it is not known.
    void silentControllerTimesOut_data() {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("boundMs");
        QTest::addColumn<QString>("message");
        QTest::newRow("Pedal Assist read")
            << "btnPASRead"
            << "fault silent" << 3000
            << "The controller did not answer the Pedal Assist read. Check the cable and the "
               "controller's power, then try again.";
        QTest::newRow("Basic write, stored")
            << "btnBasWrite"
            << "fault silent" << 3000
            << "The controller did not acknowledge the Basic write; reading it back shows it was "
               "stored.";
        QTest::newRow("Basic write, not known")
            << "btnBasWrite"
            << "fault silent answers=2" << 4500
            << "The controller did not acknowledge the Basic write, and did not answer its "
               "read-back either. It is not known whether Basic was written. Check the cable and "
               "the controller's power, then try again.";
    }
    void silentControllerTimesOut() {
        QFETCH(QString, buttonName);
        QFETCH(QString, fault);
        QFETCH(int, boundMs);
        QFETCH(QString, message);
        connectWindow();
        TMainForm &form = *link->form;
        FillFieldsForWriting(form);
        QVERIFY(link->sim.command(fault));
        QElapsedTimer clock;
        clock.start();

        button(buttonName)->click();

        QVERIFY(link->awaitMessages(1));
        QVERIFY2(clock.elapsed() < boundMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(link->w->messages[0].caption, QStringLiteral("ERROR"));
        QCOMPARE(link->w->texts(), QStringList{message});
        QCOMPARE(form.next_op, int(opIdle));
        QVERIFY(form.btnReadFlash->isEnabled());

        form.btnThrRead->click();
        QVERIFY(link->awaitMessages(2));
        QCOMPARE(link->w->texts().last(), QStringLiteral("Throttle Handle flash read successful"));
    }

    // The controller's side hangs up: the message says what was written, and
    // the window is back to the state before Connect. Without an operation
    // running, the loss is said once.
    void lostLine_data() {
        QTest::addColumn<bool>("duringWriteFlash");
        QTest::addColumn<QString>("message");
        QTest::newRow("during Write Flash")
            << true
            << "The connection was lost during Write Flash: Basic and Pedal Assist were written; "
               "it is not known whether Throttle Handle was written.";
        QTest::newRow("while idle") << false
                                    << "The connection to the controller was lost. Check the "
                                       "cable and the adapter, then connect again.";
    }
    void lostLine() {
        QFETCH(bool, duringWriteFlash);
        QFETCH(QString, message);
        connectWindow();
        TMainForm &form = *link->form;
        FillFieldsForWriting(form);

        if (duringWriteFlash) {
            // Basic and Pedal Assist are acknowledged; the line is lost while
            // Throttle Handle's acknowledgement is awaited.
            QVERIFY(link->sim.command("fault hangup after=0 skip=2"));
            form.btnWriteFlash->click();
        } else {
            QVERIFY(link->sim.hangUp());
        }

        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->messages[0].caption, QStringLiteral("ERROR"));
        QCOMPARE(link->w->texts(), QStringList{message});
        QVERIFY(!form.CommPort->IsOpen());
        QVERIFY(form.btnPortConnect->isEnabled());
        QVERIFY(!form.btnPortDisconnect->isEnabled());
        for (QPushButton *b : form.blockButtons())
            QVERIFY(!b->isEnabled());
        QCOMPARE(form.next_op, int(opIdle));
        // Connect works again once the controller is back.
        QVERIFY(link->sim.replug());
        link->w->hooks.setCommandLinePorts({link->sim.portPath()});
        form.imgSearchPortsClick();
        QVERIFY2(link->connectLink(), qPrintable(link->error));
    }
};

QTEST_MAIN(LinkBlocksTest)
#include "tst_LinkBlocks.moc"
