// Rejected fields reported in words, on their page, with the focus on them. The
// window's link talks to a controller held in memory that answers every write
// of the page with the index under test.
#include "support/ShownWindow.h"

#include "app/fields/TLowBatteryBox.h"
#include "link/ControllerLink.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "support/ScriptedTransport.h"
#include <QAction>

#include <QTimer>

namespace {
// The argument 16 counts the two head bytes and 14 characters, while the length byte \x10 counts
// those characters plus the 2 and 25 appended after them. The escape ends before T because T is no
// hex digit; a text starting with 0-9 or A-F would be drawn into it.
QByteArray framedIdentity() {
    // A 48 V controller of 25 A.
    QByteArray reply = QByteArray("\x51\x10TMSLQRVL121023", 16) + char(2) + char(25);
    // The sum runs over block, length and data: 1066 here, of which the low byte, 0x2A, is sent.
    unsigned sum = 0;
    for (char c : reply)
        sum += std::uint8_t(c);
    return reply + char(sum & 0xFF);
}
} // namespace

// For each row, init connects a new window to a new transport, then rejections sets the index,
// clicks Write and follows the error message to the rejected field.
class WriteAcknowledgementsTest : public QObject {
    Q_OBJECT
    ScriptedTransport *line = nullptr;
    // Owns the window and, through the parent set in init, the transport too, so resetting it in
    // cleanup ends both.
    std::unique_ptr<ShownWindow> w;
    int index = 0;

private slots:
    void init() {
        line = new ScriptedTransport;
        // Answered once the request has gone out, as a line answers.
        line->onSend = [this](const QByteArray &frame) {
            // Byte 1 of a write request is its block. The answer repeats it with the index, read
            // when the request is sent: index 4 for the throttle block gives 54 04.
            const QByteArray answer = frame == BuildIdentityRequest()
                                          ? framedIdentity()
                                          : QByteArray(1, frame[1]) + char(index);
            // The answer is captured by value because frame is only a reference. With line as
            // context, the call is dropped if the transport is gone by then.
            QTimer::singleShot(0, line, [this, answer] { line->deliver(answer); });
        };
        w = std::make_unique<ShownWindow>(std::function<void(TestHooks &)>(), line);
        line->setParent(w->form.get());
        QVERIFY(w->active);
        // Keeps the write the only request after the identity one; the count of two frames in
        // rejections relies on it.
        w->form->Link->backupBeforeWriting = false;
        // The rejection itself is under test, not the look at what changes.
        w->form->mnShowChangesBeforeWriting->setChecked(false);
        w->form->btnPortConnect->click();
        QTRY_VERIFY(w->form->Link->connected());
        w->form->cbbBasLowBat->setText(QStringLiteral("39"));
    }
    void cleanup() { w.reset(); }

    void rejections_data() {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message"); // empty: nothing reported
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        const int B = blkBasic, P = blkPAS, T = blkThrottle;
        // Index 0 names a field like any other index; it does not mean that the write succeeded.
        QTest::newRow("Basic 0 low battery")
            << B << 0 << "Low Battery Protection out of range, please reset!" << 0
            << "cbbBasLowBat";
        QTest::newRow("Basic 3 is the speed limit of level 0")
            << B << 3 << "Speed Limit for PAS0 out of range, please reset!" << 0
            << "speBasAssist0SpdLim";
        QTest::newRow("Basic 20 current limit of level 9")
            << B << 20 << "Current Limit for PAS9 out of range, please reset!" << 0
            << "speBasAssist9CurrLim";
        // Texts are compared letter for letter, so this spelling and the one in the program have
        // to change together.
        QTest::newRow("Basic 22 wheel, spelt plese")
            << B << 22 << "Wheel Diameter out of range, plese reset!" << 0 << "cbbBasWheelDiam";
        QTest::newRow("Basic 23 signals")
            << B << 23 << "Speed Meter Signals out of range, please reset!" << 0
            << "speBasSpdMtrSig";
        QTest::newRow("PAS 1 assist level")
            << P << 1 << "Designated Assist Level error, please reset!" << 1 << "cbbPASDesigAssist";
        QTest::newRow("PAS 6 work mode")
            << P << 6 << "Work Mode error, please reset!" << 1 << "cbbPASWorkMode";
        QTest::newRow("PAS 10 keep current")
            << P << 10 << "Keep Current out of range, please reset!" << 1 << "spePASKeepCurr";
        QTest::newRow("Throttle 0 start voltage")
            << T << 0 << "Start Voltage out of range, please reset!" << 2 << "speThrStartVolt";
        QTest::newRow("Throttle 2 mode")
            << T << 2 << "Mode error, please reset!" << 2 << "cbbThrMode";
        QTest::newRow("Throttle 3 assist, shorter wording")
            << T << 3 << "Designated Assist error, please reset!" << 2 << "cbbThrAssistLvl";
        QTest::newRow("Throttle 4 speed limit")
            << T << 4 << "Speed Limit error, please reset!" << 2 << "edThrSpeedLim";
    }
    void rejections() {
        QFETCH(int, block);
        QFETCH(int, index);
        // The fetched local hides the member that the transport's answer reads, so it is copied
        // there before the click.
        this->index = index;
        QFETCH(QString, message);
        QFETCH(int, page);
        QFETCH(QString, focus);
        TMainForm &form = *w->form;
        // Start elsewhere: the page must change, and only after OK.
        const int pageBefore = page == 1 ? 2 : 1;
        form.pctrlProfile->setCurrentIndex(pageBefore);
        form.btnPortDisconnect->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form.btnPortDisconnect);
        const QMap<int, QPushButton *> writeButtons{{blkBasic, form.btnBasWrite},
                                                    {blkPAS, form.btnPASWrite},
                                                    {blkThrottle, form.btnThrWrite}};

        // A click from code leaves the keyboard focus alone, so it is still on the disconnect
        // button when the message appears.
        writeButtons.value(block)->click();

        QTRY_COMPARE(w->messages.size(), 1);
        // A rejection ends the write: nothing more is sent after it.
        QCOMPARE(form.next_op, int(opIdle));
        // The identity request and one write.
        QCOMPARE(line->frames.size(), 2);
        QCOMPARE(w->messages.size(), 1);
        const ShownMessage &shown = w->messages[0];
        QCOMPARE(shown.caption, QStringLiteral("Error"));
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.icon, MsgIcon::Warning);
        // Page and focus as recorded while the message was up: both are still the old ones, so the
        // jump to the field comes afterwards.
        QCOMPARE(shown.page, pageBefore);
        QCOMPARE(shown.focus, form.btnPortDisconnect);
        QCOMPARE(form.pctrlProfile->currentIndex(), page);
        QTRY_COMPARE(QApplication::focusWidget(), form.findChild<QWidget *>(focus));
    }
};

// Creates the QApplication that the window and its focus handling need.
QTEST_MAIN(WriteAcknowledgementsTest)
#include "tst_WriteAcknowledgements.moc"
