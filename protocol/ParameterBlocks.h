#pragma once
// The three parameter blocks: their facts, which field each data byte belongs
// to, how the settings become the bytes of a write request and how the bytes of
// a read reply become the settings.
#include "settings/Settings.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

class TRxBuffer;

enum class ByteRule {
    Number,     // the value's low 8 bits; decoded, the field limits the byte to its range
    List,       // index + offset, or 0xFF for the first entry where it stands for the display
    LowBattery, // the low-battery text as a number; decoded, the choice of that text
    WheelCode,  // the diameter in half inches, 55 for "700C"
    SpeedMeter, // meter type (field) in bits 7 and 6, the number of signals (second) below
};

// Whether a list's first entry ("By Display's Command", "Undeterminated") travels as 0xFF.
enum class FirstEntry { Counted, Display };

struct BlockByte {
    ByteRule rule;
    FieldId field;
    int offset = 0;
    FirstEntry first = FirstEntry::Counted;
    std::optional<FieldId> second = std::nullopt;
};

// What the tool knows of each block.
struct BlockFacts {
    std::uint8_t command;
    Page page;
    const char *name;        // "Pedal Assist"
    int successIndex;        // the acknowledgement of a stored block
    const char *readSuccess; // shown after a single read or write of the block
    const char *writeSuccess;
    std::span<const BlockByte> bytes; // data byte k is row k
};

extern const std::array<BlockFacts, 3> Blocks;
// The facts of a block command; nullptr for anything else.
const BlockFacts *BlockOf(std::uint8_t block);
// The bytes of a block in block order; empty for no block.
std::span<const BlockByte> BlockLayout(std::uint8_t block);
// The page of a block: 0 Basic, 1 Pedal Assist, 2 Throttle Handle; -1 for no block.
int BlockPage(std::uint8_t block);
// The fields a block carries.
FieldSet FieldsOfBlock(std::uint8_t block);

// Why a block was not encoded: the message, and the field to show when there is one.
struct Refusal {
    std::optional<FieldId> field;
    QString message;
};

struct EncodedBlock {
    QByteArray data;
    std::optional<Refusal> refusal;
};

// The block's data bytes from the settings. A number field that holds a text
// that is no whole number, a list without a selected entry, or a low-battery
// text that is empty, no whole number, beyond a byte or outside the connected
// controller's voltage class, gives a refusal instead, and no bytes.
EncodedBlock EncodeBlock(const Settings &settings, std::uint8_t block);
// Data byte index of the block from the settings, or nothing where EncodeBlock
// would refuse it.
std::optional<std::uint8_t> EncodeByte(const Settings &settings, std::uint8_t block,
                                       std::size_t index);

// Sets the block's fields from the data bytes of a read reply (from offset 2),
// in block order, as the fields take them. Returns the fields that were set: the
// low-battery text is set only when the byte is one of the controller's choices.
FieldSet DecodeBlock(Settings &settings, std::uint8_t block, const TRxBuffer &reply);
