// Which received bytes are taken as the controller's reply: never bytes of an
// earlier request, and, from a controller that frames its replies, never a
// reply that breaks its own frame; a controller that frames nothing is taken
// as it answers.
#include "protocol/Frames.h"
#include "protocol/PendingReply.h"

#include <QTest>

namespace {
// Sixteen data bytes: 14 characters of text, then 2 and 25. The length byte is therefore 0x10, a
// framed identity reply takes 19 bytes and an unframed one 18.
const QByteArray Identity = QByteArray("TMSLQRVL121023") + char(2) + char(25);
// Six data bytes, so the framed reply is 54 06 0b 23 00 ff ff 0a and a checksum, nine bytes. The
// cuts in the rows below are counted in hex digits, two for each byte.
const QByteArray Throttle = QByteArray::fromHex("0b2300ffff0a");

QByteArray sum(const QByteArray &bytes) {
    return QByteArray(1, char(Checksum(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                       std::size_t(bytes.size()))));
}

// A reply as the controllers seen so far send it: block, length, data and a
// checksum over all three (or over the data alone).
QByteArray framed(std::uint8_t block, const QByteArray &data, bool dataSum = false) {
    // The length byte counts the data alone, not the block, itself or the checksum. One byte holds
    // at most 255; the data used here are 16 and 6 bytes long.
    const QByteArray head = QByteArray(1, char(block)) + char(data.size()) + data;
    return head + (dataSum ? sum(data) : sum(head));
}

// A reply with neither length byte nor checksum.
QByteArray unframed(std::uint8_t block, const QByteArray &data) {
    return QByteArray(1, char(block)) + char(0) + data;
}

enum Controller { Framed, DataSum, Unframed };

// Connects: the identity reply of the controller, which tells how it frames.
void connectTo(PendingReply &pending, Controller controller) {
    pending.expect(blkInfo, ReplyKind::Identity);
    const QByteArray reply = controller == Unframed
                                 ? unframed(blkInfo, Identity)
                                 : framed(blkInfo, Identity, controller == DataSum);
    // A failing QVERIFY returns from this helper alone: the failure is recorded, but the calling
    // test goes on with an object that took no identity reply.
    QVERIFY(pending.take(reply).has_value());
}

// Feeds deliveries; "new request" starts the next request of the same kind.
// Returns the reply taken, hex, or "none".
QByteArray feed(PendingReply &pending, std::uint8_t block, ReplyKind kind,
                const QStringList &deliveries) {
    pending.expect(block, kind);
    // A later reply overwrites an earlier one, so the last one taken is compared; "none" remains
    // when every delivery is refused or still waiting.
    QByteArray taken = "none";
    for (const QString &d : deliveries) {
        if (d == QLatin1String("new request")) {
            // The same object is asked again, so it can remember a refused identity answer from
            // one request to the next, while the bytes of an unfinished reply must be dropped.
            pending.expect(block, kind);
            continue;
        }
        if (const auto reply = pending.take(QByteArray::fromHex(d.toLatin1())))
            taken = reply->toHex(' ');
    }
    return taken;
}
} // namespace

// Each row starts with a fresh PendingReply. The identity rows check how the framing is learned;
// the other tests connect first, because the framing learned there decides which bytes count as a
// reply.
class TestPendingReply : public QObject {
    Q_OBJECT

private slots:
    void identity_data() {
        QTest::addColumn<QStringList>("deliveries");
        QTest::addColumn<QByteArray>("taken");
        QTest::addColumn<int>("framing");
        const QString whole = QString::fromLatin1(framed(blkInfo, Identity).toHex());
        const QString bare = QString::fromLatin1(unframed(blkInfo, Identity).toHex());
        QTest::newRow("framed") << QStringList{whole} << framed(blkInfo, Identity).toHex(' ')
                                << int(ReplyFraming::Framed);
        QTest::newRow("framed, checksum over the data")
            << QStringList{QString::fromLatin1(framed(blkInfo, Identity, true).toHex())}
            << framed(blkInfo, Identity, true).toHex(' ') << int(ReplyFraming::Framed);
        QTest::newRow("split by a pause")
            << QStringList{whole.left(20), whole.mid(20)} << framed(blkInfo, Identity).toHex(' ')
            << int(ReplyFraming::Framed);
        // The tail of the first answer is lost; the next answer is never glued to
        // its head.
        QTest::newRow("cut, then asked again")
            << QStringList{whole.left(20), QStringLiteral("new request"), whole}
            << framed(blkInfo, Identity).toHex(' ') << int(ReplyFraming::Framed);
        // The stray byte equals the block byte of the reply. Taken as the start, it would make the
        // next 51 a length of 81 data bytes, so the search has to move on to the second 51.
        QTest::newRow("a stray byte, then the reply")
            << QStringList{QStringLiteral("51"), whole} << framed(blkInfo, Identity).toHex(' ')
            << int(ReplyFraming::Framed);
        QTest::newRow("unframed") << QStringList{bare} << unframed(blkInfo, Identity).toHex(' ')
                                  << int(ReplyFraming::Unframed);
        // A length byte with a wrong checksum: noise, or a controller with a
        // checksum of its own. The same bytes twice in a row are the controller's.
        QByteArray odd = framed(blkInfo, Identity);
        // XOR with a value other than zero changes the byte whatever the checksum was.
        odd[odd.size() - 1] = char(odd.back() ^ 0x5A);
        const QString oddHex = QString::fromLatin1(odd.toHex());
        QTest::newRow("wrong checksum once")
            << QStringList{oddHex} << QByteArray("none") << int(ReplyFraming::Unknown);
        QTest::newRow("wrong checksum, then another answer")
            << QStringList{oddHex, QStringLiteral("new request"), bare}
            << unframed(blkInfo, Identity).toHex(' ') << int(ReplyFraming::Unframed);
        QTest::newRow("wrong checksum, the same twice")
            << QStringList{oddHex, QStringLiteral("new request"), oddHex} << odd.toHex(' ')
            << int(ReplyFraming::Unframed);
    }
    void identity() {
        QFETCH(QStringList, deliveries);
        QFETCH(QByteArray, taken);
        QFETCH(int, framing);
        PendingReply pending;
        QCOMPARE(feed(pending, blkInfo, ReplyKind::Identity, deliveries), taken);
        // Read after the deliveries, since the identity answer itself teaches the framing; a
        // refused one leaves it Unknown.
        QCOMPARE(int(pending.framing()), framing);
    }

    void blockRead_data() {
        QTest::addColumn<int>("controller");
        QTest::addColumn<QStringList>("deliveries");
        QTest::addColumn<QByteArray>("taken");
        const QByteArray reply = framed(blkThrottle, Throttle);
        const QString whole = QString::fromLatin1(reply.toHex());
        QByteArray broken = reply;
        broken[4] = char(broken[4] + 1);
        QTest::newRow("framed") << int(Framed) << QStringList{whole} << reply.toHex(' ');
        // Bytes behind the frame are handed over with it: all eleven come back, and they are no
        // ground for refusing the reply.
        QTest::newRow("framed, trailing bytes")
            << int(Framed) << QStringList{whole + QStringLiteral("a0a1")}
            << (reply + QByteArray::fromHex("a0a1")).toHex(' ');
        QTest::newRow("checksum over the data")
            << int(DataSum)
            << QStringList{QString::fromLatin1(framed(blkThrottle, Throttle, true).toHex())}
            << framed(blkThrottle, Throttle, true).toHex(' ');
        // Sixteen digits are eight bytes, all but the checksum. A whole unframed reply is just as
        // long, so it is the framing learned while connecting that makes this one wait.
        QTest::newRow("split before the checksum")
            << int(Framed) << QStringList{whole.left(16), whole.mid(16)} << reply.toHex(' ');
        // A fragment that begins with the block byte, well before the reply.
        QTest::newRow("stray block and length")
            << int(Framed) << QStringList{QStringLiteral("5406"), whole} << reply.toHex(' ');
        QTest::newRow("stray block byte, reply split")
            << int(Framed) << QStringList{QStringLiteral("54"), whole.left(14), whole.mid(14)}
            << reply.toHex(' ');
        // The eight bytes 54 54 06 0b 23 00 ff ff would fill the unframed layout, shifted by one:
        // 06 would pass for the first data byte. From a framed controller they must wait for a
        // valid frame.
        QTest::newRow("stray block byte, reply still incomplete")
            << int(Framed) << QStringList{QStringLiteral("54"), whole.left(14)}
            << QByteArray("none");
        QTest::newRow("a byte changed on the line")
            << int(Framed) << QStringList{QString::fromLatin1(broken.toHex())}
            << QByteArray("none");
        // Ten digits are five bytes, dropped with the old request. What follows, ff ff 0a and the
        // checksum, has no head of its own.
        QTest::newRow("the rest of an earlier request's reply")
            << int(Framed)
            << QStringList{whole.left(10), QStringLiteral("new request"), whole.mid(10)}
            << QByteArray("none");
        const QByteArray bare = unframed(blkThrottle, Throttle);
        QTest::newRow("unframed") << int(Unframed) << QStringList{QString::fromLatin1(bare.toHex())}
                                  << bare.toHex(' ');
        QTest::newRow("unframed, trailing bytes")
            << int(Unframed)
            << QStringList{QString::fromLatin1(bare.toHex()) + QStringLiteral("ff")}
            << (bare + '\xff').toHex(' ');
        // The bytes 54 00 0b come first, then five more. The length byte is zero, so the reply's
        // end has to come from the size of the block, eight bytes here.
        QTest::newRow("unframed, split") << int(Unframed)
                                         << QStringList{QString::fromLatin1(bare.left(3).toHex()),
                                                        QString::fromLatin1(bare.mid(3).toHex())}
                                         << bare.toHex(' ');
        // Byte 1 and what follows the data are not looked at.
        QTest::newRow("unframed, a length byte and any byte after")
            << int(Unframed) << QStringList{QString::fromLatin1(broken.toHex())}
            << broken.toHex(' ');
    }
    void blockRead() {
        QFETCH(int, controller);
        QFETCH(QStringList, deliveries);
        QFETCH(QByteArray, taken);
        PendingReply pending;
        // The framing must be learned on this same object before the read: the bytes of "broken"
        // are refused after a framed identity and taken after an unframed one.
        connectTo(pending, Controller(controller));
        QCOMPARE(feed(pending, blkThrottle, ReplyKind::Read, deliveries), taken);
    }

    // An acknowledgement is two bytes, the block and one more, without a checksum even from a
    // controller that frames its other replies.
    void acknowledgement_data() {
        QTest::addColumn<QStringList>("deliveries");
        QTest::addColumn<QByteArray>("taken");
        QTest::newRow("whole") << QStringList{QStringLiteral("5406")} << QByteArray("54 06");
        QTest::newRow("split") << QStringList{QStringLiteral("54"), QStringLiteral("06")}
                               << QByteArray("54 06");
        // Joined, the bytes are 54 54 06. The first two must not pass for an acknowledgement whose
        // second byte is 54.
        QTest::newRow("a stray block byte first")
            << QStringList{QStringLiteral("54"), QStringLiteral("5406")} << QByteArray("54 06");
        // This reply also begins with 54 06, just like the valid acknowledgement above; the seven
        // further bytes in the same delivery tell them apart.
        QTest::newRow("a read reply of the same block")
            << QStringList{QString::fromLatin1(framed(blkThrottle, Throttle).toHex())}
            << QByteArray("none");
        QTest::newRow("half of it before the request")
            << QStringList{QStringLiteral("54"), QStringLiteral("new request"),
                           QStringLiteral("06")}
            << QByteArray("none");
    }
    void acknowledgement() {
        QFETCH(QStringList, deliveries);
        QFETCH(QByteArray, taken);
        PendingReply pending;
        connectTo(pending, Framed);
        QCOMPARE(feed(pending, blkThrottle, ReplyKind::Acknowledgement, deliveries), taken);
    }
};

QTEST_MAIN(TestPendingReply)
#include "tst_PendingReply.moc"
