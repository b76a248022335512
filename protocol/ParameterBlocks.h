#pragma once
// The data bytes of the three parameter blocks: which field each byte belongs to,
// how the field becomes the byte of a write request and how the byte of a read
// reply becomes the field. The fields are the data; nothing stands behind them.
#include <QByteArray>
#include <cstdint>
#include <span>

class QLabel;
class QWidget;
class TFixedList;
class TMainForm;
class TNumberField;
class TRxBuffer;

enum class ByteRule {
    Number,     // the value's low 8 bits; decoded, the field limits the byte to its range
    List,       // index + offset, or 0xFF for the first entry where it stands for the display
    LowBattery, // the low-battery text as a number; decoded, the choice of that text
    WheelCode,  // the diameter in half inches, 55 for "700C"
    SpeedMeter, // meter type in bits 7 and 6, the number of signals below
};

// Whether a list's first entry ("By Display's Command", "Undeterminated") travels as 0xFF.
enum class FirstEntry { Counted, Display };

struct BlockByte {
    ByteRule rule;
    TNumberField *TMainForm::*number = nullptr;
    TFixedList *TMainForm::*list = nullptr;
    const char *label = nullptr; // object name of a list's label, to name it in a refusal
    int offset = 0;
    FirstEntry first = FirstEntry::Counted;
};

// The bytes of a block in block order (data byte k is row k); empty for no block.
std::span<const BlockByte> BlockLayout(std::uint8_t block);

// The block's data bytes from the fields. A text that is no whole number raises
// EConvertError; a list without a selected entry or a low-battery number that no
// byte can hold raises EError after showing the field's page and focusing it.
// The fields never change on a failure other than the page and the focus.
QByteArray EncodeBlock(TMainForm &form, std::uint8_t block);

// Sets the block's fields from the data bytes of a read reply (from offset 2), in
// block order. The Basic block first rebuilds the low-battery choices from the
// nominal-voltage text.
void DecodeBlock(TMainForm &form, std::uint8_t block, const TRxBuffer &reply);

// The page of a block: 0 Basic, 1 Pedal Assist, 2 Throttle Handle.
int BlockPage(std::uint8_t block);
