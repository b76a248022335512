#pragma once
// Byte layout of the frames exchanged with the controller.
#include <QByteArray>
#include <array>
#include <cstdint>

constexpr std::uint8_t reqRead = 0x11;
constexpr std::uint8_t reqWrite = 0x16;
constexpr std::uint8_t blkInfo = 0x51;
constexpr std::uint8_t blkBasic = 0x52;
constexpr std::uint8_t blkPAS = 0x53;
constexpr std::uint8_t blkThrottle = 0x54;

// Data bytes of each parameter block: the length byte of a write request and
// the number of data bytes in a read reply.
constexpr int BasicLength = 24;
constexpr int PASLength = 11;
constexpr int ThrottleLength = 6;
// Identity reply: block command, one unexamined byte, 16 bytes of identity.
constexpr int InfoReplyLength = 18;

// Data length of a parameter block command; 0 for anything else.
int BlockLength(std::uint8_t block);

// The low 8 bits of the sum of the bytes.
std::uint8_t Checksum(const std::uint8_t *bytes, std::size_t count);

// 11 51 04 B0 05.
QByteArray BuildIdentityRequest();
// 11 <block>.
QByteArray BuildReadRequest(std::uint8_t block);
// 16 <block> <N> <N data bytes> <checksum of all but the first byte>.
QByteArray BuildWriteRequest(std::uint8_t block, const QByteArray &data);

// One delivery of received bytes, copied in from position 0. Positions past the
// delivered bytes hold zeros, and the excess of an oversized delivery is dropped.
class TRxBuffer {
public:
    static constexpr int Size = 291;

    TRxBuffer() { bytes_.fill(0); }
    TRxBuffer(const char *data, std::size_t count) : TRxBuffer() { assign(data, count); }

    void assign(const char *data, std::size_t count);
    std::uint8_t operator[](int pos) const { return bytes_.at(std::size_t(pos)); }
    const std::uint8_t *data() const { return bytes_.data(); }
    // How many bytes the delivery brought (at most Size).
    int delivered() const { return delivered_; }

private:
    std::array<std::uint8_t, Size> bytes_{};
    int delivered_ = 0;
};
