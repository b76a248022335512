// The identity block and the three parameter blocks, decoded into and encoded
// from settings values, with no window.
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "settings/FieldCatalogue.h"
#include "support/BlockReplies.h"
#include "support/VoltageClasses.h"

#include <QtTest>

namespace {
// Settings of a 36 V controller of 40 A.
Settings connected(int voltageCode = 1, int maxCurrent = 40) {
    // The identity has to be there before a Basic block is decoded or encoded: the low battery
    // choices and the upper bound of the current limit come from it.
    Settings s;
    s.identity = DecodeIdentity(identityReply(voltageCode, maxCurrent));
    return s;
}

FieldId field(const QString &name) {
    // A mistyped name in a data row ends the whole run here, before the empty optional could be
    // dereferenced.
    const auto id = FieldNamed(name);
    if (!id)
        qFatal("no field %s", qPrintable(name));
    return *id;
}

QByteArray dataOf(std::uint8_t block) {
    // Whatever is neither Basic nor Pedal Assist gets the throttle data, so a further block needs
    // a case of its own here.
    return block == blkBasic ? BasicData : block == blkPAS ? PASData : ThrottleData;
}

// The settings come in by value, so the caller's stay as they were. What the block does not set
// keeps the value passed in, which lets a test plant a value and see whether it survives.
Settings decoded(std::uint8_t block, const QByteArray &data, Settings s = connected()) {
    DecodeBlock(s, block, readReply(block, data));
    return s;
}

int encodedByte(const Settings &s, std::uint8_t block, int k) {
    const EncodedBlock e = EncodeBlock(s, block);
    // Only for settings that are expected to encode: a refusal leaves no data to index, so it ends
    // the run. Tests of refusals call EncodeBlock themselves.
    if (e.refusal)
        qFatal("refused: %s", qPrintable(e.refusal->message));
    // The cast to an unsigned byte keeps values above 127 positive: where char is signed, 0xCA
    // would otherwise come back as -54 and match no expected value.
    return std::uint8_t(e.data.at(k));
}
} // namespace

// The slots share no state. Each builds its own Settings, usually by decoding a known block with
// one byte changed, and then looks at the values or encodes them again.
class ParameterBlocksTest : public QObject {
    Q_OBJECT

private slots:
    void identityTexts() {
        const ControllerIdentity id = DecodeIdentity(identityReply(2, 25));
        QCOMPARE(id.manufacturer, QStringLiteral("QRVL"));
        // The single byte 0xE9 becomes é, as in Latin-1; read as UTF-8 it would be an incomplete
        // sequence.
        QCOMPARE(id.model, QString::fromUtf8("Mé50")); // byte 0xE9
        QCOMPARE(id.hardwareVersion, QStringLiteral("V1.2"));
        QCOMPARE(id.firmwareVersion, QStringLiteral("V1.0.2.3"));
        QCOMPARE(id.nominalVoltage, QStringLiteral("48V"));
        QCOMPARE(id.maxCurrent, QStringLiteral("25A"));
        QCOMPARE(id.voltageCode, 2);
        QCOMPARE(id.maxCurrentAmperes, 25);
        // The controller's maximum bounds the current limit read from it.
        QByteArray data = BasicData;
        data[1] = 30;
        Settings s;
        s.identity = id;
        // Data byte 1 asks for 30 A and the identity allows 25, so 25 must come out. The 200
        // planted first shows that the result comes from the decoding and not from a value already
        // there.
        s.setRaw(FieldId::BasCurrLim, 200);
        QCOMPARE(decoded(blkBasic, data, s).number(FieldId::BasCurrLim), 25);
    }

    void voltageClasses_data() { AddVoltageClassRows(); }
    void voltageClasses() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QStringList, choices);
        // The maximum current is the same in each row, so the text and the choices can differ
        // through the voltage code alone.
        const ControllerIdentity id = DecodeIdentity(identityReply(code, 40));
        QCOMPARE(id.nominalVoltage, text);
        QCOMPARE(LowBatteryChoicesFor(id), choices);
    }

    void lowBatteryLookup_data() {
        QTest::addColumn<QString>("nominal");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("text");
        QTest::newRow("36V, 30 is a choice") << "36V" << 30 << "30";
        // The first choice has index 0, which must count as found and not as missing.
        QTest::newRow("36V, 28 is the first choice") << "36V" << 28 << "28";
        QTest::newRow("36V, 50 is none: text stays") << "36V" << 50 << "31 kept";
        QTest::newRow("unknown class: no choices, text stays") << "12V" << 30 << "31 kept";
    }
    void lowBatteryLookup() {
        QFETCH(QString, nominal);
        QFETCH(int, byte);
        QFETCH(QString, text);
        Settings s = connected();
        // Only the text is replaced; the voltage code stays 1. The choices must follow the text,
        // or the 12V row would find 30 among those of 36V.
        s.identity.nominalVoltage = nominal;
        // This is no entry of any choice list, so finding it afterwards proves that the decoder
        // left the text alone.
        s.setLowBattery(QStringLiteral("31 kept"));
        QByteArray data = BasicData;
        data[0] = char(byte);
        const FieldSet set = DecodeBlock(s, blkBasic, readReply(blkBasic, data));
        QCOMPARE(s.lowBattery(), text);
        // A text left as it was is not set: the window keeps its selection too.
        QCOMPARE(set.test(Index(FieldId::BasLowBat)), text != QLatin1String("31 kept"));
        // The block has 24 data bytes but 25 fields, since byte 23 carries both the speed meter
        // type and its signal count. Without the low battery 24 fields remain.
        QCOMPARE(set.count(), std::size_t(text != QLatin1String("31 kept") ? 25 : 24));
    }

    // Every block read back is written as the same bytes, whatever stands in
    // byte 1 of the reply and after the data.
    void readThenWriteGivesTheSameBytes_data() {
        QTest::addColumn<int>("block");
        QTest::newRow("Basic") << int(blkBasic);
        QTest::newRow("Pedal Assist") << int(blkPAS);
        QTest::newRow("Throttle Handle") << int(blkThrottle);
    }
    void readThenWriteGivesTheSameBytes() {
        QFETCH(int, block);
        const auto b = std::uint8_t(block);
        // The four extra bytes must reach neither a field nor the written block, whose length is
        // fixed for each block.
        const Settings s = decoded(b, dataOf(b) + "junk");
        QCOMPARE(EncodeBlock(s, b).data, dataOf(b));
        // A block covers exactly the fields of its page. A field added to one but not to the other
        // fails here.
        QCOMPARE(FieldsOfBlock(b), FieldsOfPage(BlockOf(b)->page));
    }

    // Every value of every data byte: what is read is written back as bytes that
    // read the same again, or refused when the field ends up with no entry.
    void everyByteValueSettles() {
        // One byte varies at a time while the others keep their known values. With 24, 11 and 6
        // data bytes that makes 41 times 256, or 10496 cases.
        for (std::uint8_t b : {blkBasic, blkPAS, blkThrottle}) {
            for (int k = 0; k < BlockLength(b); ++k) {
                for (int v = 0; v < 256; ++v) {
                    QByteArray data = dataOf(b);
                    data[k] = char(v);
                    const Settings first = decoded(b, data);
                    const EncodedBlock e = EncodeBlock(first, b);
                    const QString where =
                        QStringLiteral("block %1 byte %2 value %3").arg(b, 0, 16).arg(k).arg(v);
                    if (e.refusal) {
                        // A refused block must come back without any data, so that no caller can
                        // send the part encoded before the refusal.
                        QVERIFY2(e.data.isEmpty(), qPrintable(where));
                        continue;
                    }
                    QVERIFY2(e.data.size() == BlockLength(b), qPrintable(where));
                    // Values are compared here, not bytes, because several bytes can mean the
                    // same. Wheel byte 33 reads as 17 and is written as 34, which reads as 17
                    // again.
                    QVERIFY2(decoded(b, e.data).sameValues(first), qPrintable(where));
                    // After the first encoding the bytes must be stable: reading and writing them
                    // once more changes nothing.
                    QVERIFY2(EncodeBlock(decoded(b, e.data), b).data == e.data, qPrintable(where));
                }
            }
        }
    }

    void throttleWriteRequest() {
        // No identity is set, as the throttle block does not depend on one.
        Settings s;
        s.set(FieldId::ThrStartVolt, 11);
        s.set(FieldId::ThrEndVolt, 35);
        s.set(FieldId::ThrMode, 0);
        // For the assist level and the speed limit, entry 0 is "By Display's Command", which
        // travels as 0xFF; entry 0 of the mode travels as 0x00.
        s.set(FieldId::ThrAssistLvl, 0);
        s.set(FieldId::ThrSpeedLim, 0);
        s.set(FieldId::ThrStartCurr, 10);
        // The frame is 0x16, the block 0x54, the length 6, the six data bytes and a checksum. The
        // checksum is the low byte of the sum of what follows the first byte: 84 + 6 + 11 + 35 + 0
        // + 255 + 255 + 10 = 656, and 656 - 512 = 144, or 0x90.
        QCOMPARE(BuildWriteRequest(blkThrottle, EncodeBlock(s, blkThrottle).data),
                 bytes({0x16, 0x54, 0x06, 0x0B, 0x23, 0x00, 0xFF, 0xFF, 0x0A, 0x90}));
    }

    void listBytes_data() {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text"); // empty: no entry selected
        // This differs from the byte read where the decoder rounds, and -1 expects a refusal of
        // the whole block.
        QTest::addColumn<int>("written");  // -1: cannot be written back
        const int B = blkBasic, P = blkPAS, T = blkThrottle;
        const QString Wheel = QStringLiteral("cbbBasWheelDiam");
        // The wheel byte is twice the diameter in inches, so 30 would be 15 inches, for which the
        // list has no entry.
        QTest::newRow("wheel 30 selects nothing") << B << 22 << 30 << Wheel << "" << -1;
        QTest::newRow("wheel 32 is 16") << B << 22 << 32 << Wheel << "16" << 32;
        // An odd byte goes up to the next whole inch: (33 + 1) / 2 = 17, written back as 34.
        QTest::newRow("wheel 33 rounds up to 17") << B << 22 << 33 << Wheel << "17" << 34;
        QTest::newRow("wheel 54 is 27") << B << 22 << 54 << Wheel << "27" << 54;
        // The exception to the rounding: 55 would become 28 inches, but it stands for 700C and
        // must be looked up before the rule applies. The 28 inch wheel has 56.
        QTest::newRow("wheel 55 is 700C") << B << 22 << 55 << Wheel << "700C" << 0x37;
        QTest::newRow("wheel 56 is 28") << B << 22 << 56 << Wheel << "28" << 0x38;
        QTest::newRow("wheel 57 rounds up to 29") << B << 22 << 57 << Wheel << "29" << 58;
        QTest::newRow("wheel 60 is 30") << B << 22 << 60 << Wheel << "30" << 60;
        QTest::newRow("wheel 61 selects nothing") << B << 22 << 61 << Wheel << "" << -1;
        QTest::newRow("pedal sensor 3") << P << 0 << 3 << "cbbPASPedalSensType"
                                        << "DoubleSignal-24" << 3;
        QTest::newRow("pedal sensor 4 selects nothing") << P << 0 << 4 << "cbbPASPedalSensType"
                                                        << "" << -1;
        // In the lists that have this entry, 0xFF hands the choice to the display. It has to be
        // matched apart from the numeric entries.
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
        // The byte is the speed in km/h itself, not the position in the list; a speed without an
        // entry, such as 10 below, selects nothing.
        QTest::newRow("PAS speed 25") << P << 2 << 25 << "cbbPASSpdLim"
                                      << "25km/h" << 25;
        QTest::newRow("PAS speed 10 selects nothing") << P << 2 << 10 << "cbbPASSpdLim"
                                                      << "" << -1;
        // These entries count from 1, so byte 0 has none, unlike the assist level, where 0 is an
        // entry.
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
        // Despite its name, edThrSpeedLim acts as a list here: it has entries, and a byte without
        // one leaves it at -1.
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
        QByteArray data = dataOf(b);
        data[k] = char(byte);
        const Settings s = decoded(b, data);
        // The fetched string named field hides the helper of the same name, so the helper is
        // called with its scope.
        const FieldId id = ::field(field);
        QCOMPARE(s.text(id), text);
        // No entry selected shows in two ways that must agree: number() gives -1 and text() is
        // empty.
        QCOMPARE(s.number(id) == -1, text.isEmpty());
        if (written >= 0)
            QCOMPARE(encodedByte(s, b, k), written);
        else
            QVERIFY(EncodeBlock(s, b).refusal);
    }

    // The top two bits of the byte are the type and the lower six the signal count: 0x64 is 01 and
    // 100100, so Internal, Motor Meter with 36 signals.
    void speedMeterByte_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("signalCount");
        QTest::addColumn<int>("written");
        QTest::newRow("0x05 wheel meter") << 0x05 << "External, Wheel Meter" << 5 << 0x05;
        QTest::newRow("0x64 motor meter 36") << 0x64 << "Internal, Motor Meter" << 36 << 0x64;
        // Type codes 2 and 3 both read as By Motor Phase, but only 3 is written. 0x8A is code 2
        // with 10 signals, so it goes back as 0xC0 + 10 = 0xCA.
        QTest::newRow("0x8A type code 2 is motor phase") << 0x8A << "By Motor Phase" << 10 << 0xCA;
        // The signal count 0 lies below the field's minimum of 1 and is raised to it, so 0x40 is
        // written back as 0x41.
        QTest::newRow("0xCA motor phase") << 0xCA << "By Motor Phase" << 10 << 0xCA;
        QTest::newRow("0x40 no signals: the field's minimum")
            << 0x40 << "Internal, Motor Meter" << 1 << 0x41;
    }
    void speedMeterByte() {
        QFETCH(int, byte);
        QFETCH(QString, type);
        QFETCH(int, signalCount);
        QFETCH(int, written);
        QByteArray data = BasicData;
        data[23] = char(byte);
        const Settings s = decoded(blkBasic, data);
        QCOMPARE(s.text(FieldId::BasSpdMtrType), type);
        QCOMPARE(s.number(FieldId::BasSpdMtrSig), signalCount);
        QCOMPARE(encodedByte(s, blkBasic, 23), written);
    }

    void numbersKeepTheirRange() {
        // Numbers out of range are moved to the nearest bound while reading and cause no refusal:
        // 200 becomes 20 for the start current and 8 for the current decay, and 0 becomes 1. The
        // stop delay takes 255 unchanged.
        const Settings s = decoded(blkPAS, bytes({0, 0, 0, 200, 1, 0, 0xFF, 255, 200, 0, 0}));
        QCOMPARE(s.number(FieldId::PASStartCurr), 20); // 1 to 20
        QCOMPARE(s.number(FieldId::PASStartDeg), 1);   // 1 to 100
        QCOMPARE(s.number(FieldId::PASStopDelay), 255);
        QCOMPARE(s.number(FieldId::PASCurrDecay), 8); // 1 to 8
        QCOMPARE(s.number(FieldId::PASKeepCurr), 1);  // 1 to 100
    }

    // What cannot be encoded comes back as a refusal naming the field to show.
    void refusals_data() {
        QTest::addColumn<int>("block");
        QTest::addColumn<QString>("emptied"); // a list left with no entry
        QTest::addColumn<QString>("lowBattery");
        // Compared as a whole, spelling included, so a changed field title or wording has to be
        // changed in these rows too.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown"); // empty: no field to show
        const int B = blkBasic, P = blkPAS, T = blkThrottle;
        QTest::newRow("empty low battery")
            << B << ""
            << ""
            << "Nothing was sent: \"Low Battery Protection [V]\" is empty"
            << "cbbBasLowBat";
        QTest::newRow("low battery no number")
            << B << ""
            << "3o"
            << "Nothing was sent: \"Low Battery Protection [V]\" holds \"3o\", which is not a "
               "whole number"
            << "cbbBasLowBat";
        // 42 fits in a byte, so it is the controller's choices, 28 to 32, that rule it out.
        QTest::newRow("low battery 42 for a 36 V controller")
            << B << ""
            << "42"
            << "Nothing was sent: \"Low Battery Protection [V]\" holds 42, but this 36V "
               "controller takes 28 to 32"
            << "cbbBasLowBat";
        // 300 is outside 28 to 32 as well; the message shows that the range of a byte is checked
        // first.
        QTest::newRow("low battery 300")
            << B << ""
            << "300"
            << "Nothing was sent: \"Low Battery Protection [V]\" holds 300, which is outside 0 "
               "to 255"
            << "cbbBasLowBat";
        QTest::newRow("low battery -1")
            << B << ""
            << "-1"
            << "Nothing was sent: \"Low Battery Protection [V]\" holds -1, which is outside 0 "
               "to 255"
            << "cbbBasLowBat";
        // The low battery is a valid 30 in this row, since an earlier refusal of byte 0 would
        // otherwise hide the one for the empty list.
        QTest::newRow("no wheel")
            << B << "cbbBasWheelDiam"
            << "30"
            << "Nothing was sent: \"Wheel Diameler [Inch]\" on the page \"Basic\" has no entry "
               "selected"
            << "cbbBasWheelDiam";
        QTest::newRow("no speed meter type")
            << B << "cbbBasSpdMtrType"
            << "30"
            << "Nothing was sent: \"Speed Meter Type\" on the page \"Basic\" has no entry selected"
            << "cbbBasSpdMtrType";
        QTest::newRow("no work mode")
            << P << "cbbPASWorkMode"
            << "30"
            << "Nothing was sent: \"Work Mode (Angular Pedal Speed/wheel*10)\" on the page "
               "\"Pedal Assist\" has no entry selected"
            << "cbbPASWorkMode";
        QTest::newRow("no throttle speed limit")
            << T << "edThrSpeedLim"
            << "30"
            << "Nothing was sent: \"Speed Limit\" on the page \"Throttle Handle\" has no entry "
               "selected"
            << "edThrSpeedLim";
    }
    void refusals() {
        QFETCH(int, block);
        QFETCH(QString, emptied);
        QFETCH(QString, lowBattery);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        const auto b = std::uint8_t(block);
        // Starting from a block that decodes fully leaves the low battery text or the emptied list
        // as the only cause of a refusal.
        Settings s = decoded(b, dataOf(b));
        s.setLowBattery(lowBattery);
        // Selecting -1 is the same state that a byte without an entry leaves after reading.
        if (!emptied.isEmpty())
            s.set(field(emptied), -1);
        const EncodedBlock e = EncodeBlock(s, b);
        QVERIFY(e.refusal);
        QVERIFY(e.data.isEmpty());
        QCOMPARE(e.refusal->message, message);
        QCOMPARE(e.refusal->field.has_value(), !shown.isEmpty());
        if (!shown.isEmpty())
            QCOMPARE(*e.refusal->field, field(shown));
    }

    // A number field that holds a text would travel as its minimum: refused,
    // named with its text, before its block's first byte; so is the byte alone.
    void numberTextRefused_data() {
        QTest::addColumn<int>("block");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index"); // of the field's data byte
        const int B = blkBasic, P = blkPAS, T = blkThrottle;
        QTest::newRow("decimal") << B << "speBasCurrLim"
                                 << "12.5" << 1;
        QTest::newRow("decimal below the minimum") << B << "speBasAssist3SpdLim"
                                                   << "-1.5" << 15;
        QTest::newRow("lone minus") << P << "spePASStartCurr"
                                    << "-" << 3;
        QTest::newRow("empty") << P << "spePASKeepCurr"
                               << "" << 10;
        // The text has digits only, but its value does not fit a 32-bit integer, so it is refused
        // like the others and not cut down to the field's maximum.
        QTest::newRow("beyond 32 bits") << T << "speThrStartCurr"
                                        << "99999999999" << 5;
        // Travels in the speed meter's byte, beside the list's type.
        QTest::newRow("meter signals") << B << "speBasSpdMtrSig"
                                       << "2.9" << 23;
    }
    void numberTextRefused() {
        QFETCH(int, block);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        QFETCH(int, index);
        const auto b = std::uint8_t(block);
        Settings s = decoded(b, dataOf(b));
        s.setLowBattery(QStringLiteral("30"));
        // The same settings encode before the text is put in, so the refusal that follows can only
        // come from that text.
        QVERIFY(!EncodeBlock(s, b).refusal);
        s.setNonNumberText(field(shown), text);
        const EncodedBlock e = EncodeBlock(s, b);
        QVERIFY(e.refusal);
        QVERIFY(e.data.isEmpty());
        QCOMPARE(
            e.refusal->message,
            QStringLiteral("Nothing was sent: \"%1\" holds \"%2\", which is not a whole number")
                .arg(FieldTitle(field(shown)), text));
        QCOMPARE(e.refusal->field, std::optional(field(shown)));
        // The byte that carries the field is refused on its own too, for instance byte 23 for the
        // signal count, although the type in its upper bits is valid.
        QVERIFY(!EncodeByte(s, b, std::size_t(index)));
        // Another byte of the same block must still encode. No row has index 0, so byte 0 is asked
        // for; in Basic that is the low battery, which is why it was set to 30 above.
        QVERIFY(EncodeByte(s, b, std::size_t(index == 0 ? 1 : 0)));
    }
};

// Runs on a QCoreApplication, so no widget can be created in this test; one that needs a widget
// belongs with the window tests.
QTEST_GUILESS_MAIN(ParameterBlocksTest)
#include "tst_ParameterBlocks.moc"
