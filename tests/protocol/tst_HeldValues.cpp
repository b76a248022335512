// What the controller holds, and what a read-back finds when a write did not
// stick: pure values, no link.
#include "protocol/ControllerInfo.h"
#include "protocol/HeldValues.h"
#include "protocol/ParameterBlocks.h"
#include "support/BlockReplies.h"

#include <QTest>

namespace {
QByteArray with(QByteArray data, int k, int value) {
    data[k] = char(value);
    return data;
}

ControllerIdentity controller48V() {
    return DecodeIdentity(identityReply(2, 25));
}
} // namespace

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
        QTest::newRow("second field of a shared byte")
            << int(blkBasic) << with(BasicData, 23, 0x42) << BasicData
            << "The controller acknowledged the Basic write but holds Speed Meter Signals 2, "
               "not 1.";
        QTest::newRow("two fields")
            << int(blkThrottle) << with(with(ThrottleData, 0, 12), 5, 9) << ThrottleData
            << "The controller acknowledged the Throttle Handle write but holds Start Voltage "
               "[x100mV] 12, not 11; Start Current [%] 9, not 10.";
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
        QVERIFY(ReadBackMismatches(std::uint8_t(block), sent, sent, controller48V()).isEmpty());
    }

    // The held values are the controller's, block by block; the pages differ
    // from them only in the blocks known.
    void heldValuesAndChangedFields() {
        HeldValues held;
        held.reset(controller48V());
        QVERIFY(!held.knows(blkBasic));
        QVERIFY(held.knownFields().none());

        // A cut-off that the class does not offer is still what the controller holds.
        held.take(blkBasic, with(BasicData, 0, 7));
        held.take(blkPAS, PASData.left(5)); // not a whole block: not taken
        QVERIFY(held.knows(blkBasic));
        QVERIFY(!held.knows(blkPAS));
        QVERIFY(!held.knowsAll());
        QCOMPARE(held.values().lowBattery(), QStringLiteral("7"));
        QCOMPARE(held.bytes(blkBasic), with(BasicData, 0, 7));
        QCOMPARE(held.knownFields(), FieldsOfBlock(blkBasic));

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
        pages = held.values();
        pages.set(FieldId::PASStartCurr, 3);
        QCOMPARE(ChangedFields(pages, held), FieldSet().set(Index(FieldId::PASStartCurr)));
    }
};

QTEST_GUILESS_MAIN(HeldValuesTest)
#include "tst_HeldValues.moc"
