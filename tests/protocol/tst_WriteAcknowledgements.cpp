// Rejected fields reported in words, on their page, with the focus on them.
#include "support/ShownWindow.h"

#include "protocol/Frames.h"

class WriteAcknowledgementsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ShownWindow> w;

private slots:
    void init() {
        w = std::make_unique<ShownWindow>();
        QVERIFY(w->active);
    }
    void cleanup() { w.reset(); }

    // During Write Flash a rejection stops the chain where it is: no port restart
    // and no further request, so these run without a port.
    void rejections_data() {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message"); // empty: nothing reported
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        const int B = blkBasic, P = blkPAS, T = blkThrottle;
        QTest::newRow("Basic 0 low battery")
            << B << 0 << "Low Battery Protection out of range, please reset!" << 0
            << "cbbBasLowBat";
        QTest::newRow("Basic 3 is the speed limit of level 0")
            << B << 3 << "Speed Limit for PAS0 out of range, please reset!" << 0
            << "speBasAssist0SpdLim";
        QTest::newRow("Basic 20 current limit of level 9")
            << B << 20 << "Current Limit for PAS9 out of range, please reset!" << 0
            << "speBasAssist9CurrLim";
        QTest::newRow("Basic 22 wheel, spelt plese")
            << B << 22 << "Wheel Diameter out of range, plese reset!" << 0 << "cbbBasWheelDiam";
        QTest::newRow("Basic 23 signals")
            << B << 23 << "Speed Meter Signals out of range, please reset!" << 0
            << "speBasSpdMtrSig";
        QTest::newRow("Basic 25 is said as it is") << B << 25 << "" << -1 << "";
        QTest::newRow("Basic 255 is said as it is") << B << 255 << "" << -1 << "";
        QTest::newRow("PAS 1 assist level")
            << P << 1 << "Designated Assist Level error, please reset!" << 1 << "cbbPASDesigAssist";
        QTest::newRow("PAS 6 work mode")
            << P << 6 << "Work Mode error, please reset!" << 1 << "cbbPASWorkMode";
        QTest::newRow("PAS 10 keep current")
            << P << 10 << "Keep Current out of range, please reset!" << 1 << "spePASKeepCurr";
        QTest::newRow("PAS 12 is said as it is") << P << 12 << "" << -1 << "";
        QTest::newRow("Throttle 0 start voltage")
            << T << 0 << "Start Voltage out of range, please reset!" << 2 << "speThrStartVolt";
        QTest::newRow("Throttle 2 mode")
            << T << 2 << "Mode error, please reset!" << 2 << "cbbThrMode";
        QTest::newRow("Throttle 3 assist, shorter wording")
            << T << 3 << "Designated Assist error, please reset!" << 2 << "cbbThrAssistLvl";
        QTest::newRow("Throttle 4 speed limit")
            << T << 4 << "Speed Limit error, please reset!" << 2 << "edThrSpeedLim";
        QTest::newRow("Throttle 7 is said as it is") << T << 7 << "" << -1 << "";
    }
    void rejections() {
        QFETCH(int, block);
        QFETCH(int, index);
        QFETCH(QString, message);
        QFETCH(int, page);
        QFETCH(QString, focus);
        TMainForm &form = *w->form;
        // Start elsewhere: the page must change, and only after OK.
        const int pageBefore = page == 1 ? 2 : 1;
        form.pctrlProfile->setCurrentIndex(pageBefore);
        form.btnPortConnect->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form.btnPortConnect);
        form.next_op = opWriteAll;
        form.pending.expect(std::uint8_t(block), ReplyKind::Acknowledgement);

        w->deliver(QByteArray(1, char(block)) + char(index));

        // Either ends Write Flash: nothing more is sent after a block that was not stored.
        QCOMPARE(form.next_op, int(opIdle));
        QVERIFY(!form.pending.active());
        if (message.isEmpty()) {
            QCOMPARE(w->messages.size(), 1);
            QCOMPARE(w->messages[0].caption, QStringLiteral("ERROR"));
            QVERIFY2(w->messages[0].text.contains(QStringLiteral(" write with %1, which is neither "
                                                                 "a success nor a field it rejects")
                                                      .arg(index)),
                     qPrintable(w->messages[0].text));
            QCOMPARE(form.pctrlProfile->currentIndex(), pageBefore);
            QCOMPARE(QApplication::focusWidget(), form.btnPortConnect);
            return;
        }
        QCOMPARE(w->messages.size(), 1);
        const ShownMessage &shown = w->messages[0];
        QCOMPARE(shown.caption, QStringLiteral("Error"));
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.icon, MsgIcon::Warning);
        QCOMPARE(shown.page, pageBefore);
        QCOMPARE(shown.focus, form.btnPortConnect);
        QCOMPARE(form.pctrlProfile->currentIndex(), page);
        QTRY_COMPARE(QApplication::focusWidget(), form.findChild<QWidget *>(focus));
    }
};

QTEST_MAIN(WriteAcknowledgementsTest)
#include "tst_WriteAcknowledgements.moc"
