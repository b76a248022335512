#include "protocol/ParameterBlocks.h"

#include "app/Main.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "platform/Exceptions.h"
#include "platform/IntConv.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"

#include <QLabel>
#include <QTabWidget>
#include <array>

namespace {
using M = TMainForm;

constexpr BlockByte Num(TNumberField *TMainForm::*field) {
    return {ByteRule::Number, field};
}

constexpr BlockByte List(TFixedList *TMainForm::*field, const char *label, int offset,
                         FirstEntry first = FirstEntry::Counted) {
    return {ByteRule::List, nullptr, field, label, offset, first};
}

constexpr FirstEntry Display = FirstEntry::Display;

// The wheel list holds 16 to 27 inches, then "700C", then 28 to 30 inches.
constexpr int Wheel700CIndex = 12;
constexpr std::uint8_t Wheel700CCode = 0x37; // 27.5 inches in half inches
// "By Motor Phase", the third meter type, is sent as type code 3.
constexpr int MotorPhaseIndex = 2;

const std::array<BlockByte, BasicLength> BasicBlock = {{
    {ByteRule::LowBattery, nullptr, nullptr, "lbBasLowBatProt"},
    Num(&M::speBasCurrLim),
    Num(&M::speBasAssist0CurrLim),
    Num(&M::speBasAssist1CurrLim),
    Num(&M::speBasAssist2CurrLim),
    Num(&M::speBasAssist3CurrLim),
    Num(&M::speBasAssist4CurrLim),
    Num(&M::speBasAssist5CurrLim),
    Num(&M::speBasAssist6CurrLim),
    Num(&M::speBasAssist7CurrLim),
    Num(&M::speBasAssist8CurrLim),
    Num(&M::speBasAssist9CurrLim),
    Num(&M::speBasAssist0SpdLim),
    Num(&M::speBasAssist1SpdLim),
    Num(&M::speBasAssist2SpdLim),
    Num(&M::speBasAssist3SpdLim),
    Num(&M::speBasAssist4SpdLim),
    Num(&M::speBasAssist5SpdLim),
    Num(&M::speBasAssist6SpdLim),
    Num(&M::speBasAssist7SpdLim),
    Num(&M::speBasAssist8SpdLim),
    Num(&M::speBasAssist9SpdLim),
    {ByteRule::WheelCode, nullptr, &M::cbbBasWheelDiam, "lbBasWheelDiam"},
    {ByteRule::SpeedMeter, &M::speBasSpdMtrSig, &M::cbbBasSpdMtrType, "lbBasSpdMtrType"},
}};

const std::array<BlockByte, PASLength> PASBlock = {{
    List(&M::cbbPASPedalSensType, "lbPASPedalSensType", 0),
    List(&M::cbbPASDesigAssist, "lbPASDesigAssist", -1, Display), // levels 0 to 9
    List(&M::cbbPASSpdLim, "lbPASSpdLim", 14, Display),           // 15 to 40 km/h
    Num(&M::spePASStartCurr),
    List(&M::cbbPASSlowStartMode, "lbPASSlowStartMode", 1), // modes 1 to 8
    Num(&M::spePASStartDeg),
    List(&M::cbbPASWorkMode, "lbPASWorkMode", 9, Display), // 10 to 80
    Num(&M::spePASStopDelay),
    Num(&M::spePASCurrDecay),
    Num(&M::spePASStopDecay),
    Num(&M::spePASKeepCurr),
}};

const std::array<BlockByte, ThrottleLength> ThrottleBlock = {{
    Num(&M::speThrStartVolt),
    Num(&M::speThrEndVolt),
    List(&M::cbbThrMode, "lbThrMode", 0),
    List(&M::cbbThrAssistLvl, "lbThrAsistLevel", -1, Display),
    List(&M::edThrSpeedLim, "lbThrSpdLim", 14, Display),
    Num(&M::speThrStartCurr),
}};

// The label's text without its trailing colon and blanks: "Speed Limit: " names "Speed Limit".
QString fieldName(const TMainForm &form, const char *label) {
    const auto *l = form.findChild<QLabel *>(QLatin1String(label));
    QString name = l ? l->text() : QLatin1String(label);
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u':'))
        name.chop(1);
    return name;
}

// Shows the field on its page with the focus, then ends the write with message.
[[noreturn]] void refuse(TMainForm &form, std::uint8_t block, QWidget *field,
                         const QString &message) {
    form.pctrlProfile->setCurrentIndex(BlockPage(block));
    field->setFocus();
    throw EError(message);
}

// An invented byte would be written into the controller as if it were chosen.
int selectedIndex(TMainForm &form, std::uint8_t block, TFixedList *list, const char *label) {
    const int index = list->currentIndex();
    if (index < 0) {
        const int page = BlockPage(block);
        refuse(form, block, list,
               QStringLiteral("Nothing was sent: \"%1\" on the page \"%2\" has no entry selected")
                   .arg(fieldName(form, label), form.pctrlProfile->tabText(page)));
    }
    return index;
}

std::uint8_t encodeByte(TMainForm &form, std::uint8_t block, const BlockByte &row) {
    switch (row.rule) {
    case ByteRule::Number:
        return std::uint8_t((form.*row.number)->value() & 0xFF);
    case ByteRule::List: {
        const int index = selectedIndex(form, block, form.*row.list, row.label);
        if (row.first == FirstEntry::Display && index == 0)
            return 0xFF;
        return std::uint8_t((index + row.offset) & 0xFF);
    }
    case ByteRule::LowBattery: {
        const QString text = form.cbbBasLowBat->text();
        const qint32 volts = StrToInt(text);
        // Its low 8 bits would be another voltage (300 would become 44).
        if (volts < 0 || volts > 255)
            refuse(form, block, form.cbbBasLowBat,
                   QStringLiteral("Nothing was sent: \"%1\" holds %2, which is outside 0 to 255")
                       .arg(fieldName(form, row.label), text));
        return std::uint8_t(volts);
    }
    case ByteRule::WheelCode: {
        TFixedList *wheel = form.*row.list;
        if (wheel->currentIndex() == Wheel700CIndex)
            return Wheel700CCode;
        // No entry selected leaves an empty text, which is no whole number.
        return std::uint8_t((StrToInt(wheel->currentText()) * 2) & 0xFF);
    }
    case ByteRule::SpeedMeter: {
        const int type = selectedIndex(form, block, form.*row.list, row.label);
        const int signalCount = (form.*row.number)->value();
        if (type == MotorPhaseIndex)
            return std::uint8_t((signalCount + 0xC0) & 0xFF);
        return std::uint8_t((type * 64 + signalCount) & 0xFF);
    }
    }
    return 0;
}

void decodeByte(TMainForm &form, const BlockByte &row, std::uint8_t b) {
    switch (row.rule) {
    case ByteRule::Number:
        (form.*row.number)->setValue(b);
        break;
    case ByteRule::List:
        // An index outside the list leaves no entry selected.
        if (row.first == FirstEntry::Display && b == 0xFF)
            (form.*row.list)->setCurrentIndex(0);
        else
            (form.*row.list)->setCurrentIndex(b - row.offset);
        break;
    case ByteRule::LowBattery: {
        // A voltage that is no choice leaves the text as it was.
        const int choice = form.cbbBasLowBat->indexOfText(QString::number(b));
        if (choice >= 0)
            form.cbbBasLowBat->setItemIndex(choice);
        break;
    }
    case ByteRule::WheelCode: {
        const int inches = (b >> 1) + (b & 1); // half inches rounded up
        int index = inches - 15;
        if (inches <= 27)
            index = inches - 16;
        else if (inches == 28 && (b & 1))
            index = Wheel700CIndex;
        (form.*row.list)->setCurrentIndex(index);
        break;
    }
    case ByteRule::SpeedMeter: {
        const int type = b >> 6;
        // Type code 2 also selects "By Motor Phase".
        (form.*row.list)->setCurrentIndex(type == 3 ? MotorPhaseIndex : type);
        (form.*row.number)->setValue(b & 0x3F);
        break;
    }
    }
}

void rebuildLowBatteryChoices(TMainForm &form) {
    form.cbbBasLowBat->clearItems();
    if (const VoltageClass *vc = VoltageClassNamed(form.lbNomVolt->text()))
        form.cbbBasLowBat->setItems(LowBatteryChoices(*vc));
}
} // namespace

std::span<const BlockByte> BlockLayout(std::uint8_t block) {
    switch (block) {
    case blkBasic:
        return BasicBlock;
    case blkPAS:
        return PASBlock;
    case blkThrottle:
        return ThrottleBlock;
    default:
        return {};
    }
}

int BlockPage(std::uint8_t block) {
    switch (block) {
    case blkBasic:
        return 0;
    case blkPAS:
        return 1;
    case blkThrottle:
        return 2;
    default:
        return -1;
    }
}

QByteArray EncodeBlock(TMainForm &form, std::uint8_t block) {
    QByteArray data;
    for (const BlockByte &row : BlockLayout(block))
        data.append(char(encodeByte(form, block, row)));
    return data;
}

void DecodeBlock(TMainForm &form, std::uint8_t block, const TRxBuffer &reply) {
    if (block == blkBasic)
        rebuildLowBatteryChoices(form);
    int position = 2;
    for (const BlockByte &row : BlockLayout(block))
        decodeByte(form, row, reply[position++]);
}
