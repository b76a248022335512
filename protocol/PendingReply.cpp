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
// An acknowledgement is the block command and the index.
constexpr int AckLength = 2;
// Noise on a line that never brings the reply is not kept without bound.
constexpr qsizetype MostGathered = 2048;
constexpr qsizetype KeptGathered = 1024;
// Identity data bytes.
constexpr int IdentityLength = InfoReplyLength - 2;

std::uint8_t at(const QByteArray &bytes, qsizetype i) {
    return std::uint8_t(bytes.at(i));
}
} // namespace

void PendingReply::expect(std::uint8_t block, ReplyKind kind) {
    block_ = block;
    kind_ = kind;
    gathered_.clear();
    if (kind == ReplyKind::Identity) {
        // The doubtful reply of this request is compared with the next one's.
        previousDoubtful_ = doubtful_;
        doubtful_.clear();
    } else {
        previousDoubtful_.clear();
        doubtful_.clear();
    }
}

void PendingReply::clear() {
    block_ = 0;
    gathered_.clear();
    doubtful_.clear();
    previousDoubtful_.clear();
}

int PendingReply::length() const {
    switch (kind_) {
    case ReplyKind::Identity:
        return InfoReplyLength;
    case ReplyKind::Read:
        return 2 + BlockLength(block_);
    case ReplyKind::Acknowledgement:
        return AckLength;
    }
    return 0;
}

int PendingReply::DataLength(std::uint8_t block) {
    return block == blkInfo ? IdentityLength : BlockLength(block);
}

bool PendingReply::IsFramedReply(const QByteArray &bytes, qsizetype from, std::uint8_t block) {
    const int n = DataLength(block);
    if (n == 0 || from < 0 || from + 2 + n >= bytes.size())
        return false;
    if (at(bytes, from) != block || at(bytes, from + 1) != n)
        return false;
    const auto *start = reinterpret_cast<const std::uint8_t *>(bytes.constData()) + from;
    const std::uint8_t sum = at(bytes, from + 2 + n);
    // As a write request sums its command, length and data, or the data alone.
    return sum == Checksum(start, std::size_t(2 + n)) || sum == Checksum(start + 2, std::size_t(n));
}

std::optional<QByteArray> PendingReply::done(QByteArray reply, ReplyFraming learnt) {
    if (kind_ == ReplyKind::Identity)
        framing_ = learnt;
    clear();
    return reply;
}

std::optional<QByteArray> PendingReply::take(const QByteArray &delivery) {
    if (!active() || delivery.isEmpty())
        return std::nullopt;
    // A reply starts with the block asked for; anything else before it is a
    // stale answer or noise.
    const bool startsReply = at(delivery, 0) == block_;
    if (gathered_.isEmpty() && !startsReply)
        return std::nullopt;
    gathered_ += delivery;
    if (kind_ == ReplyKind::Acknowledgement) {
        // An acknowledgement is exactly its two bytes. Longer, the bytes were a
        // stray before it, or a read reply of the same block.
        if (gathered_.size() > AckLength)
            gathered_ = startsReply && delivery.size() <= AckLength ? delivery : QByteArray();
        if (gathered_.size() == AckLength)
            return done(gathered_, framing_);
        return std::nullopt;
    }
    if (gathered_.size() > MostGathered)
        gathered_ = gathered_.right(KeptGathered);
    return takeData();
}

std::optional<QByteArray> PendingReply::takeData() {
    const int n = DataLength(block_);
    const qsizetype whole = 2 + n;
    const bool identity = kind_ == ReplyKind::Identity;
    if (identity || framing_ == ReplyFraming::Framed) {
        // The first whole, self-consistent frame among the bytes of this request.
        for (qsizetype k = 0; k + whole < gathered_.size(); ++k)
            if (IsFramedReply(gathered_, k, block_))
                return done(gathered_.mid(k), ReplyFraming::Framed);
        // A controller that frames its replies is waited for until its frame is whole.
        if (!identity)
            return std::nullopt;
    }
    if (gathered_.size() < whole)
        return std::nullopt;
    // A block reply of a controller that does not frame them: taken as it comes.
    if (!identity)
        return done(gathered_, framing_);

    // An identity reply with no whole frame: plainly unframed, or doubtful when
    // it carries a length byte (its checksum wrong, or yet to come) or a frame
    // seems to begin inside it.
    const bool lengthByte = at(gathered_, 1) == n;
    bool frameInside = false;
    for (qsizetype k = 1; k < gathered_.size() && !frameInside; ++k)
        frameInside = at(gathered_, k) == block_ && k + whole >= gathered_.size() &&
                      (k + 1 == gathered_.size() || at(gathered_, k + 1) == n);
    if ((!lengthByte && !frameInside) || gathered_ == previousDoubtful_)
        return done(gathered_, ReplyFraming::Unframed);
    doubtful_ = gathered_;
    return std::nullopt;
}

int PendingReply::TimeoutMs(int requestBytes, int replyBytes) {
    return int((requestBytes + replyBytes) * ByteMs) + DeliverySilenceMs + ControllerMs;
}
