#pragma once
// The one reply the link waits for. A delivery counts only as the answer to the
// request in flight: its first byte names the block asked for, and its length
// fits the kind of reply awaited. A reply cut by a pause arrives as several
// deliveries; they are joined until the reply is complete.
#include <QByteArray>
#include <cstdint>
#include <optional>

enum class ReplyKind {
    Identity,        // 0x51, the identity block
    Read,            // the block command, a byte, the block's data
    Acknowledgement, // the block command and the acknowledgement index
};

class PendingReply {
public:
    // From now on, deliveries are taken as the reply of this kind for block.
    void expect(std::uint8_t block, ReplyKind kind);
    // Nothing is awaited; bytes already gathered are dropped.
    void clear();

    bool active() const { return block_ != 0; }
    std::uint8_t block() const { return block_; }
    ReplyKind kind() const { return kind_; }
    // The bytes of the complete reply.
    int length() const;

    // Takes one delivery. Returns the complete reply once it is, and then awaits
    // nothing more; nothing while it is still incomplete or when the delivery is
    // no part of it (which is dropped, together with any bytes gathered).
    std::optional<QByteArray> take(const QByteArray &delivery);

    // How long the reply to a request of requestBytes may take: both frames on
    // the line, the silence that ends a delivery, and the controller's own time.
    static int TimeoutMs(int requestBytes, int replyBytes);

private:
    std::uint8_t block_ = 0;
    ReplyKind kind_ = ReplyKind::Read;
    QByteArray gathered_;
};
