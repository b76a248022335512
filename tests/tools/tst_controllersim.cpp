// The controller simulator as the tool sees it: a terminal that answers
// requests. This test opens the terminal raw, writes requests byte for byte,
// and steers the simulator through ControllerSim.
#include "support/ControllerSim.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The tool's end of the line, without the serial layer.
class Terminal {
public:
    // O_NONBLOCK lets readAvailable drain the line and return instead of waiting for more, and
    // O_NOCTTY keeps the terminal from becoming the test's controlling one. Raw mode is needed
    // because the frames are binary: the terminal would otherwise echo them, translate carriage
    // returns and take 0x11 and 0x13 as flow control.
    explicit Terminal(const QString &path) {
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~Terminal() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }
    bool hungUp() const { return hungUp_; }

    void write(const QByteArray &bytes) {
        // A failed comparison here marks the test as failed but returns only from this helper; the
        // calling test runs on.
        QCOMPARE(::write(fd_, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    // Whatever has arrived, once count bytes are there or the time is up.
    QByteArray read(int count, int timeoutMs = 5000) {
        (void)QTest::qWaitFor(
            [&] {
                readAvailable();
                // A hang-up ends the wait as well, since no further bytes can come and the full
                // timeout would be lost.
                return received_.size() >= count || hungUp_;
            },
            timeoutMs);
        // Hands over everything received, which may be more or fewer bytes than count, and leaves
        // the buffer empty. Callers compare the whole result, so surplus bytes that have arrived
        // by then fail the test too.
        return std::exchange(received_, {});
    }
    void readAvailable() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0)
                received_.append(buffer, n);
            else {
                // End of file or EIO means the other end of the terminal is gone. Other errors,
                // such as EAGAIN when nothing is waiting, merely end this round of reading.
                if (n == 0 || errno == EIO)
                    hungUp_ = true;
                return;
            }
        }
    }

private:
    int fd_ = -1;
    bool hungUp_ = false;
    QByteArray received_;
};

// Keeps the low byte of the sum. For 54 06 0B 23 00 FF FF 0A the sum is 0x290, so the result is
// 0x90.
char Sum(const QByteArray &bytes) {
    unsigned sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    return char(sum & 0xFF);
}

// Block command, length, data, checksum of all three: the controller's reply.
QByteArray DataReply(quint8 block, const QByteArray &data) {
    // The reply is three bytes longer than its data: the six throttle bytes give nine, with 06 as
    // the length.
    QByteArray reply;
    reply.append(char(block)).append(char(data.size())).append(data);
    return reply.append(Sum(reply));
}

// The leading 0x16 is sent but left out of the checksum, hence mid(1). The length byte counts the
// data alone.
QByteArray WriteRequest(quint8 block, const QByteArray &data) {
    QByteArray frame;
    frame.append(char(0x16)).append(char(block)).append(char(data.size())).append(data);
    return frame.append(Sum(frame.mid(1)));
}

// The last byte equals the sum of the three before it: 51 + 04 + B0 is 0x105, low byte 05.
const QByteArray IdentityRequest = QByteArray::fromHex("1151 04B0 05");
// 24 bytes: low battery and current limit, ten assist currents from byte 2, ten assist speeds from
// byte 12, then two more bytes. This and the two blocks below are what the simulator holds at its
// start, and tests compare against them to show that nothing was stored.
const QByteArray BasicData =
    QByteArray::fromHex("2912 0019232D37414B555F64 001E28323C46505A6464 3441");
const QByteArray PASData = QByteArray::fromHex("02FFFF0A0404FF19040A3C");
const QByteArray ThrottleData = QByteArray::fromHex("0B2300FFFF0A");

// Works on its own copy, so the shared defaults stay as they are. Each pair is a byte offset and
// its new value; the offset must lie within the block.
QByteArray Changed(QByteArray data, const QList<QPair<int, int>> &changes) {
    for (const auto &[k, value] : changes)
        data[k] = char(value);
    return data;
}

// The simulator's commands use these names where the frames use the code. Any code other than 0x52
// and 0x53 counts as the throttle block, here and in DefaultData.
QString BlockName(quint8 block) {
    return block == 0x52   ? QStringLiteral("basic")
           : block == 0x53 ? QStringLiteral("pas")
                           : QStringLiteral("throttle");
}

QByteArray DefaultData(quint8 block) {
    return block == 0x52 ? BasicData : block == 0x53 ? PASData : ThrottleData;
}

using Changes = QList<QPair<int, int>>;

} // namespace

// A test starts its own simulator with startSim, which also opens the terminal. It then sends
// frames with request, reads the answer from the line and compares it with a frame built by the
// helpers above. Stored state is checked separately through sim->block, so an answer that looks
// right cannot hide a wrong store. A test that measures time or expects a hang-up writes to the
// line directly.
class ControllerSimTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ControllerSim> sim;
    // Declared after sim, so it is also destroyed before it, in the order that cleanup follows.
    std::unique_ptr<Terminal> line;

    // Without pacing by default, so that tests do not wait out the wire time. An argument list
    // replaces that default, so a test with its own options has to repeat --no-pacing if it wants
    // it. The port path is asked for once the simulator has started.
    void startSim(const QStringList &arguments = {QStringLiteral("--no-pacing")}) {
        sim = std::make_unique<ControllerSim>(arguments);
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        line = std::make_unique<Terminal>(sim->portPath());
        QVERIFY(line->isOpen());
    }

    // Sends a request and waits until the simulator is done with it: its
    // answer written, or its decision logged.
    void request(const QByteArray &bytes, const QString &until = QStringLiteral("TX ")) {
        // Counted before the write, so that only lines logged from here on can match; a "TX " line
        // from an earlier request would otherwise end the wait at once.
        const int from = int(sim->lines().size());
        line->write(bytes);
        QVERIFY2(!sim->waitForLine(until, from).isNull(), qPrintable(sim->lines().join('\n')));
    }

private slots:
    // Runs after each test row, failed ones included, so no simulator or stored block carries over
    // to the next.
    void cleanup() {
        line.reset();
        sim.reset();
    }

    void identityReplyCarriesTheOptions() {
        startSim({QStringLiteral("--no-pacing"), QStringLiteral("--manufacturer"),
                  QStringLiteral("ABCD"), QStringLiteral("--model"), QStringLiteral("XY12"),
                  QStringLiteral("--hw-version"), QStringLiteral("34"),
                  QStringLiteral("--fw-version"), QStringLiteral("5678"),
                  QStringLiteral("--voltage-class"), QStringLiteral("3"),
                  QStringLiteral("--max-current"), QStringLiteral("40")});
        request(IdentityRequest);
        // 19 bytes: block code, length 16, the 14 characters of the options, voltage class,
        // current and checksum.
        QCOMPARE(line->read(19),
                 DataReply(0x51, QByteArray("ABCDXY12345678") + char(3) + char(40)));
        QCOMPARE(sim->frames(), QList<QByteArray>{IdentityRequest});
    }

    void readRepliesCarryTheStoredBlock_data() {
        QTest::addColumn<quint8>("block");
        QTest::addColumn<QByteArray>("data");
        // The rows change bytes away from the defaults, so a reply that ignored the set command
        // would not match.
        QTest::newRow("basic") << quint8(0x52) << Changed(BasicData, {{1, 20}, {23, 0xC5}});
        QTest::newRow("pedal assist") << quint8(0x53) << Changed(PASData, {{0, 3}});
        QTest::newRow("throttle handle") << quint8(0x54) << Changed(ThrottleData, {{2, 1}});
    }

    void readRepliesCarryTheStoredBlock() {
        QFETCH(quint8, block);
        QFETCH(QByteArray, data);
        startSim();
        QVERIFY(sim->command(
            QStringLiteral("set %1 %2").arg(BlockName(block), QString::fromLatin1(data.toHex()))));
        request(QByteArray(1, '\x11') + char(block));
        QCOMPARE(line->read(int(data.size()) + 3), DataReply(block, data));
    }

    void acceptedWriteIsStoredAndAcknowledged_data() {
        QTest::addColumn<quint8>("block");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("success");
        // 38 and 25 are the lowest low-battery value and the highest current accepted here: the
        // rejection rows cross the same limits with 37 and 26.
        QTest::newRow("basic") << quint8(0x52)
                               << Changed(BasicData, {{0, 38}, {1, 25}, {22, 55}, {23, 0xE4}})
                               << 24;
        QTest::newRow("pedal assist, values by display")
            << quint8(0x53) << Changed(PASData, {{1, 0xFF}, {2, 0xFF}, {6, 0xFF}}) << 11;
        // 0x11 and 0x13 are the XON and XOFF characters, which a line with software flow control
        // would swallow. The row shows that they arrive as ordinary data.
        QTest::newRow("pedal assist, XON and XOFF as values")
            << quint8(0x53) << Changed(PASData, {{2, 0x11}, {3, 0x13}}) << 11;
        QTest::newRow("throttle handle") << quint8(0x54) << Changed(ThrottleData, {{2, 1}}) << 6;
    }

    void acceptedWriteIsStoredAndAcknowledged() {
        QFETCH(quint8, block);
        QFETCH(QByteArray, data);
        QFETCH(int, success);
        startSim();
        request(WriteRequest(block, data));
        // Success is acknowledged with the number of bytes in the block. Field indexes stop one
        // below it, so 24 for basic cannot be mistaken for a rejected field, whose highest index
        // is 23.
        QCOMPARE(line->read(2), QByteArray(1, char(block)) + char(success));
        QCOMPARE(sim->block(BlockName(block)), data);
    }

    void rejectedWriteNamesTheFirstFieldInAcknowledgementOrder_data() {
        QTest::addColumn<quint8>("block");
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("index");
        QTest::newRow("basic: low battery below the 48 V range")
            << quint8(0x52) << Changes{{0, 37}} << QString() << 0;
        QTest::newRow("basic: current above the controller's maximum")
            << quint8(0x52) << Changes{{1, 26}} << QString() << 1;
        // The acknowledgement pairs current and speed for each assist level, while the block
        // stores ten currents and then ten speeds. The rows fit this rule: the current of level n,
        // at byte 2 + n, has index 2 + 2n, and its speed, at byte 12 + n, has index 3 + 2n. Assist
        // 1 current is thus byte 3 and index 4.
        QTest::newRow("basic: assist 0 speed (byte 12) is index 3")
            << quint8(0x52) << Changes{{12, 101}} << QString() << 3;
        QTest::newRow("basic: assist 1 current (byte 3) is index 4")
            << quint8(0x52) << Changes{{3, 101}} << QString() << 4;
        // Going by byte order would name assist 1 current, since byte 3 precedes byte 12. The
        // expected 3 shows that acknowledgement order decides.
        QTest::newRow("basic: assist 0 speed comes before assist 1 current")
            << quint8(0x52) << Changes{{3, 101}, {12, 101}} << QString() << 3;
        QTest::newRow("basic: assist 9 speed is index 21")
            << quint8(0x52) << Changes{{21, 120}} << QString() << 21;
        // The type code sits in the top two bits of byte 23: 0x81 shifted right by six is 2. The
        // default 0x41 carries code 1.
        QTest::newRow("basic: speed meter type code 2")
            << quint8(0x52) << Changes{{23, 0x81}} << QString() << 23;
        QTest::newRow("pedal assist: work mode 9")
            << quint8(0x53) << Changes{{6, 9}} << QString() << 6;
        // The changes are listed with the later byte first, to show that the position in the block
        // counts and not the order of this list.
        QTest::newRow("pedal assist: first of two")
            << quint8(0x53) << Changes{{8, 0}, {4, 9}} << QString() << 4;
        QTest::newRow("throttle handle: mode 2")
            << quint8(0x54) << Changes{{2, 2}} << QString() << 2;
        // The command bounds byte 5 to 1 through 50, so 60 falls outside; the index returned is
        // again the byte's own.
        QTest::newRow("throttle handle: narrowed at run time")
            << quint8(0x54) << Changes{{5, 60}} << QStringLiteral("limit throttle 5 1 50") << 5;
    }

    void rejectedWriteNamesTheFirstFieldInAcknowledgementOrder() {
        QFETCH(quint8, block);
        QFETCH(Changes, changes);
        QFETCH(QString, limit);
        QFETCH(int, index);
        startSim();
        if (!limit.isEmpty())
            QVERIFY2(sim->command(limit), qPrintable(sim->errorString()));
        request(WriteRequest(block, Changed(DefaultData(block), changes)));
        QCOMPARE(line->read(2), QByteArray(1, char(block)) + char(index));
        QCOMPARE(sim->block(BlockName(block)), DefaultData(block)); // nothing stored
    }

    void framesThatAreNoRequestGoUnanswered_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // Byte 0 is 12 instead of the default 11, so a frame stored in spite of its checksum would
        // show up when the block is compared.
        QByteArray badSum = WriteRequest(0x54, Changed(ThrottleData, {{0, 12}}));
        badSum[badSum.size() - 1] = char(badSum.at(badSum.size() - 1) + 1);
        QTest::newRow("write with a wrong checksum")
            << badSum << QStringLiteral("IGNORED checksum");
        QTest::newRow("write with the wrong length byte")
            << QByteArray::fromHex("16 54 05 0C 23 00 FF FF 8A")
            << QStringLiteral("IGNORED length");
        QTest::newRow("unknown bytes")
            << QByteArray::fromHex("A5 5A 00") << QStringLiteral("IGNORED unknown");
        QTest::newRow("identity request with a wrong byte")
            << QByteArray::fromHex("11 51 04 B1 05") << QStringLiteral("IGNORED unknown");
    }

    void framesThatAreNoRequestGoUnanswered() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        startSim();
        // There is no answer to wait for, so the logged reason tells when the simulator has dealt
        // with the bytes.
        request(bytes, reason);
        // The next reply is the first thing on the line.
        request(QByteArray::fromHex("1154"));
        QCOMPARE(line->read(9), DataReply(0x54, ThrottleData));
        QCOMPARE(sim->block(QStringLiteral("throttle")), ThrottleData);
        // Ignored bytes are still recorded, as one frame and unchanged.
        QCOMPARE(sim->frames().first(), bytes);
    }

    void faultsShapeTheNextAnswer_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("sent"); // a Pedal Assist read unless a write
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("throttle"); // the Throttle Handle block after it
        const QByteArray read = QByteArray::fromHex("1153");
        const QByteArray normal = DataReply(0x53, PASData);
        QTest::newRow("silent") << QStringLiteral("silent") << read << QByteArray() << ThrottleData;
        QTest::newRow("trailing bytes") << QStringLiteral("trailing count=3") << read
                                        << normal + QByteArray::fromHex("A0A1A2") << ThrottleData;
        // The plain answer is 14 bytes long. Filler follows up to 1100, each byte being the low
        // byte of its own position, starting with 0x0E, so that lost or shifted bytes break the
        // match.
        QByteArray burst = normal;
        while (burst.size() < 1100)
            burst.append(char(burst.size() & 0xFF));
        QTest::newRow("burst past a chunk")
            << QStringLiteral("burst size=1100") << read << burst << ThrottleData;
        // The checksum is computed over the changed data, so the reply is well formed and differs
        // only in carrying the two control characters.
        QTest::newRow("XON and XOFF as data")
            << QStringLiteral("xonxoff") << read
            << DataReply(0x53, Changed(PASData, {{2, 0x11}, {3, 0x13}})) << ThrottleData;
        QTest::newRow("split, content unchanged")
            << QStringLiteral("split at=3 pause=20") << read << normal << ThrottleData;
        // The plain answer has 14 bytes, so 10 drops the last four, while 40 in the next row lies
        // past its end and drops nothing.
        QTest::newRow("cut: the tail never comes")
            << QStringLiteral("cut at=10") << read << normal.left(10) << ThrottleData;
        QTest::newRow("cut beyond the answer: all of it")
            << QStringLiteral("cut at=40") << read << normal << ThrottleData;
        QTest::newRow("stray bytes before the answer")
            << QStringLiteral("stray bytes=5406 pause=20") << read
            << QByteArray::fromHex("5406") + normal << ThrottleData;
        // Differs from the default in byte 2, so the read that follows can tell whether the write
        // was stored although its acknowledgement was lost.
        const QByteArray written = Changed(ThrottleData, {{2, 1}});
        QTest::newRow("silent on a write: stored, acknowledgement lost")
            << QStringLiteral("silent") << WriteRequest(0x54, written) << QByteArray() << written;
    }

    void faultsShapeTheNextAnswer() {
        QFETCH(QString, fault);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, throttle);
        startSim();
        QVERIFY(sim->command(QStringLiteral("fault ") + fault));
        // Waits for the fault's own log line, because a silent answer sends nothing.
        request(sent, QStringLiteral("FAULT "));
        // The fault is used up: the next answer is plain.
        request(QByteArray::fromHex("1154"));
        // Both answers are compared as one run of bytes, so anything missing or added between them
        // is noticed. For a silent fault only the nine throttle bytes remain.
        const QByteArray expected = answer + DataReply(0x54, throttle);
        QCOMPARE(line->read(int(expected.size())), expected);
        QCOMPARE(sim->block(QStringLiteral("throttle")), throttle);
    }

    // The answer comes in two deliveries, the second after the pause.
    void answerPausesAfterItsFirstBytes_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("rest");
        const QByteArray normal = DataReply(0x53, PASData);
        // Neither row gives a pause, so the simulator's default is what gets timed.
        QTest::newRow("split") << QStringLiteral("split at=3 answers=all") << normal.left(3)
                               << normal.mid(3);
        QTest::newRow("stray bytes")
            << QStringLiteral("stray bytes=5406") << QByteArray::fromHex("5406") << normal;
    }

    void answerPausesAfterItsFirstBytes() {
        QFETCH(QString, fault);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, rest);
        startSim();
        QVERIFY(sim->command(QStringLiteral("fault ") + fault));
        // Timed from the request, which a busy machine can only make longer: the
        // whole answer takes at least the pause.
        QElapsedTimer sinceRequest;
        sinceRequest.start();
        line->write(QByteArray::fromHex("1153"));
        // The read returns whatever has arrived, so an answer delivered in one piece would bring
        // more than the first bytes and fail here.
        QCOMPARE(line->read(int(first.size())), first);
        QCOMPARE(line->read(int(rest.size())), rest);
        QVERIFY2(sinceRequest.elapsed() >= 150,
                 qPrintable(QString::number(sinceRequest.elapsed())));
    }

    // Identity and read replies with a checksum of everything, of the data
    // alone, or with neither length nor checksum; acknowledgements keep theirs.
    void framingLaysOutDataReplies_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<QByteArray>("throttle");
        const QStringList noPacing{QStringLiteral("--no-pacing")};
        // The 16 identity bytes add up to 0x3C9, which gives the checksum C9 over the data alone.
        // Adding 51 and 10 for the full framing makes 0x42A, hence 2A.
        const QByteArray info = QByteArray::fromHex("544D534C 5152564C 3132 31303233 02 19");
        QTest::newRow("full, by default")
            << noPacing << QString() << QByteArray::fromHex("5110") + info + '\x2A'
            << QByteArray::fromHex("5406 0B2300FFFF0A 90");
        QTest::newRow("data, by command") << noPacing << QStringLiteral("framing data")
                                          << QByteArray::fromHex("5110") + info + '\xC9'
                                          << QByteArray::fromHex("5406 0B2300FFFF0A 36");
        // The length byte stays in place as 00 and only the checksum is dropped, so the data still
        // begins at the third byte.
        QTest::newRow("none, by option")
            << (noPacing + QStringList{QStringLiteral("--framing"), QStringLiteral("none")})
            << QString() << QByteArray::fromHex("5100") + info
            << QByteArray::fromHex("5400 0B2300FFFF0A");
    }

    void framingLaysOutDataReplies() {
        QFETCH(QStringList, options);
        QFETCH(QString, command);
        QFETCH(QByteArray, identity);
        QFETCH(QByteArray, throttle);
        startSim(options);
        if (!command.isEmpty())
            QVERIFY(sim->command(command));
        request(IdentityRequest);
        QCOMPARE(line->read(int(identity.size())), identity);
        request(QByteArray::fromHex("1154"));
        QCOMPARE(line->read(int(throttle.size())), throttle);
        request(WriteRequest(0x54, ThrottleData));
        QCOMPARE(line->read(2), QByteArray::fromHex("5406"));
    }

    void hangUpAfterSomeBytes() {
        startSim();
        QVERIFY(sim->command(QStringLiteral("fault hangup after=5")));
        line->write(QByteArray::fromHex("1152"));
        // Asks for far more than can come, so that the hang-up and not the count ends the read.
        // Exactly five bytes must have arrived by then.
        QCOMPARE(line->read(100), DataReply(0x52, BasicData).left(5));
        QVERIFY(line->hungUp());
        QVERIFY(!sim->waitForLine(QStringLiteral("HANGUP")).isNull());

        // A new line is plugged in; the controller kept its state.
        QVERIFY(sim->replug());
        // The old descriptor belongs to the line that hung up, and a Terminal never clears its
        // hung-up mark, so a new one is opened on the path as it is now.
        line = std::make_unique<Terminal>(sim->portPath());
        request(QByteArray::fromHex("1154"));
        QCOMPARE(line->read(9), DataReply(0x54, ThrottleData));
    }

    void pacingTakesTheWireTimeOfRequestAndAnswer() {
        startSim({});
        QElapsedTimer wire;
        wire.start();
        line->write(QByteArray::fromHex("1152"));
        QCOMPARE(line->read(28), DataReply(0x52, BasicData));
        // 2 + 28 bytes of 10 bits at 1200 baud: 250 ms at the least.
        QVERIFY2(wire.elapsed() >= 245, qPrintable(QString::number(wire.elapsed())));
    }

    void stateFileAndLinkAtStart() {
        QTemporaryDir dir;
        const QString stateFile = dir.filePath(QStringLiteral("state.txt"));
        QFile file(stateFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds commands like those a test sends at run time, one to a line, with #
        // starting a comment at the start of a line or after a command.
        file.write("# a 36 V controller of 30 A\n"
                   "identity voltage=1 current=30\n"
                   "set throttle 0C 24 01 03 19 14   # Current mode, assist 2, 25 km/h\n"
                   "limit basic 1 1 20\n");
        // Closed before the simulator starts, so that the buffered text is on disk when it is
        // read.
        file.close();
        const QString link = dir.filePath(QStringLiteral("ttyQUORVEL"));
        startSim({QStringLiteral("--no-pacing"), QStringLiteral("--state"), stateFile,
                  QStringLiteral("--link"), link});
        QCOMPARE(QFileInfo(link).symLinkTarget(), sim->portPath());
        QCOMPARE(sim->block(QStringLiteral("throttle")), QByteArray::fromHex("0C24010319 14"));
        QCOMPARE(quint8(sim->block(QStringLiteral("info")).at(15)), quint8(30));
        // 21 A is within the controller's maximum, but not within the limit.
        request(WriteRequest(0x52, Changed(BasicData, {{0, 30}, {1, 21}})));
        QCOMPARE(line->read(2), QByteArray::fromHex("5201"));

        line.reset();
        sim.reset();
        QVERIFY(!QFileInfo::exists(link));
        // exists() follows the link, so it is also false for one left pointing at nothing. This
        // check catches such a leftover.
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    void badCommandsAreRefused_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("unknown command") << QStringLiteral("explode");
        QTest::newRow("block of the wrong size") << QStringLiteral("set pas 01 02");
        QTest::newRow("unknown fault") << QStringLiteral("fault gremlins");
        // The name after is valid for hangup, so the row shows that parameters are checked against
        // the fault they are given to.
        QTest::newRow("unknown fault parameter") << QStringLiteral("fault split after=3");
        // Three hex digits leave the last one without a partner.
        QTest::newRow("stray bytes not hex pairs") << QStringLiteral("fault stray bytes=540");
        QTest::newRow("stray without bytes") << QStringLiteral("fault stray bytes=");
        QTest::newRow("unknown framing") << QStringLiteral("framing crc");
        QTest::newRow("model too long") << QStringLiteral("identity model=QUORVEL");
        // The throttle block has six bytes, numbered 0 to 5, so 6 is the first offset past its
        // end.
        QTest::newRow("limit of a byte the block lacks") << QStringLiteral("limit throttle 6 0 1");
    }

    void badCommandsAreRefused() {
        QFETCH(QString, command);
        startSim();
        QVERIFY(!sim->command(command));
        QVERIFY(!sim->errorString().isEmpty());
        QVERIFY(sim->command(QStringLiteral("pacing off"))); // still listening
    }
};

QTEST_GUILESS_MAIN(ControllerSimTest)
#include "tst_controllersim.moc"
