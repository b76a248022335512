// What the controller holds, and what a read-back finds when a write did not
// stick: pure values, no link.
#include "protocol/ControllerInfo.h"
#include "protocol/HeldValues.h"
#include "protocol/ParameterBlocks.h"
#include "support/BlockReplies.h"

#include <QTest>
#include <algorithm>

namespace {
// Takes the array by value, so the shared block constants stay as they are and calls can be nested
// to change several bytes. The index k must lie inside the data; values above 127 are stored as
// their low eight bits and need an unsigned cast when read back.
QByteArray with(QByteArray data, int k, int value) {
    data[k] = char(value);
    return data;
}

// The 25 is the maximum current: the row below that holds 30 expects 25 to be sent.
ControllerIdentity controller48V() {
    return DecodeIdentity(identityReply(2, 25));
}
} // namespace

// The slots start from the block constants, change single bytes through with(), and check the same
// field rules from three sides: the report after a write, the bytes a page cannot show, and the
// fields that differ from what is held. HeldValues needs reset() with an identity before take(),
// since limits such as the maximum current come from the controller.
class HeldValuesTest : public QObject {
    Q_OBJECT
private slots:
    void readBackNamesEveryFieldThatDidNotStick_data() {
        QTest::addColumn<int>("block");
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("report");
        QTest::newRow("number") << int(blkPAS) << with(PASData, 3, 4) << PASData
                                << "The controller acknowledged the Pedal Assist write but holds "
                                   "Start Current [%] 4, not 5.";
        QTest::newRow("list by the display's command")
            << int(blkPAS) << with(PASData, 2, 20) << PASData
            << "The controller acknowledged the Pedal Assist write but holds Speed Limit 20km/h, "
               "not By Display's Command.";
        // Byte 23 holds the meter type in its top two bits and the signals in the lower six. 0x42
        // is type 1 with 2 signals, so only the signals may be reported, not the type sharing the
        // byte.
        QTest::newRow("second field of a shared byte")
            << int(blkBasic) << with(BasicData, 23, 0x42) << BasicData
            << "The controller acknowledged the Basic write but holds Speed Meter Signals 2, "
               "not 1.";
        QTest::newRow("two fields")
            << int(blkThrottle) << with(with(ThrottleData, 0, 12), 5, 9) << ThrottleData
            << "The controller acknowledged the Throttle Handle write but holds Start Voltage "
               "[x100mV] 12, not 11; Start Current [%] 9, not 10.";
        // Brought into the field's range, 200 would read as 20, the same as what was sent, and the
        // report would say "20, not 20". Raw bytes keep the two apart.
        QTest::newRow("beyond the range the field shows")
            << int(blkPAS) << with(PASData, 3, 200) << with(PASData, 3, 20)
            << "The controller acknowledged the Pedal Assist write but holds Start Current [%] "
               "byte 200, not byte 20.";
    }
    void readBackNamesEveryFieldThatDidNotStick() {
        QFETCH(int, block);
        QFETCH(QByteArray, held);
        QFETCH(QByteArray, sent);
        QFETCH(QString, report);
        const auto mismatches =
            ReadBackMismatches(std::uint8_t(block), sent, held, controller48V());
        QVERIFY(!mismatches.isEmpty());
        QCOMPARE(ReadBackReport(std::uint8_t(block), mismatches), report);
        // The same bytes on both sides must give no mismatch, whatever the row sent.
        QVERIFY(ReadBackMismatches(std::uint8_t(block), sent, sent, controller48V()).isEmpty());
    }

    // Bytes a field cannot show: read and written back, they would change.
    void unshownBytes_data() {
        QTest::addColumn<int>("block");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("field"); // -1: none
        QTest::addColumn<int>("sent");
        QTest::newRow("every byte shown") << int(blkBasic) << BasicData << -1 << 0;
        // The byte counts half inches: 57 is 28.5 inches, shown as 29, which goes back as 58.
        QTest::newRow("a wheel of 28.5\"")
            << int(blkBasic) << with(BasicData, 22, 57) << int(FieldId::BasWheelDiam) << 58;
        // 0x81 is type 2 with 1 signal. The page sends that type as 3 and keeps the signal count,
        // giving 0xC1.
        QTest::newRow("speed-meter type 2")
            << int(blkBasic) << with(BasicData, 23, 0x81) << int(FieldId::BasSpdMtrType) << 0xC1;
        QTest::newRow("a current beyond the controller's maximum")
            << int(blkBasic) << with(BasicData, 1, 30) << int(FieldId::BasCurrLim) << 25;
        QTest::newRow("a number beyond the field's range")
            << int(blkPAS) << with(PASData, 3, 200) << int(FieldId::PASStartCurr) << 20;
        // A write refuses these, so they change nothing unseen.
        QTest::newRow("a list byte beyond the list")
            << int(blkPAS) << with(PASData, 4, 50) << -1 << 0;
        QTest::newRow("a cut-off the class does not offer")
            << int(blkBasic) << with(BasicData, 0, 7) << -1 << 0;
    }
    void unshownBytes() {
        QFETCH(int, block);
        QFETCH(QByteArray, data);
        QFETCH(int, field);
        QFETCH(int, sent);
        HeldValues held;
        held.reset(controller48V());
        held.take(std::uint8_t(block), data);
        const QList<UnshownByte> unshown = UnshownBytes(held);
        if (field < 0) {
            QVERIFY(unshown.isEmpty());
            return;
        }
        QCOMPARE(unshown.size(), 1);
        QCOMPARE(int(unshown[0].field), field);
        // Finds the changed byte by comparing with the unmodified block, so a row may alter only
        // one byte. Rows with a field must be Basic or Pedal Assist, as any block other than Basic
        // is compared with PASData.
        const auto k = std::mismatch(data.begin(), data.end(),
                                     (block == blkBasic ? BasicData : PASData).begin());
        QCOMPARE(int(unshown[0].held), int(std::uint8_t(*k.first)));
        QCOMPARE(int(unshown[0].sent), sent);

        // Written as read, the byte still changes; written as edited, it stands
        // as the byte it is.
        const QString before = QStringLiteral("byte %1").arg(unshown[0].held);
        // Nothing was edited here, yet one difference is expected, because writing the shown value
        // would replace the held byte.
        QList<FieldDifference> differences = HeldDifferences(held, held.values());
        QCOMPARE(differences.size(), 1);
        QCOMPARE(differences[0].before, before);
        Settings edited = held.values();
        edited.set(FieldId(field), 0);
        // A second edit, in Basic. In the Pedal Assist row the Basic block was never taken, so
        // this edit must not be counted there.
        edited.set(FieldId::BasAssist0SpdLim, 1);
        differences = HeldDifferences(held, edited);
        const bool basic = block == blkBasic;
        QCOMPARE(differences.size(), basic ? 2 : 1);
        // Differences come in field order. In a Basic row the tested field is therefore second
        // when its id is above BasAssist0SpdLim and first otherwise; in a Pedal Assist row it is
        // the only entry, at index 0.
        const FieldDifference &d = differences[basic && field > int(FieldId::BasAssist0SpdLim)];
        QCOMPARE(int(d.field), field);
        QCOMPARE(d.before, before);
        QCOMPARE(d.after, edited.text(FieldId(field)));
    }

    // The held values are the controller's, block by block; the pages differ
    // from them only in the blocks known.
    void heldValuesAndChangedFields() {
        HeldValues held;
        // After a reset the identity is known but no block is, so there is nothing yet to compare
        // the pages with.
        held.reset(controller48V());
        QVERIFY(!held.knows(blkBasic));
        QVERIFY(held.knownFields().none());

        // A cut-off that the class does not offer is still what the controller holds.
        held.take(blkBasic, with(BasicData, 0, 7));
        held.take(blkPAS, PASData.left(5)); // not a whole block: not taken
        QVERIFY(held.knows(blkBasic));
        QVERIFY(!held.knows(blkPAS));
        QVERIFY(!held.knowsAll());
        // The text is the held byte itself, though 7 is not among the cut-offs offered for this
        // controller.
        QCOMPARE(held.values().lowBattery(), QStringLiteral("7"));
        QCOMPARE(held.bytes(blkBasic), with(BasicData, 0, 7));
        QCOMPARE(held.knownFields(), FieldsOfBlock(blkBasic));

        // Starting from a copy of the held values means that only the edits below can show up as
        // changes.
        Settings pages = held.values();
        pages.set(FieldId::BasCurrLim, 21);  // a known block: changed
        pages.set(FieldId::PASStartCurr, 3); // an unknown block: not compared
        pages.setLowBattery(QStringLiteral("42"));
        FieldSet expected;
        expected.set(Index(FieldId::BasCurrLim));
        expected.set(Index(FieldId::BasLowBat));
        QCOMPARE(ChangedFields(pages, held), expected);

        // Once the block is known, its fields count.
        held.take(blkPAS, PASData);
        held.take(blkThrottle, ThrottleData);
        QVERIFY(held.knowsAll());
        // Copying again drops the earlier edits to the current limit and the low battery, so the
        // start current, ignored while its block was unknown, must now be the single change.
        pages = held.values();
        pages.set(FieldId::PASStartCurr, 3);
        QCOMPARE(ChangedFields(pages, held), FieldSet().set(Index(FieldId::PASStartCurr)));
    }
};

QTEST_GUILESS_MAIN(HeldValuesTest)
#include "tst_HeldValues.moc"
