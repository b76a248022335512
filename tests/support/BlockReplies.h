#pragma once
// Replies as the controller sends them, and valid data for every block, for
// the tests of the codec and of the pages.
#include "protocol/Frames.h"

#include <QByteArray>
#include <initializer_list>

inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// A read reply: block command, a byte nobody looks at, data.
inline TRxBuffer readReply(std::uint8_t block, const QByteArray &data) {
    const QByteArray reply = char(block) + QByteArray(1, char(0xA5)) + data;
    return TRxBuffer(reply.constData(), std::size_t(reply.size()));
}

// An identity reply of a controller "QRVL" "Mé50", hardware V1.2, firmware V1.0.2.3.
inline TRxBuffer identityReply(int voltageCode, int maxCurrent) {
    const QByteArray reply = bytes({blkInfo, 0x00}) + "QRVL" +
                             "M\xE9"
                             "50" +
                             "12" + "1023" + bytes({voltageCode, maxCurrent});
    return TRxBuffer(reply.constData(), std::size_t(reply.size()));
}

// Valid settings for every field of each block.
inline const QByteArray BasicData = bytes({30, 20, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100,
                                           50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 56, 0x41});
inline const QByteArray PASData = bytes({1, 0xFF, 0xFF, 5, 1, 4, 0xFF, 10, 4, 10, 50});
inline const QByteArray ThrottleData = bytes({11, 35, 0, 0xFF, 0xFF, 10});
