// The identity block and the three parameter blocks, decoded into and encoded
// from the real window's fields.
#include "app/GeneralErrorBox.h"
#include "app/Main.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "platform/Exceptions.h"
#include "platform/MessageBoxes.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"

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

struct Shown {
    QString caption, text;
};
} // namespace

class ParameterBlocksTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TMainForm> form;
    QList<Shown> shown;

private slots:
    void init() {
        shown.clear();
        SetMessageHandler([this](const MessageRequest &r) {
            shown << Shown{r.caption, r.text};
            return MsgResult::Ok;
        });
        form = std::make_unique<TMainForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() {
        form.reset();
        SetMessageHandler({});
    }

    void identityTexts() {
        form->speBasCurrLim->setValue(200);
        ShowControllerInfo(*form, identityReply(2, 25));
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
        DecodeBlock(*form, blkBasic, readReply(blkBasic, data));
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
        ShowControllerInfo(*form, identityReply(code, 40));
        QCOMPARE(form->lbNomVolt->text(), text);
        QCOMPARE(form->cbbBasLowBat->items(), choices);
        QCOMPARE(form->cbbBasLowBat->text(), QStringLiteral("99"));
        // A Basic read rebuilds the same choices from the text shown.
        form->cbbBasLowBat->setItems({QStringLiteral("1")});
        DecodeBlock(*form, blkBasic, readReply(blkBasic, BasicData));
        QCOMPARE(form->cbbBasLowBat->items(), choices);
    }

    void lowBatteryLookup_data() {
        QTest::addColumn<QString>("nominal");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("text");
        QTest::newRow("36V, 30 is a choice") << "36V" << 30 << "30";
        QTest::newRow("36V, 28 is the first choice") << "36V" << 28 << "28";
        QTest::newRow("36V, 50 is none: text stays") << "36V" << 50 << "31 kept";
        QTest::newRow("unknown class: no choices, text stays") << "12V" << 30 << "31 kept";
    }
    void lowBatteryLookup() {
        QFETCH(QString, nominal);
        QFETCH(int, byte);
        QFETCH(QString, text);
        ShowControllerInfo(*form, identityReply(1, 40));
        form->lbNomVolt->setText(nominal);
        form->cbbBasLowBat->setText(QStringLiteral("31 kept"));
        QByteArray data = BasicData;
        data[0] = char(byte);
        DecodeBlock(*form, blkBasic, readReply(blkBasic, data));
        QCOMPARE(form->cbbBasLowBat->text(), text);
        QCOMPARE(form->cbbBasLowBat->items().isEmpty(), nominal == QLatin1String("12V"));
    }

    // Every block read back is written as the same bytes, whatever stands in
    // byte 1 of the reply and after the data.
    void readThenWriteGivesTheSameBytes_data() {
        QTest::addColumn<int>("block");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("Basic") << int(blkBasic) << BasicData;
        QTest::newRow("Pedal Assist") << int(blkPAS) << PASData;
        QTest::newRow("Throttle Handle") << int(blkThrottle) << ThrottleData;
    }
    void readThenWriteGivesTheSameBytes() {
        QFETCH(int, block);
        QFETCH(QByteArray, data);
        ShowControllerInfo(*form, identityReply(1, 40));
        DecodeBlock(*form, std::uint8_t(block), readReply(std::uint8_t(block), data + "junk"));
        QCOMPARE(EncodeBlock(*form, std::uint8_t(block)), data);
    }

    void throttleWriteRequest() {
        form->speThrStartVolt->setValue(11);
        form->speThrEndVolt->setValue(35);
        form->cbbThrMode->setCurrentIndex(0);
        form->cbbThrAssistLvl->setCurrentIndex(0);
        form->edThrSpeedLim->setCurrentIndex(0);
        form->speThrStartCurr->setValue(10);
        QCOMPARE(BuildWriteRequest(blkThrottle, EncodeBlock(*form, blkThrottle)),
                 bytes({0x16, 0x54, 0x06, 0x0B, 0x23, 0x00, 0xFF, 0xFF, 0x0A, 0x90}));
    }

    void listBytes_data() {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text"); // empty: no entry selected
        QTest::addColumn<int>("written");  // -1: cannot be written back
        const int B = blkBasic, P = blkPAS, T = blkThrottle;
        QTest::newRow("wheel 30 selects nothing") << B << 22 << 30 << "cbbBasWheelDiam"
                                                  << "" << -1;
        QTest::newRow("wheel 32 is 16") << B << 22 << 32 << "cbbBasWheelDiam"
                                        << "16" << 32;
        QTest::newRow("wheel 33 rounds up to 17") << B << 22 << 33 << "cbbBasWheelDiam"
                                                  << "17" << 34;
        QTest::newRow("wheel 54 is 27") << B << 22 << 54 << "cbbBasWheelDiam"
                                        << "27" << 54;
        QTest::newRow("wheel 55 is 700C") << B << 22 << 55 << "cbbBasWheelDiam"
                                          << "700C" << 0x37;
        QTest::newRow("wheel 56 is 28") << B << 22 << 56 << "cbbBasWheelDiam"
                                        << "28" << 0x38;
        QTest::newRow("wheel 57 rounds up to 29") << B << 22 << 57 << "cbbBasWheelDiam"
                                                  << "29" << 58;
        QTest::newRow("wheel 60 is 30") << B << 22 << 60 << "cbbBasWheelDiam"
                                        << "30" << 60;
        QTest::newRow("wheel 61 selects nothing") << B << 22 << 61 << "cbbBasWheelDiam"
                                                  << "" << -1;
        QTest::newRow("pedal sensor 3") << P << 0 << 3 << "cbbPASPedalSensType"
                                        << "DoubleSignal-24" << 3;
        QTest::newRow("pedal sensor 4 selects nothing") << P << 0 << 4 << "cbbPASPedalSensType"
                                                        << "" << -1;
        QTest::newRow("PAS assist FF") << P << 1 << 0xFF << "cbbPASDesigAssist"
                                       << "By Display's Command" << 0xFF;
        QTest::newRow("PAS assist 0") << P << 1 << 0 << "cbbPASDesigAssist"
                                      << "0" << 0;
        QTest::newRow("PAS assist 9") << P << 1 << 9 << "cbbPASDesigAssist"
                                      << "9" << 9;
        QTest::newRow("PAS assist 10 selects nothing") << P << 1 << 10 << "cbbPASDesigAssist"
                                                       << "" << -1;
        QTest::newRow("PAS speed FF") << P << 2 << 0xFF << "cbbPASSpdLim"
                                      << "By Display's Command" << 0xFF;
        QTest::newRow("PAS speed 25") << P << 2 << 25 << "cbbPASSpdLim"
                                      << "25km/h" << 25;
        QTest::newRow("PAS speed 10 selects nothing") << P << 2 << 10 << "cbbPASSpdLim"
                                                      << "" << -1;
        QTest::newRow("slow start 1") << P << 4 << 1 << "cbbPASSlowStartMode"
                                      << "1" << 1;
        QTest::newRow("slow start 8") << P << 4 << 8 << "cbbPASSlowStartMode"
                                      << "8" << 8;
        QTest::newRow("slow start 0 selects nothing") << P << 4 << 0 << "cbbPASSlowStartMode"
                                                      << "" << -1;
        QTest::newRow("work mode FF") << P << 6 << 0xFF << "cbbPASWorkMode"
                                      << "Undeterminated" << 0xFF;
        QTest::newRow("work mode 10") << P << 6 << 10 << "cbbPASWorkMode"
                                      << "10" << 10;
        QTest::newRow("work mode 80") << P << 6 << 80 << "cbbPASWorkMode"
                                      << "80" << 0x50;
        QTest::newRow("throttle mode 1") << T << 2 << 1 << "cbbThrMode"
                                         << "Current" << 1;
        QTest::newRow("throttle assist FF") << T << 3 << 0xFF << "cbbThrAssistLvl"
                                            << "By Display's Command" << 0xFF;
        QTest::newRow("throttle assist 4") << T << 3 << 4 << "cbbThrAssistLvl"
                                           << "4" << 4;
        QTest::newRow("throttle speed FF") << T << 4 << 0xFF << "edThrSpeedLim"
                                           << "By Display's Command" << 0xFF;
        QTest::newRow("throttle speed 40") << T << 4 << 40 << "edThrSpeedLim"
                                           << "40km/h" << 40;
        QTest::newRow("throttle speed 41 selects nothing") << T << 4 << 41 << "edThrSpeedLim"
                                                           << "" << -1;
    }
    void listBytes() {
        QFETCH(int, block);
        QFETCH(int, k);
        QFETCH(int, byte);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, written);
        const auto b = std::uint8_t(block);
        QByteArray data = b == blkBasic ? BasicData : b == blkPAS ? PASData : ThrottleData;
        data[k] = char(byte);
        DecodeBlock(*form, b, readReply(b, data));
        auto *list = form->findChild<TFixedList *>(field);
        QVERIFY(list);
        QCOMPARE(list->currentText(), text);
        QCOMPARE(list->currentIndex() == -1, text.isEmpty());
        if (written >= 0) {
            ShowControllerInfo(*form, identityReply(1, 40));
            form->cbbBasLowBat->setText(QStringLiteral("30"));
            QCOMPARE(int(std::uint8_t(EncodeBlock(*form, b).at(k))), written);
        }
    }

    void speedMeterByte_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("signalCount");
        QTest::addColumn<int>("written");
        QTest::newRow("0x05 wheel meter") << 0x05 << "External, Wheel Meter" << 5 << 0x05;
        QTest::newRow("0x64 motor meter 36") << 0x64 << "Internal, Motor Meter" << 36 << 0x64;
        QTest::newRow("0x8A type code 2 is motor phase") << 0x8A << "By Motor Phase" << 10 << 0xCA;
        QTest::newRow("0xCA motor phase") << 0xCA << "By Motor Phase" << 10 << 0xCA;
        QTest::newRow("0x40 no signals: the field's minimum")
            << 0x40 << "Internal, Motor Meter" << 1 << 0x41;
    }
    void speedMeterByte() {
        QFETCH(int, byte);
        QFETCH(QString, type);
        QFETCH(int, signalCount);
        QFETCH(int, written);
        ShowControllerInfo(*form, identityReply(1, 40));
        QByteArray data = BasicData;
        data[23] = char(byte);
        DecodeBlock(*form, blkBasic, readReply(blkBasic, data));
        QCOMPARE(form->cbbBasSpdMtrType->currentText(), type);
        QCOMPARE(form->speBasSpdMtrSig->value(), signalCount);
        QCOMPARE(int(std::uint8_t(EncodeBlock(*form, blkBasic).at(23))), written);
    }

    void numbersKeepTheirRange() {
        DecodeBlock(*form, blkPAS,
                    readReply(blkPAS, bytes({0, 0, 0, 200, 1, 0, 0xFF, 255, 200, 0, 0})));
        QCOMPARE(form->spePASStartCurr->value(), 20); // 1 to 20
        QCOMPARE(form->spePASStartDeg->value(), 1);   // 1 to 100
        QCOMPARE(form->spePASStopDelay->value(), 255);
        QCOMPARE(form->spePASCurrDecay->value(), 8); // 1 to 8
        QCOMPARE(form->spePASKeepCurr->value(), 1);  // 1 to 100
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
        ShowControllerInfo(*form, identityReply(1, 40));
        DecodeBlock(*form, blkBasic, readReply(blkBasic, BasicData));
        DecodeBlock(*form, blkPAS, readReply(blkPAS, PASData));
        DecodeBlock(*form, blkThrottle, readReply(blkThrottle, ThrottleData));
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
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, message);
        QCOMPARE(shown[0].caption, QCoreApplication::applicationName());
        QCOMPARE(form->next_op, int(pressed == form->btnWriteFlash ? opWriteAll : opWritePage));
        QCOMPARE(form->pctrlProfile->currentIndex(), page < 0 ? pageBefore : page);
        if (page >= 0)
            QTRY_COMPARE(QApplication::focusWidget(), widget);
    }
};

QTEST_MAIN(ParameterBlocksTest)
#include "tst_ParameterBlocks.moc"
