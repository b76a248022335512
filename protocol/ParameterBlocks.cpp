#include "protocol/ParameterBlocks.h"

#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "settings/FieldCatalogue.h"
#include "system/IntConv.h"

namespace {
using F = FieldId;

constexpr BlockByte Num(FieldId field) {
    return {ByteRule::Number, field};
}

// The offset is added to the list index when encoding and subtracted when decoding. With
// FirstEntry::Display, index 0 travels as 0xFF instead of index plus offset.
constexpr BlockByte List(FieldId field, int offset, FirstEntry first = FirstEntry::Counted) {
    return {ByteRule::List, field, offset, first};
}

// Takes the array size from the number of rows, so the size checks below count what was really
// listed.
template <class... Rows> constexpr auto Layout(Rows... rows) {
    return std::array<BlockByte, sizeof...(Rows)>{rows...};
}

constexpr FirstEntry Display = FirstEntry::Display;

// The wheel list holds 16 to 27 inches, then "700C", then 28 to 30 inches.
constexpr int Wheel700CIndex = 12;
constexpr std::uint8_t Wheel700CCode = 0x37; // 27.5 inches in half inches
// "By Motor Phase", the third meter type, is sent as type code 3.
constexpr int MotorPhaseIndex = 2;

// Row order is wire order: row k describes data byte k, so moving a row changes which byte its
// field is written to. The last row packs two fields into one byte.
constexpr auto BasicBlock = Layout(
    BlockByte{ByteRule::LowBattery, F::BasLowBat}, Num(F::BasCurrLim), Num(F::BasAssist0CurrLim),
    Num(F::BasAssist1CurrLim), Num(F::BasAssist2CurrLim), Num(F::BasAssist3CurrLim),
    Num(F::BasAssist4CurrLim), Num(F::BasAssist5CurrLim), Num(F::BasAssist6CurrLim),
    Num(F::BasAssist7CurrLim), Num(F::BasAssist8CurrLim), Num(F::BasAssist9CurrLim),
    Num(F::BasAssist0SpdLim), Num(F::BasAssist1SpdLim), Num(F::BasAssist2SpdLim),
    Num(F::BasAssist3SpdLim), Num(F::BasAssist4SpdLim), Num(F::BasAssist5SpdLim),
    Num(F::BasAssist6SpdLim), Num(F::BasAssist7SpdLim), Num(F::BasAssist8SpdLim),
    Num(F::BasAssist9SpdLim), BlockByte{ByteRule::WheelCode, F::BasWheelDiam},
    BlockByte{ByteRule::SpeedMeter, F::BasSpdMtrType, 0, FirstEntry::Counted, F::BasSpdMtrSig});

// Offsets map an index to its code: speed limit index 1 becomes 15 and index 26 becomes 40, while
// slow-start index 0 becomes mode 1.
constexpr auto PASBlock =
    Layout(List(F::PASPedalSensType, 0), List(F::PASDesigAssist, -1, Display), // levels 0 to 9
           List(F::PASSpdLim, 14, Display),                                    // 15 to 40 km/h
           Num(F::PASStartCurr), List(F::PASSlowStartMode, 1),                 // modes 1 to 8
           Num(F::PASStartDeg), List(F::PASWorkMode, 9, Display),              // 10 to 80
           Num(F::PASStopDelay), Num(F::PASCurrDecay), Num(F::PASStopDecay), Num(F::PASKeepCurr));

// The assist level uses offset -1, so index 1 is sent as level 0; the Display entry at index 0 is
// sent as 0xFF.
constexpr auto ThrottleBlock = Layout(Num(F::ThrStartVolt), Num(F::ThrEndVolt), List(F::ThrMode, 0),
                                      List(F::ThrAssistLvl, -1, Display),
                                      List(F::ThrSpeedLim, 14, Display), Num(F::ThrStartCurr));

// HeldValues::take accepts a block by these lengths, so a table of another size would no longer
// match the data it describes.
static_assert(BasicBlock.size() == BasicLength, "one row per Basic data byte");
static_assert(PASBlock.size() == PASLength, "one row per Pedal Assist data byte");
static_assert(ThrottleBlock.size() == ThrottleLength, "one row per Throttle Handle data byte");

// Every field travels in exactly one byte of one block.
constexpr bool EachFieldCarriedOnce() {
    // A count of 0 exposes a field without a row, and 2 or more a field listed twice; either stops
    // the build. Second fields of a row are counted too.
    std::array<int, FieldCount> seen{};
    auto count = [&](const auto &layout) {
        for (const BlockByte &b : layout) {
            ++seen[Index(b.field)];
            if (b.second)
                ++seen[Index(*b.second)];
        }
    };
    count(BasicBlock);
    count(PASBlock);
    count(ThrottleBlock);
    for (int n : seen)
        if (n != 1)
            return false;
    return true;
}
static_assert(EachFieldCarriedOnce(), "the blocks carry every field once");

Refusal noEntry(FieldId field) {
    return {field,
            QStringLiteral("Nothing was sent: \"%1\" on the page \"%2\" has no entry selected")
                .arg(LabelName(field), PageCaption(Info(field).page))};
}

// The low-battery box's text as the voltage a write sends. An empty box or a
// text that is no number is refused, as is a number that no byte can hold or
// that the connected controller's voltage class does not offer.
std::optional<Refusal> lowBatteryVolts(const Settings &s, FieldId field, qint32 &out) {
    const QString name = LabelName(field);
    const QString text = s.lowBattery();
    if (text.trimmed().isEmpty())
        return Refusal{field, QStringLiteral("Nothing was sent: \"%1\" is empty").arg(name)};
    const std::optional<qint32> volts = TryStrToInt(text);
    if (!volts)
        return Refusal{field,
                       QStringLiteral("Nothing was sent: \"%1\" holds \"%2\", which is not a whole "
                                      "number")
                           .arg(name, text)};
    // Its low 8 bits would be another voltage (300 would become 44).
    if (*volts < 0 || *volts > 255)
        return Refusal{
            field, QStringLiteral("Nothing was sent: \"%1\" holds %2, which is outside 0 to 255")
                       .arg(name, text)};
    // A cut-off outside the class would never or always cut the motor off.
    const QStringList choices = LowBatteryChoicesFor(s.identity);
    // The choices ascend, so the first and last bound the range. Without a known identity or a
    // recognised voltage class, the 0 to 255 check above is the one limit.
    if (s.identity.known() && !choices.isEmpty() &&
        (*volts < choices.first().toInt() || *volts > choices.last().toInt()))
        return Refusal{field, QStringLiteral("Nothing was sent: \"%1\" holds %2, but this %3 "
                                             "controller takes %4 to %5")
                                  .arg(name, text, s.identity.nominalVoltage, choices.first(),
                                       choices.last())};
    // Set on success alone; after a refusal the caller must not use it.
    out = *volts;
    return std::nullopt;
}

// A number field that holds a text would otherwise travel as its minimum, unseen.
std::optional<Refusal> nonNumber(const Settings &s, std::optional<FieldId> field) {
    // A row without a second field passes, so the caller can hand over row.second untested.
    if (!field)
        return std::nullopt;
    const std::optional<QString> text = s.nonNumberText(*field);
    if (!text)
        return std::nullopt;
    return Refusal{*field,
                   QStringLiteral("Nothing was sent: ") + NotWholeNumberText(*field, *text)};
}

// The byte of one row, or the reason there is none.
std::optional<Refusal> encodeByte(const Settings &s, const BlockByte &row, std::uint8_t &out) {
    // An empty result means success and that out holds the byte. Both fields of the row are
    // checked before either is converted, because number() would hide a text behind the minimum.
    if (auto refusal = nonNumber(s, row.field))
        return refusal;
    if (auto refusal = nonNumber(s, row.second))
        return refusal;
    switch (row.rule) {
    case ByteRule::Number:
        out = std::uint8_t(s.number(row.field) & 0xFF);
        return std::nullopt;
    case ByteRule::List: {
        // An invented byte would be written into the controller as if it were chosen.
        const int index = s.number(row.field);
        if (index < 0)
            return noEntry(row.field);
        // The Display case cannot rely on the offset: index 0 with offset 14 would be sent as 14,
        // not 0xFF.
        out = row.first == FirstEntry::Display && index == 0
                  ? 0xFF
                  : std::uint8_t((index + row.offset) & 0xFF);
        return std::nullopt;
    }
    case ByteRule::LowBattery: {
        qint32 volts = 0;
        if (auto refusal = lowBatteryVolts(s, row.field, volts))
            return refusal;
        out = std::uint8_t(volts);
        return std::nullopt;
    }
    case ByteRule::WheelCode: {
        const int index = s.number(row.field);
        if (index < 0)
            return noEntry(row.field);
        // The code is in half inches, so entry "26" becomes 52. "700C" is no number and toInt
        // would make it 0, hence its own code.
        out = index == Wheel700CIndex ? Wheel700CCode
                                      : std::uint8_t((s.text(row.field).toInt() * 2) & 0xFF);
        return std::nullopt;
    }
    case ByteRule::SpeedMeter: {
        const int type = s.number(row.field);
        if (type < 0)
            return noEntry(row.field);
        const int signalCount = s.number(*row.second);
        // The type sits in the top two bits and the signal count in the lower six. Type 1 with
        // count 5 gives 64 + 5 = 69; "By Motor Phase" with count 5 gives 192 + 5 = 197.
        out = type == MotorPhaseIndex ? std::uint8_t((signalCount + 0xC0) & 0xFF)
                                      : std::uint8_t((type * 64 + signalCount) & 0xFF);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

void decodeByte(Settings &s, const BlockByte &row, std::uint8_t b, const QStringList &choices,
                FieldSet &touched) {
    // Marked up front; the low-battery case takes the mark back when it leaves the text unchanged.
    touched.set(Index(row.field));
    switch (row.rule) {
    case ByteRule::Number:
        s.set(row.field, b);
        break;
    // Reverses the encoding: with offset 14, byte 15 gives index 1 and 0xFF gives index 0. Byte 14
    // lands on index 0 as well but would be encoded as 0xFF, the kind of difference UnshownBytes
    // looks for.
    case ByteRule::List:
        // An index outside the list leaves no entry selected.
        s.set(row.field, row.first == FirstEntry::Display && b == 0xFF ? 0 : b - row.offset);
        break;
    case ByteRule::LowBattery:
        // A voltage that is no choice leaves the text as it was.
        if (choices.contains(QString::number(b)))
            s.setLowBattery(QString::number(b));
        else
            touched.reset(Index(row.field));
        break;
    case ByteRule::WheelCode: {
        // Byte 52 gives 26 inches and index 10. Byte 55 rounds up to 28 and, being odd, selects
        // "700C" at index 12, while 56 is a true 28 inches at index 13.
        const int inches = (b >> 1) + (b & 1); // half inches rounded up
        // Sizes from 28 inches up sit one place later in the list because "700C" comes before
        // them, hence 15 here and 16 below.
        int index = inches - 15;
        if (inches <= 27)
            index = inches - 16;
        else if (inches == 28 && (b & 1))
            index = Wheel700CIndex;
        s.set(row.field, index);
        break;
    }
    case ByteRule::SpeedMeter: {
        // Byte 0xC5 splits into type code 3, shown as index 2, and signal count 5.
        const int type = b >> 6;
        // Type code 2 also selects "By Motor Phase".
        s.set(row.field, type == 3 ? MotorPhaseIndex : type);
        s.set(*row.second, b & 0x3F);
        touched.set(Index(*row.second));
        break;
    }
    }
}
} // namespace

// The success index follows the last field the controller can reject.
const std::array<BlockFacts, 3> Blocks = {{
    {blkBasic, Page::Basic, "Basic", 24, "Basic flash read successful",
     "Basic flash write successful", BasicBlock},
    {blkPAS, Page::PedalAssist, "Pedal Assist", 11, "Pedal Assist flash read successful",
     "Pedal Assist flash write successful", PASBlock},
    {blkThrottle, Page::ThrottleHandle, "Throttle Handle", 6,
     "Throttle Handle flash read successful", "Throttle Handle flash write successful",
     ThrottleBlock},
}};

// Gives nullptr for a command that is no parameter block, such as blkInfo.
const BlockFacts *BlockOf(std::uint8_t block) {
    for (const BlockFacts &facts : Blocks)
        if (facts.command == block)
            return &facts;
    return nullptr;
}

// An unknown block gives an empty span, so loops over it do nothing. The span views a constant
// table that lives as long as the program.
std::span<const BlockByte> BlockLayout(std::uint8_t block) {
    const BlockFacts *facts = BlockOf(block);
    return facts ? facts->bytes : std::span<const BlockByte>();
}

// HeldValues also uses this number as an array index, so the pages of the three blocks must stay
// numbered within its array.
int BlockPage(std::uint8_t block) {
    const BlockFacts *facts = BlockOf(block);
    return facts ? int(facts->page) : -1;
}

FieldSet FieldsOfBlock(std::uint8_t block) {
    FieldSet set;
    for (const BlockByte &row : BlockLayout(block)) {
        set.set(Index(row.field));
        if (row.second)
            set.set(Index(*row.second));
    }
    return set;
}

// All or nothing: the first refusal clears the bytes gathered so far, so a caller never sees half
// a block. An unknown block returns empty data and no refusal.
EncodedBlock EncodeBlock(const Settings &settings, std::uint8_t block) {
    EncodedBlock out;
    for (const BlockByte &row : BlockLayout(block)) {
        std::uint8_t b = 0;
        if (auto refusal = encodeByte(settings, row, b)) {
            out.data.clear();
            out.refusal = std::move(refusal);
            return out;
        }
        out.data.append(char(b));
    }
    return out;
}

std::optional<std::uint8_t> EncodeByte(const Settings &settings, std::uint8_t block,
                                       std::size_t index) {
    const auto layout = BlockLayout(block);
    std::uint8_t b = 0;
    // A refusal and an index past the block both end as no value; the reason for a refusal is
    // dropped here.
    if (index >= layout.size() || encodeByte(settings, layout[index], b))
        return std::nullopt;
    return b;
}

FieldSet DecodeBlock(Settings &settings, std::uint8_t block, const TRxBuffer &reply) {
    // The choices come from the identity already in settings, so it must be set before a Basic
    // block is decoded. With no identified class, the low-battery text stays as it was.
    const QStringList choices =
        block == blkBasic ? LowBatteryChoicesFor(settings.identity) : QStringList();
    FieldSet touched;
    // Skips the block command and the length byte. The reply's length is not examined here, and
    // positions that were not delivered decode as zeros, so callers check completeness first.
    int position = 2;
    for (const BlockByte &row : BlockLayout(block))
        decodeByte(settings, row, reply[position++], choices, touched);
    return touched;
}
