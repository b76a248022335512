/*
 * Builds the request frames for the controller and keeps received bytes in a fixed, zero-padded
 * buffer. Identity and write requests end in a checksum that leaves out the leading request byte;
 * a read request carries none.
 */
#include "protocol/Frames.h"

#include <algorithm>
#include <cstring>

int BlockLength(std::uint8_t block) {
    switch (block) {
    case blkBasic:
        return BasicLength;
    case blkPAS:
        return PASLength;
    case blkThrottle:
        return ThrottleLength;
    default:
        return 0;
    }
}

std::uint8_t Checksum(const std::uint8_t *bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return std::uint8_t(sum % 256);
}

QByteArray BuildIdentityRequest() {
    std::uint8_t frame[5] = {reqRead, blkInfo, 0x04, 0xB0, 0};
    // 0x51 + 0x04 + 0xB0 is 0x105, so the last byte becomes 0x05.
    frame[4] = Checksum(frame + 1, 3);
    return QByteArray(reinterpret_cast<const char *>(frame), sizeof frame);
}

QByteArray BuildReadRequest(std::uint8_t block) {
    const char frame[2] = {char(reqRead), char(block)};
    return QByteArray(frame, 2);
}

QByteArray BuildWriteRequest(std::uint8_t block, const QByteArray &data) {
    QByteArray frame;
    frame.reserve(data.size() + 4);
    frame.append(char(reqWrite));
    frame.append(char(block));
    frame.append(char(data.size()));
    frame.append(data);
    // Summed before the append, so it covers block, length and data but not itself.
    frame.append(char(Checksum(reinterpret_cast<const std::uint8_t *>(frame.constData()) + 1,
                               std::size_t(frame.size() - 1))));
    return frame;
}

void TRxBuffer::assign(const char *data, std::size_t count) {
    // Clears what a longer earlier delivery left behind.
    bytes_.fill(0);
    const std::size_t n = std::min<std::size_t>(count, Size);
    if (n > 0)
        std::memcpy(bytes_.data(), data, n);
    delivered_ = int(n);
}
