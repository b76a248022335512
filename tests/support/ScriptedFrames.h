#pragma once
// Frames for tests that play the controller on a line held in memory: a reply
// as the controllers seen so far frame it, and a request's name for a list of
// what was sent.
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"

#include <QByteArray>
#include <QString>

// Block command, data length, data, and the checksum of all three.
inline QByteArray FramedReply(std::uint8_t block, const QByteArray &data) {
    QByteArray reply = QByteArray(1, char(block)) + char(data.size()) + data;
    return reply + char(Checksum(reinterpret_cast<const std::uint8_t *>(reply.constData()),
                                 std::size_t(reply.size())));
}

// "identity", "read Basic", "write Pedal Assist".
inline QString FrameName(const QByteArray &frame) {
    if (frame == BuildIdentityRequest())
        return QStringLiteral("identity");
    const BlockFacts *block = BlockOf(std::uint8_t(frame.at(1)));
    return (std::uint8_t(frame.at(0)) == reqWrite ? QStringLiteral("write ")
                                                  : QStringLiteral("read ")) +
           QString::fromLatin1(block ? block->name : "?");
}
