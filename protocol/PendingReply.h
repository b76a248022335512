#pragma once
// The one reply the link waits for. A delivery counts only as the answer to the
// request in flight: its first byte names the block asked for, and its length
// fits the kind of reply awaited. A reply cut by a pause arrives as several
// deliveries; they are joined until the reply is complete. Nothing is carried
// from one request to the next: every request starts a fresh reply.
//
// Replies that carry their own frame are checked against it. The controllers
// seen so far send the data length in byte 1 and, after the data, a checksum
// (the sum of the block command, the length and the data bytes, as a write
// request has it, or of the data bytes alone). The identity reply tells which
// kind of controller answers:
// - Framed (byte 1 is 16 and the byte after the identity is one of the two
//   sums): from then on a block reply is taken only as a whole, self-consistent
//   frame, wherever it starts among the bytes gathered for its request, so that
//   a stray fragment before it (line noise, a controller powering up) is never
//   glued in front of it.
// - Unframed: every reply is taken as it comes, from its first byte, and byte 1
//   and the bytes after the data are not looked at.
// An identity reply that is neither (byte 1 is 16 but no byte after the data
// matches a sum, or a frame seems to begin inside it) may be a stray, a reply
// cut short or an unframed controller: it is taken once two requests in a row
// got the same bytes, which a controller answers and noise does not.
#include <QByteArray>
#include <cstdint>
#include <optional>

enum class ReplyKind {
    Identity,        // 0x51, the identity block
    Read,            // the block command, a byte, the block's data
    Acknowledgement, // the block command and the acknowledgement index
};

enum class ReplyFraming {
    Unknown, // no identity taken on this connection yet
    Framed,  // replies carry their length and a checksum
    Unframed,
};

class PendingReply {
public:
    // From now on, deliveries are taken as the reply of this kind for block;
    // bytes gathered for an earlier request are dropped.
    void expect(std::uint8_t block, ReplyKind kind);
    // Nothing is awaited; bytes already gathered are dropped.
    void clear();

    bool active() const { return block_ != 0; }
    std::uint8_t block() const { return block_; }
    ReplyKind kind() const { return kind_; }
    ReplyFraming framing() const { return framing_; }
    // The bytes of the complete reply (without a checksum).
    int length() const;

    // Takes one delivery. Returns the complete reply once it is (from its block
    // command on), and then awaits nothing more; nothing while it is still
    // incomplete or when the delivery is no part of it.
    std::optional<QByteArray> take(const QByteArray &delivery);

    // How long the reply to a request of requestBytes may take: both frames on
    // the line, the silence that ends a delivery, and the controller's own time.
    static int TimeoutMs(int requestBytes, int replyBytes);

    // The data length that the length byte of a reply of block names (16 for
    // the identity).
    static int DataLength(std::uint8_t block);
    // Whether bytes, from position at on, hold a whole frame of block: the
    // block command, its data length, the data and a checksum that is one of the
    // two sums.
    static bool IsFramedReply(const QByteArray &bytes, qsizetype at, std::uint8_t block);

private:
    std::optional<QByteArray> takeData();
    // Awaits nothing more; reply is a copy, as it may be the bytes gathered.
    std::optional<QByteArray> done(QByteArray reply, ReplyFraming learnt);

    std::uint8_t block_ = 0;
    ReplyKind kind_ = ReplyKind::Read;
    QByteArray gathered_;
    ReplyFraming framing_ = ReplyFraming::Unknown;
    // A doubtful identity reply of this request, and of the one before.
    QByteArray doubtful_;
    QByteArray previousDoubtful_;
};
