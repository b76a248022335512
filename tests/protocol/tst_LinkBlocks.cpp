// Reading and writing the three parameter blocks through the real window and
// serial link, with the controller simulator on a pseudo-terminal: the fields
// that reads fill, the bytes that writes put on the wire, rejected fields, a
// READ pressed during Read Flash, short replies, and requests refused by a
// port that is gone.
#include "support/SimWindow.h"

#include "protocol/Frames.h"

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
        QCOMPARE(form.next_op, int(opWriteAll));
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

    // The reply still awaited is handled as the reply of a single read; the reply
    // to the new request then finds next_op at opIdle.
    void readPressedDuringReadFlash() {
        connectWindow();
        QVERIFY(link->sim.command("set basic " + BasicHex));
        QVERIFY(link->sim.command("set throttle " + ThrottleHex));
        // Each reply 300 ms after the line is free: two deliveries, not one.
        QVERIFY(link->sim.command("fault split at=0 pause=300 answers=all"));
        TMainForm &form = *link->form;
        const QMap<QString, QString> pasBefore = PageFields(form.tabPedalAssist);
        const QMap<QString, QString> throttleBefore = PageFields(form.tabThrottleHandle);
        const qsizetype chunksBefore = link->chunks.size();

        form.btnReadFlash->click();
        form.btnThrRead->click();

        QVERIFY(link->awaitChunks(chunksBefore + 2));
        QCOMPARE(quint8(link->chunks.last().at(0)), blkThrottle);
        QCOMPARE(link->w->texts(), QStringList{"Basic flash read successful"});
        QCOMPARE(form.next_op, int(opIdle));
        QCOMPARE(PageFields(form.tabGeneral), BasicShown());
        QCOMPARE(PageFields(form.tabPedalAssist), pasBefore);
        QCOMPARE(PageFields(form.tabThrottleHandle), throttleBefore);

        // The chain ended with the Basic reply: no Pedal Assist request stands
        // before this one.
        QVERIFY(link->sim.command("fault none"));
        form.btnPASRead->click();
        QVERIFY(link->awaitMessages(2));
        QCOMPARE(link->w->texts().last(), QStringLiteral("Pedal Assist flash read successful"));
        QCOMPARE(link->sim.frames(),
                 (QList<QByteArray>{ReadRequest(blkBasic), ReadRequest(blkThrottle),
                                    ReadRequest(blkPAS)}));
    }

    // A reply cut by a pause arrives as two deliveries: the first is shorter than
    // its layout, the second begins with no reply's first byte. Both are ignored.
    void shortReplyIsIgnored_data() {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("cutAt");
        QTest::addColumn<int>("pending");
        QTest::addColumn<QString>("message"); // when the whole reply comes
        QTest::newRow("Basic read, 3 of 27 bytes")
            << "btnBasRead" << 3 << int(opReadPage) << "Basic flash read successful";
        QTest::newRow("Throttle Handle read, one byte short")
            << "btnThrRead" << 7 << int(opReadPage) << "Throttle Handle flash read successful";
        QTest::newRow("Pedal Assist acknowledgement without its index")
            << "btnPASWrite" << 1 << int(opWritePage) << "Pedal Assist flash write successful";
    }
    void shortReplyIsIgnored() {
        QFETCH(QString, buttonName);
        QFETCH(int, cutAt);
        QFETCH(int, pending);
        QFETCH(QString, message);
        connectWindow();
        TMainForm &form = *link->form;
        FillFieldsForWriting(form);
        const QMap<QString, QString> before = AllFields(form);
        // Long enough a pause that a busy machine still sees two deliveries.
        QVERIFY(link->sim.command(QStringLiteral("fault split at=%1 pause=400").arg(cutAt)));
        const qsizetype chunksBefore = link->chunks.size();

        button(buttonName)->click();

        QVERIFY(link->awaitChunks(chunksBefore + 2));
        QCOMPARE(link->chunks[chunksBefore].size(), cutAt);
        QVERIFY(link->w->messages.isEmpty());
        QCOMPARE(form.next_op, pending);
        QCOMPARE(AllFields(form), before);
        QCOMPARE(form.pctrlProfile->currentIndex(), 0);

        // The link goes on working: the same request, answered whole.
        button(buttonName)->click();
        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->texts(), QStringList{message});
    }

    // The adapter is unplugged while a success message is open: the port cannot
    // be opened again after the reply, and later requests find it closed.
    void requestsRefusedByAClosedPort() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString port = dir.filePath(QStringLiteral("ttyQuorvel"));
        connectWindow({"--no-pacing", "--link", port}, port);
        TMainForm &form = *link->form;
        FillFieldsForWriting(form);
        link->w->onMessage = [&](const MessageRequest &r) {
            if (r.text == QLatin1String("Basic flash write successful")) {
                QVERIFY(link->sim.hangUp());
                QVERIFY(QFile::remove(port));
            }
        };

        form.btnBasWrite->click();

        QVERIFY(link->awaitMessages(2));
        QCOMPARE(link->w->texts(),
                 (QStringList{"Basic flash write successful", "Error opening serial port."}));
        QCOMPARE(link->w->messages[1].caption, QCoreApplication::applicationName());
        QCOMPARE(link->w->messages[1].icon, MsgIcon::Error);
        QVERIFY(!form.CommPort->IsOpen());
        QCOMPARE(form.next_op, int(opIdle));
        QVERIFY(form.btnThrWrite->isEnabled());

        form.btnThrWrite->click();
        QCOMPARE(link->w->messages.size(), 3);
        QCOMPARE(link->w->messages[2].caption, QStringLiteral("ERROR"));
        QCOMPARE(link->w->messages[2].text, QStringLiteral("Cannot send to controller!"));
        QCOMPARE(link->w->messages[2].icon, MsgIcon::Error);
        QCOMPARE(form.next_op, int(opWritePage));

        form.btnReadFlash->click();
        QCOMPARE(link->w->messages.size(), 4);
        QCOMPARE(link->w->messages[3].caption, QStringLiteral("ERROR"));
        QCOMPARE(link->w->messages[3].text, QStringLiteral("Communication error!"));
        QCOMPARE(form.next_op, int(opReadAll));
    }
};

QTEST_MAIN(LinkBlocksTest)
#include "tst_LinkBlocks.moc"
