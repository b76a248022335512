#pragma once
// What the simulated controller holds: its identity block and its three
// parameter blocks, as the bytes it sends in its replies.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace sim {

constexpr std::uint8_t ReqRead = 0x11;
constexpr std::uint8_t ReqWrite = 0x16;
constexpr std::uint8_t BlkInfo = 0x51;
constexpr std::uint8_t BlkBasic = 0x52;
constexpr std::uint8_t BlkPAS = 0x53;
constexpr std::uint8_t BlkThrottle = 0x54;

// Positions within the 16-byte identity block.
constexpr int InfoManufacturer = 0; // 4 characters
constexpr int InfoModel = 4;        // 4 characters
constexpr int InfoHardware = 8;     // 2 characters
constexpr int InfoFirmware = 10;    // 4 characters
constexpr int InfoVoltageClass = 14;
constexpr int InfoMaxCurrent = 15;
constexpr int InfoLength = 16;

// Data bytes of a block (16 for the identity block); 0 for no block.
int DataLength(std::uint8_t block);
// "info", "basic", "pas", "throttle"; empty for no block.
QString BlockName(std::uint8_t block);
// The block command of a name; 0 for none.
std::uint8_t BlockByName(const QString &name);

// The low 8 bits of the sum of the bytes.
std::uint8_t Sum(const QByteArray &bytes);
// Bytes as upper-case hex pairs separated by single spaces.
QString Hex(const QByteArray &bytes);
// Hex pairs, separated by blanks or not; false when the text is no such thing.
bool ParseHex(const QString &text, QByteArray &bytes);

// How identity and read replies are laid out. Full is the controller's own:
// <block> <length> <data> <checksum of block, length and data>. Data: the
// checksum sums the data bytes alone. None: no length and no checksum, as
// <block> 00 <data> (byte 1 stays, since the data start at offset 2).
enum class Framing { Full, Data, None };
// "full", "data", "none".
QString FramingName(Framing framing);
// false for no framing of that name.
bool FramingByName(const QString &name, Framing &framing);
// A reply carrying data, laid out as framing says.
QByteArray DataReply(std::uint8_t block, const QByteArray &data, Framing framing);

struct ControllerState {
    QByteArray info = QByteArray(InfoLength, '\0');
    QByteArray basic;
    QByteArray pas;
    QByteArray throttle;

    // A 48 V controller of 25 A with plausible settings.
    static ControllerState Defaults();
    // The stored bytes of a block (identity included); nullptr for no block.
    QByteArray *block(std::uint8_t command);
    const QByteArray *block(std::uint8_t command) const;
};

} // namespace sim
