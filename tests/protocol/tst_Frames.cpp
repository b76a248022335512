// Frames, checksum, the receive buffer and received text.
#include "serial/CommonFunctions.h"
#include "protocol/Frames.h"

#include <QTest>

// The request slots compare built frames with expected bytes, and the buffer slots give TRxBuffer
// deliveries longer and shorter than it holds. Qt Test pairs a slot with its rows by the _data
// suffix, so the two must be renamed together.
class TestFrames : public QObject {
    Q_OBJECT

private slots:
    // The last byte is a checksum over what follows the leading 11: 51 + 04 + b0 = 105 in hex, of
    // which the low byte 05 is sent.
    void identityRequest() {
        QCOMPARE(BuildIdentityRequest().toHex(' '), QByteArray("11 51 04 b0 05"));
    }

    // A read request is two bytes, with neither a length nor a checksum.
    void readRequests() {
        QCOMPARE(BuildReadRequest(blkBasic).toHex(' '), QByteArray("11 52"));
        QCOMPARE(BuildReadRequest(blkPAS).toHex(' '), QByteArray("11 53"));
        QCOMPARE(BuildReadRequest(blkThrottle).toHex(' '), QByteArray("11 54"));
    }

    // The bytes from 54 to 0a add up to 290 in hex, so the frame ends in 90.
    void throttleWriteExample() {
        const QByteArray data = QByteArray::fromHex("0b2300ffff0a");
        QCOMPARE(BuildWriteRequest(blkThrottle, data).toHex(' '),
                 QByteArray("16 54 06 0b 23 00 ff ff 0a 90"));
    }

    void writeLengths_data() {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("total");
        QTest::newRow("Basic") << int(blkBasic) << 28;
        QTest::newRow("Pedal Assist") << int(blkPAS) << 15;
        QTest::newRow("Throttle Handle") << int(blkThrottle) << 10;
    }
    void writeLengths() {
        QFETCH(int, block);
        QFETCH(int, total);
        // Four bytes surround the data (request, block, length, checksum), so 24, 11 and 6 data
        // bytes give totals of 28, 15 and 10.
        const int n = BlockLength(std::uint8_t(block));
        // The 0xff fill carries the sum past one byte: for Basic it is 0x1852, which must be cut
        // to 0x52.
        for (char fill : {'\x00', '\xff'}) {
            const QByteArray frame = BuildWriteRequest(std::uint8_t(block), QByteArray(n, fill));
            QCOMPARE(frame.size(), total);
            QCOMPARE(quint8(frame[2]), quint8(n));
            // The checksum covers all but the leading request byte.
            unsigned sum = 0;
            for (int i = 1; i < frame.size() - 1; ++i)
                sum += quint8(frame[i]);
            QCOMPARE(quint8(frame.back()), quint8(sum & 0xFF));
        }
    }

    void rxBufferNeverOverruns() {
        const QByteArray big(1024, '\x52');
        TRxBuffer buf(big.constData(), std::size_t(big.size()));
        QCOMPARE(buf.delivered(), TRxBuffer::Size);
        QCOMPARE(buf[TRxBuffer::Size - 1], std::uint8_t(0x52));
    }

    void rxBufferZeroesPastTheDelivery() {
        TRxBuffer buf(QByteArray(300, '\x7f').constData(), 300);
        const char shortReply[] = {'\x53', '\x0b'};
        // The second delivery is shorter than the first, so any 0x7f left at index 2 or 290 would
        // be an old reply showing through.
        buf.assign(shortReply, 2);
        QCOMPARE(buf.delivered(), 2);
        QCOMPARE(buf[1], std::uint8_t(0x0b));
        QCOMPARE(buf[2], std::uint8_t(0));
        QCOMPARE(buf[290], std::uint8_t(0));
    }

    void bytesToText_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("four characters") << 2 << 4 << "TAMS";
        QTest::newRow("count 0 runs to the end") << 288 << 0 << QString::fromLatin1("xy\xe9");
        // Only indexes 289 and 290 remain of the 291 bytes, so ten requested characters become
        // two.
        QTest::newRow("count past the end is cut") << 289 << 10 << QString::fromLatin1("y\xe9");
        QTest::newRow("start past the end is empty") << 291 << 4 << "";
    }
    void bytesToText() {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, text);
        QByteArray bytes(291, '\0');
        bytes.replace(2, 4, "TAMS");
        bytes[288] = 'x';
        bytes[289] = 'y';
        bytes[290] = char(0xe9); // a byte above 0x7F is the character of the same code
        const TRxBuffer buf(bytes.constData(), std::size_t(bytes.size()));
        QCOMPARE(BytesToText(buf, start, count), text);
    }
};

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_Frames.moc"
