// Fuzzes the link's reply path: random deliveries (random lengths, first bytes
// that name blocks more often than not, replies split and joined), reply
// timeouts and lost lines, fed to the conversation in every pending state.
// Besides what the sanitizers catch, it checks that the tool never tells the
// user something the bytes on the line do not show, never takes a value from
// bytes that came before the request in flight, and, once the controller has
// framed its identity reply, never from a reply that breaks its own frame.
#include "link/ControllerLink.h"
#include "protocol/ControllerInfo.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "protocol/WriteAcknowledgements.h"
#include "support/ScriptedTransport.h"
#include "support/WritablePages.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void fail(const char *what, const QString &detail = {}) {
    std::fprintf(stderr, "property failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// Watches the link on a line held in memory: what it sends and what it tells.
class Checker {
public:
    ScriptedTransport line;
    ControllerLink link{line};
    QList<QByteArray> sent;
    // The deliveries since the last request went out.
    QList<QByteArray> sinceRequest;

    Checker() {
        // The fuzzer gives backups no folder: with backups on, none is saved,
        // and so no write may go out.
        link.setBackupSaver([](const HeldValues &) {
            return BackupResult{QString(), QStringLiteral("no folder")};
        });
        line.onSend = [this](const QByteArray &frame) { onSend(frame); };
        QObject::connect(&link, &ControllerLink::identified,
                         [this](const ControllerIdentity &id) { takeIdentity(id); });
        QObject::connect(&link, &ControllerLink::blockTaken,
                         [this](std::uint8_t block, const Settings &, FieldSet fields) {
                             takeBlock(block, fields);
                         });
        QObject::connect(&link, &ControllerLink::finished,
                         [this](const LinkOutcome &o) { finished(o); });
    }

    void deliver(const QByteArray &delivery) {
        sinceRequest << delivery;
        line.deliver(delivery);
    }

    // Whether the last deliveries, joined from some delivery on, are exactly
    // (or, for a read reply, at least) the bytes of a reply that begins so.
    bool endsWithReply(const QByteArray &start, int length, bool exact) const {
        QByteArray joined;
        for (qsizetype k = sinceRequest.size() - 1; k >= 0; --k) {
            joined.prepend(sinceRequest[k]);
            if (joined.startsWith(start) &&
                (exact ? joined.size() == length : joined.size() >= length))
                return true;
        }
        return false;
    }
    // Whether the last deliveries, joined from some delivery on, are a read
    // reply of block that carries data.
    bool endsWithReadBack(std::uint8_t block, const QByteArray &data) const {
        QByteArray joined;
        for (qsizetype k = sinceRequest.size() - 1; k >= 0; --k) {
            joined.prepend(sinceRequest[k]);
            if (joined.size() >= 2 + data.size() && std::uint8_t(joined[0]) == block &&
                joined.mid(2, data.size()) == data)
                return true;
        }
        return false;
    }
    // The deliveries since the last request, joined.
    QByteArray joined() const {
        QByteArray all;
        for (const QByteArray &d : sinceRequest)
            all += d;
        return all;
    }

private:
    void onSend(const QByteArray &frame) {
        // One request in flight: nothing is sent while a block reply is awaited.
        if (link.pending().active() && link.pending().kind() != ReplyKind::Identity)
            fail("a request was sent while another awaited its reply");
        if (link.backupBeforeWriting && std::uint8_t(frame[0]) == reqWrite)
            fail("a write went out without a backup");
        sent << frame;
        sinceRequest.clear();
    }
    void takeIdentity(const ControllerIdentity &identity) {
        // Decoded from bytes that answered the identity request in flight.
        const QByteArray all = joined();
        bool found = false;
        for (qsizetype k = 0; k < all.size() && !found; ++k) {
            if (std::uint8_t(all[k]) != blkInfo || all.size() - k < InfoReplyLength)
                continue;
            const QByteArray reply = all.mid(k);
            found =
                DecodeIdentity(TRxBuffer(reply.constData(), std::size_t(reply.size()))) == identity;
        }
        if (sent.isEmpty() || sent.last() != BuildIdentityRequest() || !found)
            fail("an identity was taken from bytes that are no answer to the last request");
    }
    void takeBlock(std::uint8_t block, FieldSet fields) {
        // A block is taken only from a whole reply of the block last asked for.
        if (sent.isEmpty() || sent.last() != BuildReadRequest(block) ||
            !endsWithReply(QByteArray(1, char(block)), 2 + BlockLength(block), false))
            fail("a block was taken from bytes that are no reply of it");
        if ((fields & ~FieldsOfBlock(block)).any())
            fail("a read reply set fields of another block");
        if (link.pending().framing() == ReplyFraming::Framed) {
            const QByteArray all = joined();
            bool whole = false;
            for (qsizetype k = 0; k < all.size() && !whole; ++k)
                whole = PendingReply::IsFramedReply(all, k, block) &&
                        all.mid(k + 2, BlockLength(block)) == link.held().bytes(block);
            if (!whole)
                fail("a block was taken from a reply that breaks its frame");
        }
    }
    void finished(const LinkOutcome &o) {
        if (o.kind != LinkOutcome::Kind::Done || (o.op != opWritePage && o.op != opWriteAll))
            return;
        // A write is reported stored only after its exact acknowledgement.
        const std::uint8_t block =
            sent.isEmpty() ? 0 : (sent.last().size() > 1 ? std::uint8_t(sent.last()[1]) : 0);
        const BlockFacts *facts = BlockOf(block);
        if (link.readBackAfterWriting) {
            // Told only after the read-back showed the bytes written.
            const qsizetype n = sent.size();
            if (!facts || n < 2 || sent.last() != BuildReadRequest(block) ||
                std::uint8_t(sent[n - 2][0]) != reqWrite || std::uint8_t(sent[n - 2][1]) != block ||
                !endsWithReadBack(block, sent[n - 2].mid(3, BlockLength(block))))
                fail("a write reported stored without a read-back that agrees");
        } else if (!facts || sent.isEmpty() || std::uint8_t(sent.last()[0]) != reqWrite ||
                   !endsWithReply(QByteArray(1, char(block)) + char(facts->successIndex), 2,
                                  true)) {
            fail("a write reported stored without its acknowledgement");
        }
        if (o.op == opWriteAll && block != blkThrottle)
            fail("Write Flash reported before its last block");
    }
};

// Makes the first byte of a delivery name a block more often than not.
char firstByte(std::uint8_t raw) {
    static const std::uint8_t blocks[] = {blkInfo, blkBasic, blkPAS, blkThrottle};
    return raw < 192 ? char(blocks[raw % 4]) : char(raw);
}

void start(Checker &c, std::uint8_t how) {
    const std::uint8_t blocks[] = {blkBasic, blkPAS, blkThrottle};
    // Backups (which find no folder here) and read-back, each on or off.
    c.link.readBackAfterWriting = (how / 18) & 1;
    c.link.backupBeforeWriting = (how / 36) & 1;
    switch (how % 6) {
    case 0:
        if (c.link.connectTo(QStringLiteral("fuzz")))
            fail("the line did not open");
        break;
    case 1:
        c.link.readBlock(blocks[(how / 6) % 3]);
        break;
    case 2:
        c.link.writeBlock(blocks[(how / 6) % 3], WritablePages());
        break;
    case 3:
        c.link.readAll();
        break;
    case 4:
        c.link.writeAll(WritablePages());
        break;
    default:
        break; // idle: every delivery is stale
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // The link's timers need an event dispatcher; the fuzzer never runs them.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    Checker c;
    start(c, data[0]);
    size_t i = 1;
    while (i < size) {
        const std::uint8_t command = data[i++];
        if (command == 0xFE) {
            c.link.HandleReplyTimeout();
            continue;
        }
        if (command == 0xFD) {
            c.line.hangUp();
            continue;
        }
        if (command == 0xFB && c.link.operation() == opConnect) {
            c.link.SendConnectRequest(); // the connect timer asks again
            continue;
        }
        if (command == 0xFC && c.link.operation() == opIdle && i < size) {
            start(c, data[i++]); // the next operation, once one has ended
            continue;
        }
        // A delivery of 1 to 64 bytes; the first may be steered to a block.
        const size_t length = std::min<size_t>(1 + command % 64, size - i);
        if (length == 0)
            break;
        QByteArray delivery(reinterpret_cast<const char *>(data + i), qsizetype(length));
        if (command & 0x80)
            delivery[0] = firstByte(std::uint8_t(delivery[0]));
        i += length;
        c.deliver(delivery);
        if (c.link.operation() == opIdle && c.link.pending().active() &&
            c.link.pending().kind() != ReplyKind::Identity)
            fail("a reply is awaited with no operation running");
    }
    return 0;
}
