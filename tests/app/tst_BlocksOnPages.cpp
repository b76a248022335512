// The blocks on the pages of the real window: the identity on show, the
// low-battery choices a Basic read brings, and writes refused before sending.
#include "app/GeneralErrorBox.h"
#include "app/Main.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "support/ShownWindow.h"

#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// A reply as the controller sends it: block command, a byte nobody looks at, data.
TRxBuffer readReply(std::uint8_t block, const QByteArray &data) {
    const QByteArray reply = char(block) + QByteArray(1, char(0xA5)) + data;
    return TRxBuffer(reply.constData(), std::size_t(reply.size()));
}

TRxBuffer identityReply(int voltageCode, int maxCurrent) {
    const QByteArray reply = bytes({blkInfo, 0x00}) + "QRVL" +
                             "M\xE9"
                             "50" +
                             "12" + "1023" + bytes({voltageCode, maxCurrent});
    return TRxBuffer(reply.constData(), std::size_t(reply.size()));
}

// Valid settings for every field of each block.
const QByteArray BasicData = bytes({30, 20, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100,
                                    50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 56, 0x41});
const QByteArray PASData = bytes({1, 0xFF, 0xFF, 5, 1, 4, 0xFF, 10, 4, 10, 50});
const QByteArray ThrottleData = bytes({11, 35, 0, 0xFF, 0xFF, 10});

// The controller identifies itself to the window.
void identify(TMainForm &form, int voltageCode, int maxCurrent) {
    form.takeIdentity(DecodeIdentity(identityReply(voltageCode, maxCurrent)));
}

// A read reply taken into the window's fields.
void read(TMainForm &form, std::uint8_t block, const QByteArray &data) {
    Settings s = form.pageValues();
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

    void voltageClasses_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("choices");
        auto range = [](int from, int to) {
            QStringList l;
            for (int v = from; v <= to; ++v)
                l << QString::number(v);
            return l;
        };
        QTest::newRow("0 24V") << 0 << "24V" << range(18, 22);
        QTest::newRow("1 36V") << 1 << "36V" << range(28, 32);
        QTest::newRow("2 48V") << 2 << "48V" << range(38, 43);
        QTest::newRow("3 60V") << 3 << "60V" << range(48, 55);
        QTest::newRow("4 24-48V") << 4 << "24-48V" << range(18, 43);
        QTest::newRow("5 24-60V") << 5 << "24-60V" << range(18, 55);
        QTest::newRow("7 also 24-60V") << 7 << "24-60V" << range(18, 55);
        QTest::newRow("255 also 24-60V") << 255 << "24-60V" << range(18, 55);
    }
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
    // would report "Cannot send to controller!"), keeps next_op as the button set
    // it, and says why in the general error box.
    void refusedWrites_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("lowBattery"); // the text for the low-battery rows
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page"); // -1: the page stays
        const QString B = "btnBasWrite", P = "btnPASWrite", T = "btnThrWrite", F = "btnWriteFlash";
        const QString Bat = QStringLiteral("cbbBasLowBat");
        QTest::newRow("empty low battery") << B << Bat << ""
                                           << "'' is not a valid integer value." << -1;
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
        QTest::newRow("no wheel") << B << "cbbBasWheelDiam"
                                  << "30"
                                  << "'' is not a valid integer value." << -1;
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
        QCOMPARE(form->next_op, int(pressed == form->btnWriteFlash ? opWriteAll : opWritePage));
        QCOMPARE(form->pctrlProfile->currentIndex(), page < 0 ? pageBefore : page);
        if (page >= 0)
            QTRY_COMPARE(QApplication::focusWidget(), widget);
    }
};

QTEST_MAIN(BlocksOnPagesTest)
#include "tst_BlocksOnPages.moc"
