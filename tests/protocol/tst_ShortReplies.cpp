// A delivery shorter than its reply's layout is not taken yet: the positions that
// never arrived would otherwise be decoded as zeros into the fields. It waits for
// the rest of its reply.
#include "support/ShownWindow.h"

#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "protocol/Frames.h"

namespace {
// What every field and display shows.
QStringList fieldTexts(const TMainForm &form) {
    QStringList texts;
    for (auto *f : form.findChildren<TNumberField *>())
        texts << f->objectName() + '=' + f->text();
    for (auto *f : form.findChildren<TFixedList *>())
        texts << f->objectName() + '=' + f->currentText();
    for (auto *f : form.findChildren<TDisplayField *>())
        texts << f->objectName() + '=' + f->text();
    texts << "cbbBasLowBat=" + form.cbbBasLowBat->text() + '/' +
                 form.cbbBasLowBat->items().join(',');
    return texts;
}
} // namespace

class ShortRepliesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ShownWindow> w;

private slots:
    void init() {
        w = std::make_unique<ShownWindow>();
        QVERIFY(w->active);
    }
    void cleanup() { w.reset(); }

    void shortDeliveries_data() {
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("handled");
        QTest::newRow("identity of 17 bytes") << int(opConnect) << int(blkInfo) << 17 << false;
        QTest::newRow("identity of 18 bytes") << int(opConnect) << int(blkInfo) << 18 << true;
        QTest::newRow("Basic read of 25 bytes") << int(opReadPage) << int(blkBasic) << 25 << false;
        QTest::newRow("Basic read of 26 bytes") << int(opReadPage) << int(blkBasic) << 26 << true;
        QTest::newRow("Pedal Assist read of 12 bytes")
            << int(opReadAll) << int(blkPAS) << 12 << false;
        QTest::newRow("Pedal Assist read of 13 bytes")
            << int(opReadAll) << int(blkPAS) << 13 << true;
        QTest::newRow("Throttle read of 7 bytes")
            << int(opReadPage) << int(blkThrottle) << 7 << false;
        QTest::newRow("Throttle read of 8 bytes")
            << int(opReadPage) << int(blkThrottle) << 8 << true;
        // A lone command byte would read as index 0, a rejection of the first field.
        QTest::newRow("Basic acknowledgement of 1 byte")
            << int(opWriteAll) << int(blkBasic) << 1 << false;
        QTest::newRow("Basic acknowledgement of 2 bytes")
            << int(opWriteAll) << int(blkBasic) << 2 << true;
        QTest::newRow("Pedal Assist acknowledgement of 1 byte")
            << int(opWritePage) << int(blkPAS) << 1 << false;
        QTest::newRow("Throttle acknowledgement of 1 byte")
            << int(opWritePage) << int(blkThrottle) << 1 << false;
    }
    void shortDeliveries() {
        QFETCH(int, pending);
        QFETCH(int, block);
        QFETCH(int, length);
        QFETCH(bool, handled);
        TMainForm &form = *w->form;
        form.next_op = pending;
        form.pending.expect(std::uint8_t(block), pending == opConnect ? ReplyKind::Identity
                                                 : pending == opReadPage || pending == opReadAll
                                                     ? ReplyKind::Read
                                                     : ReplyKind::Acknowledgement);
        form.cbbBasLowBat->setText(QStringLiteral("31"));
        const QStringList before = fieldTexts(form);
        // Bytes that decode into every field differently from the start state.
        QByteArray reply(length, char(0));
        reply[0] = char(block);
        for (int i = 2; i < length; ++i)
            reply[i] = char(0x37);

        w->deliver(reply);

        if (handled) {
            QVERIFY(fieldTexts(form) != before || !w->messages.isEmpty());
            // With no port, Read Flash cannot send its next request: that ends
            // it, so that the block commands are offered again.
            if (pending == opReadAll && block == blkPAS) {
                QCOMPARE(w->texts(), QStringList{QStringLiteral("Communication error!")});
                QCOMPARE(form.next_op, int(opIdle));
                QVERIFY(!form.pending.active());
            }
            return;
        }
        QCOMPARE(w->messages.size(), 0);
        QCOMPARE(form.next_op, pending);
        QCOMPARE(fieldTexts(form), before);
        QVERIFY(form.pending.active());
    }
};

QTEST_MAIN(ShortRepliesTest)
#include "tst_ShortReplies.moc"
