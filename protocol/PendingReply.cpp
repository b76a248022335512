#include "protocol/PendingReply.h"

#include "protocol/Frames.h"

namespace {
// 1200 baud with a start and a stop bit: 10 bits, 8.33 ms a byte.
constexpr double ByteMs = 10.0 * 1000.0 / 1200.0;
// The link hands bytes on after 100 ms of silence.
constexpr int DeliverySilenceMs = 100;
// The controller answers a read at once, but stores a write in its flash
// before it acknowledges; one second covers that with room for a slow adapter
// and a busy computer, and still tells the user within about 1.5 s.
constexpr int ControllerMs = 1000;
} // namespace

void PendingReply::expect(std::uint8_t block, ReplyKind kind) {
    block_ = block;
    kind_ = kind;
    gathered_.clear();
}

void PendingReply::clear() {
    block_ = 0;
    gathered_.clear();
}

int PendingReply::length() const {
    switch (kind_) {
    case ReplyKind::Identity:
        return InfoReplyLength;
    case ReplyKind::Read:
        return 2 + BlockLength(block_);
    case ReplyKind::Acknowledgement:
        return 2;
    }
    return 0;
}

std::optional<QByteArray> PendingReply::take(const QByteArray &delivery) {
    if (!active() || delivery.isEmpty())
        return std::nullopt;
    // A reply starts with the block asked for; anything else before it is a
    // stale answer or noise.
    if (gathered_.isEmpty() && std::uint8_t(delivery.front()) != block_)
        return std::nullopt;
    gathered_ += delivery;
    const int needed = length();
    if (gathered_.size() < needed)
        return std::nullopt;
    // An acknowledgement is exactly its two bytes: a longer delivery that starts
    // with the block command is a read reply of the same block.
    if (kind_ == ReplyKind::Acknowledgement && gathered_.size() != needed) {
        gathered_.clear();
        return std::nullopt;
    }
    QByteArray reply = gathered_;
    clear();
    return reply;
}

int PendingReply::TimeoutMs(int requestBytes, int replyBytes) {
    return int((requestBytes + replyBytes) * ByteMs) + DeliverySilenceMs + ControllerMs;
}
