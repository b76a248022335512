// The blocks on the pages of the real window: the identity on show, the
// low-battery choices a Basic read brings, and writes refused before sending.
#include "app/GeneralErrorBox.h"
#include "app/Main.h"
#include "app/PageFields.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "link/ControllerLink.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "support/BlockReplies.h"
#include "support/ShownWindow.h"
#include "support/VoltageClasses.h"

#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {
// The controller identifies itself to the window.
void identify(TMainForm &form, int voltageCode, int maxCurrent) {
    form.takeIdentity(DecodeIdentity(identityReply(voltageCode, maxCurrent)));
}

// A read reply taken into the window's fields.
void read(TMainForm &form, std::uint8_t block, const QByteArray &data) {
    Settings s = CaptureSettings(form);
    const FieldSet set = DecodeBlock(s, block, readReply(block, data));
    form.takeBlock(block, s, set);
}
} // namespace

class BlocksOnPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ShownWindow> w;
    TMainForm *form = nullptr;

private slots:
    void init() {
        w = std::make_unique<ShownWindow>();
        form = w->form.get();
        QVERIFY(w->active);
    }
    void cleanup() { w.reset(); }

    void identityTexts() {
        form->speBasCurrLim->setValue(200);
        identify(*form, 2, 25);
        QCOMPARE(form->lbManuf->text(), QStringLiteral("QRVL"));
        QCOMPARE(form->lbModel->text(), QString::fromUtf8("Mé50")); // byte 0xE9
        QCOMPARE(form->lbHWVer->text(), QStringLiteral("V1.2"));
        QCOMPARE(form->lbFWVer->text(), QStringLiteral("V1.0.2.3"));
        QCOMPARE(form->lbNomVolt->text(), QStringLiteral("48V"));
        QCOMPARE(form->lbMaxCurr->text(), QStringLiteral("25A"));
        // The new bound is not applied to the value shown until it is set again.
        QCOMPARE(form->speBasCurrLim->maximum(), 25);
        QCOMPARE(form->speBasCurrLim->value(), 200);
        QByteArray data = BasicData;
        data[1] = 30;
        read(*form, blkBasic, data);
        QCOMPARE(form->speBasCurrLim->value(), 25);
    }

    // Identity bytes that a terminal or the label would take for commands are
    // shown escaped, as quorvel shows them.
    void identityControlCharactersEscaped() {
        const QByteArray reply = QByteArray::fromHex("5100"               // identity reply
                                                     "1B5B386D"           // ESC[8m
                                                     "1B635C9B"           // ESC c, backslash, 0x9b
                                                     "313231300A330219"); // LF in the firmware
        form->takeIdentity(DecodeIdentity(TRxBuffer(reply.constData(), std::size_t(reply.size()))));
        QCOMPARE(form->lbManuf->text(), QStringLiteral("\\x1b[8m"));
        QCOMPARE(form->lbModel->text(), QStringLiteral("\\x1bc\\\\\\x9b"));
        QCOMPARE(form->lbFWVer->text(), QStringLiteral("V1.0.\\x0a.3"));
    }

    void voltageClasses_data() { AddVoltageClassRows(); }
    void voltageClasses() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QStringList, choices);
        form->cbbBasLowBat->setText(QStringLiteral("99"));
        identify(*form, code, 40);
        QCOMPARE(form->lbNomVolt->text(), text);
        QCOMPARE(form->cbbBasLowBat->items(), choices);
        QCOMPARE(form->cbbBasLowBat->text(), QStringLiteral("99"));
        // A Basic read rebuilds the same choices from the text shown.
        form->cbbBasLowBat->setItems({QStringLiteral("1")});
        read(*form, blkBasic, BasicData);
        QCOMPARE(form->cbbBasLowBat->items(), choices);
    }

    // A write that cannot be encoded sends nothing (a send on the closed port
    // would report "Cannot send to controller!"), starts no operation, and says
    // why in the general error box.
    void refusedWrites_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("lowBattery"); // the text for the low-battery rows
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page"); // -1: the page stays
        const QString B = "btnBasWrite", P = "btnPASWrite", T = "btnThrWrite", F = "btnWriteFlash";
        const QString Bat = QStringLiteral("cbbBasLowBat");
        QTest::newRow("empty low battery")
            << B << Bat << ""
            << "Nothing was sent: \"Low Battery Protection [V]\" is empty." << 0;
        QTest::newRow("low battery 300")
            << B << Bat << "300"
            << "Nothing was sent: \"Low Battery Protection [V]\" holds 300, which is outside 0 "
               "to 255."
            << 0;
        QTest::newRow("low battery -1, Write Flash")
            << F << Bat << "-1"
            << "Nothing was sent: \"Low Battery Protection [V]\" holds -1, which is outside 0 "
               "to 255."
            << 0;
        QTest::newRow("no wheel")
            << B << "cbbBasWheelDiam"
            << "30"
            << "Nothing was sent: \"Wheel Diameler [Inch]\" on the page \"Basic\" has no entry "
               "selected."
            << 0;
        // Write Flash checks every page before the first byte: the last page's
        // refusal leaves Basic and Pedal Assist unsent too.
        QTest::newRow("no throttle speed limit, Write Flash")
            << F << "edThrSpeedLim"
            << "30"
            << "Nothing was sent: \"Speed Limit\" on the page \"Throttle Handle\" has no entry "
               "selected."
            << 2;
        QTest::newRow("42 V cut-off for a 36 V controller, Write Flash")
            << F << Bat << "42"
            << "Nothing was sent: \"Low Battery Protection [V]\" holds 42, but this 36V controller "
               "takes 28 to 32."
            << 0;
        QTest::newRow("no speed meter type, Write Flash")
            << F << "cbbBasSpdMtrType"
            << "30"
            << "Nothing was sent: \"Speed Meter Type\" on the page \"Basic\" has no entry "
               "selected."
            << 0;
        QTest::newRow("no pedal sensor")
            << P << "cbbPASPedalSensType"
            << "30"
            << "Nothing was sent: \"Pedal Sensor Type\" on the page \"Pedal Assist\" has no "
               "entry selected."
            << 1;
        QTest::newRow("no PAS speed limit")
            << P << "cbbPASSpdLim"
            << "30"
            << "Nothing was sent: \"Speed Limit\" on the page \"Pedal Assist\" has no entry "
               "selected."
            << 1;
        QTest::newRow("no work mode")
            << P << "cbbPASWorkMode"
            << "30"
            << "Nothing was sent: \"Work Mode (Angular Pedal Speed/wheel*10)\" on the page "
               "\"Pedal Assist\" has no entry selected."
            << 1;
        QTest::newRow("no throttle assist level")
            << T << "cbbThrAssistLvl"
            << "30"
            << "Nothing was sent: \"Designated Assist Level\" on the page \"Throttle Handle\" "
               "has no entry selected."
            << 2;
        QTest::newRow("no throttle speed limit")
            << T << "edThrSpeedLim"
            << "30"
            << "Nothing was sent: \"Speed Limit\" on the page \"Throttle Handle\" has no entry "
               "selected."
            << 2;
    }
    void refusedWrites() {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, lowBattery);
        QFETCH(QString, message);
        QFETCH(int, page);
        identify(*form, 1, 40);
        read(*form, blkBasic, BasicData);
        read(*form, blkPAS, PASData);
        read(*form, blkThrottle, ThrottleData);
        form->cbbBasLowBat->setText(lowBattery);
        auto *widget = form->findChild<QWidget *>(field);
        QVERIFY(widget);
        if (auto *list = qobject_cast<TFixedList *>(widget))
            list->setCurrentIndex(-1);
        const int pageBefore = page == 2 ? 0 : 2;
        form->pctrlProfile->setCurrentIndex(pageBefore);

        auto *pressed = form->findChild<QPushButton *>(button);
        pressed->setEnabled(true);
        pressed->click();
        QCOMPARE(w->messages.size(), 1);
        QCOMPARE(w->messages[0].text, message);
        QCOMPARE(w->messages[0].caption, QCoreApplication::applicationName());
        // Nothing was sent, so nothing is awaited.
        QCOMPARE(form->next_op, int(opIdle));
        QVERIFY(!form->Link->pending().active());
        QCOMPARE(form->pctrlProfile->currentIndex(), page < 0 ? pageBefore : page);
        if (page >= 0)
            QTRY_COMPARE(QApplication::focusWidget(), widget);
    }
};

QTEST_MAIN(BlocksOnPagesTest)
#include "tst_BlocksOnPages.moc"
