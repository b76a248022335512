// The conversation with the controller, without a window and without a port:
// the link runs over a line held in memory, and a scripted controller answers
// each request as the test says. For each operation and each way it can end:
// the frames sent, in order, and the outcome with its words.
#include "link/ControllerLink.h"
#include "link/OutcomeText.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "support/ScriptedFrames.h"
#include "support/ScriptedTransport.h"
#include "support/WritablePages.h"

#include <QTest>

namespace {
// Sixteen bytes: fourteen characters and two more. With the command byte and the zero that an
// unframed reply puts ahead of them, the whole delivery is 18 bytes, the length shortDeliveries()
// expects to be taken. The first four characters are what connecting() reads back as the
// manufacturer, so a change here has to be followed there.
const QByteArray Identity = QByteArray("TMSLQRVL121023") + char(1) + char(30);

// The link on a scripted line, connected to a controller that holds a known
// value in every block.
struct Bench {
    // Declared before link, which is built on it: members are constructed in this order and
    // destroyed in reverse, so the link never outlives its line.
    ScriptedTransport line;
    ControllerLink link{line};
    // What the scripted controller holds, keyed by block. answer() and store() change it on a
    // write, and reads are served from it, so a read-back shows whatever the script let through.
    QMap<std::uint8_t, QByteArray> stored;
    QList<LinkOutcome> outcomes;
    // Empty lets the backup succeed. The saver looks at it when it is called, so a test may set it
    // after connecting.
    QString backupError;

    Bench() {
        // Each block starts as its full length of 0x21. The rows that expect "it was not stored"
        // need WritablePages() to encode to something else, or the read-back would match although
        // the write never arrived.
        for (std::uint8_t block : {blkBasic, blkPAS, blkThrottle})
            stored[block] = QByteArray(BlockLength(block), char(0x21));
        link.setBackupSaver([this](const HeldValues &) {
            return backupError.isEmpty() ? BackupResult{QStringLiteral("backup.el"), QString()}
                                         : BackupResult{QString(), backupError};
        });
        // Collects each report in order, so that a test can check that there was exactly one as
        // well as what it says.
        QObject::connect(&link, &ControllerLink::finished,
                         [this](const LinkOutcome &o) { outcomes << o; });
    }
    // A controller that frames its replies, or one that sends neither length
    // nor checksum.
    bool connectController(bool framedReplies = true) {
        // connectTo() returns an error text when the port does not open and nothing when it does,
        // so a value here means failure. Success only means that the identity request is under
        // way; the link counts as connected after the reply below.
        if (link.connectTo(QStringLiteral("scripted")))
            return false;
        line.deliver(framedReplies ? FramedReply(blkInfo, Identity)
                                   : QByteArray(1, char(blkInfo)) + char(0) + Identity);
        // Forgets the identity request, so that sent() lists just the frames of the operation
        // under test.
        line.frames.clear();
        line.restarts = 0;
        return link.connected();
    }
    // Names the frames in the order they went out, in the words the test tables use, such as "read
    // Basic".
    QStringList sent() const {
        QStringList names;
        for (const QByteArray &frame : line.frames)
            names << FrameName(frame);
        return names;
    }

    // The controller's answer to the last request: a write is stored and
    // acknowledged, a read answered with what is held.
    void answer() {
        // Needs at least one request on the line. Byte 0 tells a write from a read, and byte 1
        // names the block.
        const QByteArray last = line.frames.last();
        const std::uint8_t block = std::uint8_t(last[1]);
        if (std::uint8_t(last[0]) == reqWrite) {
            // Storing has to come before the delivery. The link handles a delivery at once and may
            // send its next request inside it; store() looks at the last frame and would then find
            // that request instead of this write.
            store();
            // An acknowledgement is two bytes, the block and an index. The block's own
            // successIndex means stored; the reject step sends another index in the same place.
            line.deliver(QByteArray(1, char(block)) + char(BlockOf(block)->successIndex));
            return;
        }
        line.deliver(FramedReply(block, stored.value(block)));
    }
    // Takes the block's data out of the last write without answering it, which lets a script
    // separate "stored" from "acknowledged". The data starts at byte 3, and cutting it to the
    // block's length leaves off whatever follows it in the frame.
    void store() {
        const QByteArray last = line.frames.last();
        stored[std::uint8_t(last[1])] = last.mid(3, BlockLength(std::uint8_t(last[1])));
    }

    // Runs a script, one step for each request: "ok" (answered), "silent"
    // (nothing comes), "stored, silent" (stored, no acknowledgement), "stored,
    // garbled" (stored, acknowledged with 0x77), "reject 3" (rejected with
    // index 3), "differs" (a read-back holding another first byte), "lost" (the
    // line goes), "restart fails" (answered, then the port does not open again).
    void run(const QStringList &script) {
        // A failed check in here returns from run() only, not from the test that called it. The
        // test is still marked as failed, but its remaining lines run too and may report further
        // failures.
        for (const QString &step : script) {
            // Without this check, a step left over after an early end would answer a request that
            // had already been dealt with.
            QVERIFY2(link.operation() != opIdle,
                     qPrintable(QStringLiteral("the operation ended before '%1'").arg(step)));
            if (step == QLatin1String("ok")) {
                answer();
            } else if (step == QLatin1String("silent")) {
                // Calls the timeout handler directly, so no test has to wait for a real timer.
                link.HandleReplyTimeout();
            } else if (step == QLatin1String("stored, silent")) {
                // Stored first, because the timeout can make the link send a read-back, and that
                // would then be the last frame.
                store();
                link.HandleReplyTimeout();
            } else if (step == QLatin1String("stored, garbled")) {
                store();
                // 0x77 is 119 in decimal, the number the message of the garbled row quotes.
                line.deliver(QByteArray(1, line.frames.last()[1]) + char(0x77));
            } else if (step.startsWith(QLatin1String("reject "))) {
                // "reject " is seven characters long, so mid(7) of "reject 3" is "3" and the
                // second byte of the reply becomes 3.
                line.deliver(QByteArray(1, line.frames.last()[1]) + char(step.mid(7).toInt()));
            } else if (step == QLatin1String("differs")) {
                // Changes a copy: the first byte goes up by one, for example 0x21 to 0x22, while
                // stored keeps what the controller really holds.
                const std::uint8_t block = std::uint8_t(line.frames.last()[1]);
                QByteArray data = stored.value(block);
                data[0] = char(data[0] + 1);
                line.deliver(FramedReply(block, data));
            } else if (step == QLatin1String("lost")) {
                line.hangUp();
            } else if (step == QLatin1String("restart fails")) {
                // Set before answering, because the port is opened again while the reply is being
                // handled. It stays set for the rest of the Bench's life.
                line.restartError = QStringLiteral("Error opening serial port");
                answer();
            } else {
                QFAIL(qPrintable(QStringLiteral("no step '%1'").arg(step)));
            }
        }
    }
};

using Kind = LinkOutcome::Kind;
const QString Check = QStringLiteral("Check the cable and the controller's power, then try again.");
} // namespace

class TestConversation : public QObject {
    Q_OBJECT

private slots:
    void operations_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<bool>("readBack");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // The order in which all three blocks are read. Rows that stop early take the front of
        // this list: mid(0, 2) ends with the Pedal Assist read, which proves that Throttle Handle
        // was never asked for.
        const QStringList flashReads{"read Basic", "read Pedal Assist", "read Throttle Handle"};
        // With read-back on, each write is checked before the next block is sent. So mid(0, 3)
        // ends at the Pedal Assist write and mid(0, 4) at its read-back.
        const QStringList flashWrites{"write Basic",           "read Basic",
                                      "write Pedal Assist",    "read Pedal Assist",
                                      "write Throttle Handle", "read Throttle Handle"};
        // The two answers that bring Write Flash past Basic, one for the write and one for its
        // read-back. The step added after them meets the Pedal Assist write.
        const QStringList basicDone{"ok", "ok"};

        QTest::newRow("read a page") << "read Pedal Assist" << true << true << QStringList{"ok"}
                                     << QStringList{"read Pedal Assist"} << int(Kind::Done)
                                     << "Pedal Assist flash read successful";
        QTest::newRow("Read Flash") << "Read Flash" << true << true << QStringList{"ok", "ok", "ok"}
                                    << flashReads << int(Kind::Done) << "Flash read successful";
        QTest::newRow("Read Flash, no answer")
            << "Read Flash" << true << true << QStringList{"ok", "silent"} << flashReads.mid(0, 2)
            << int(Kind::NoAnswer)
            << "The controller did not answer the Pedal Assist read. " + Check +
                   " Basic was read, Pedal Assist and Throttle Handle were not.";
        QTest::newRow("Read Flash, line lost")
            << "Read Flash" << true << true << QStringList{"ok", "lost"} << flashReads.mid(0, 2)
            << int(Kind::LineLost)
            << "The connection was lost during Read Flash: Basic was read, Pedal Assist and "
               "Throttle Handle were not.";
        // Nine answers: three reads for the backup, then three writes with a read-back after each.
        QTest::newRow("Write Flash, backed up and read back")
            << "Write Flash" << true << true << QStringList(9, QStringLiteral("ok"))
            << flashReads + flashWrites << int(Kind::Done) << "Flash write successful";
        QTest::newRow("Write Flash, no answer for the backup")
            << "Write Flash" << true << true << QStringList{"ok", "silent"} << flashReads.mid(0, 2)
            << int(Kind::NoAnswer)
            << "The controller did not answer the Pedal Assist read for the backup. " + Check +
                   " Nothing was written.";
        QTest::newRow("Write Flash, no read-back")
            << "Write Flash" << false << false << QStringList{"ok", "ok", "ok"}
            << QStringList{"write Basic", "write Pedal Assist", "write Throttle Handle"}
            << int(Kind::Done) << "Flash write successful";
        // Index 3 is looked up within the block just written, here Pedal Assist, and gives the
        // field named in the message. A rejection is a clear answer, so no read-back follows and
        // the frames end with the write.
        QTest::newRow("Write Flash, rejected")
            << "Write Flash" << false << true << basicDone + QStringList{"reject 3"}
            << flashWrites.mid(0, 3) << int(Kind::Rejected)
            << "Start Current out of range, please reset!";
        // The write itself was acknowledged, so Basic counts as written and the outcome is
        // NoAnswer. Unacknowledged is kept for a write whose own answer was missing or made no
        // sense.
        QTest::newRow("Write Flash, read-back answered late")
            << "Write Flash" << false << true << QStringList{"ok", "silent"}
            << flashWrites.mid(0, 2) << int(Kind::NoAnswer)
            << "The controller acknowledged the Basic write but did not answer its read-back. " +
                   Check + " Basic was written, Pedal Assist and Throttle Handle were not.";
        // A missing acknowledgement does not end the operation at once: the link reads the block
        // back to find out what happened. The kind stays Unacknowledged even when the block proves
        // to be stored; only the words tell the two cases apart.
        QTest::newRow("write a page, lost acknowledgement, stored")
            << "write Pedal Assist" << false << true << QStringList{"stored, silent", "ok"}
            << QStringList{"write Pedal Assist", "read Pedal Assist"} << int(Kind::Unacknowledged)
            << "The controller did not acknowledge the Pedal Assist write; reading it back shows "
               "it was stored.";
        // With the line gone there is no way to read the block back, so the message has to leave
        // open whether it was written.
        QTest::newRow("write a page, line lost")
            << "write Pedal Assist" << false << true << QStringList{"lost"}
            << QStringList{"write Pedal Assist"} << int(Kind::LineLost)
            << "The connection was lost during the Pedal Assist write: it is not known whether "
               "it was written.";
        // Write Flash: Basic is written and read back, then Pedal Assist's
        // acknowledgement does not tell.
        QTest::newRow("lost acknowledgement, stored")
            << "Write Flash" << false << true << basicDone + QStringList{"stored, silent", "ok"}
            << flashWrites.mid(0, 2) + QStringList{"write Pedal Assist", "read Pedal Assist"}
            << int(Kind::Unacknowledged)
            << "The controller did not acknowledge the Pedal Assist write; reading it back shows "
               "it was stored. Write Flash stopped: Basic and Pedal Assist were written; Throttle "
               "Handle was not sent.";
        // "silent" stores nothing, so the read-back returns the old bytes and the link can say for
        // certain that the block was not stored. Even so it stops there and does not send Throttle
        // Handle.
        QTest::newRow("lost request, not stored")
            << "Write Flash" << false << true << basicDone + QStringList{"silent", "ok"}
            << flashWrites.mid(0, 4) << int(Kind::Unacknowledged)
            << "The controller did not acknowledge the Pedal Assist write; reading it back shows "
               "it was not stored. Write Flash stopped: Basic was written; Pedal Assist was not "
               "stored; Throttle Handle was not sent.";
        QTest::newRow("garbled acknowledgement, stored")
            << "Write Flash" << false << true << basicDone + QStringList{"stored, garbled", "ok"}
            << flashWrites.mid(0, 4) << int(Kind::Unacknowledged)
            << "The controller answered the Pedal Assist write with 119, which is neither a "
               "success nor a field it rejects; reading it back shows it was stored. Write Flash "
               "stopped: Basic and Pedal Assist were written; Throttle Handle was not sent.";
        // The block is stored, but neither the write nor the check is answered. The link cannot
        // know that, and the message must not claim either result.
        QTest::newRow("no acknowledgement, no answer to the check")
            << "Write Flash" << false << true << basicDone + QStringList{"stored, silent", "silent"}
            << flashWrites.mid(0, 4) << int(Kind::Unacknowledged)
            << "The controller did not acknowledge the Pedal Assist write, and did not answer its "
               "read-back either. It is not known whether Pedal Assist was written. " +
                   Check +
                   " Write Flash stopped: Basic was written; it is not known whether Pedal "
                   "Assist was written; Throttle Handle was not sent.";
        QTest::newRow("line lost awaiting an acknowledgement")
            << "Write Flash" << false << true << basicDone + QStringList{"lost"}
            << flashWrites.mid(0, 3) << int(Kind::LineLost)
            << "The connection was lost during Write Flash: Basic was written; it is not known "
               "whether Pedal Assist was written; Throttle Handle was not sent.";
        // The third "ok" acknowledges the Pedal Assist write, and the line goes while its
        // read-back is awaited. The acknowledgement is enough to count the block as written,
        // unlike the row above, where it never came.
        QTest::newRow("line lost awaiting a read-back")
            << "Write Flash" << false << true << QStringList{"ok", "ok", "ok", "lost"}
            << flashWrites.mid(0, 4) << int(Kind::LineLost)
            << "The connection was lost during Write Flash: Basic and Pedal Assist were written, "
               "Throttle Handle was not.";
        // The reply arrives before the port fails to open again, so the block it acknowledges
        // counts as written. The port's own error text is added at the end of the message.
        QTest::newRow("port not opened again after an acknowledgement")
            << "Write Flash" << false << true << basicDone + QStringList{"restart fails"}
            << flashWrites.mid(0, 3) << int(Kind::PortLost)
            << "The serial port could not be opened again after the controller's reply: Basic "
               "and Pedal Assist were written; Throttle Handle was not sent. Error opening serial "
               "port.";
        QTest::newRow("port not opened again after a read-back")
            << "Write Flash" << false << true << QStringList{"ok", "restart fails"}
            << flashWrites.mid(0, 2) << int(Kind::PortLost)
            << "The serial port could not be opened again after the controller's reply: Basic "
               "was written; Pedal Assist and Throttle Handle were not sent. Error opening serial "
               "port.";
        // Sends the same three reads as Read Flash, but its success carries no message.
        QTest::newRow("fetch") << "fetch" << true << true << QStringList{"ok", "ok", "ok"}
                               << flashReads << int(Kind::Done) << QString();
    }
    void operations() {
        QFETCH(QString, operation);
        QFETCH(bool, backup);
        QFETCH(bool, readBack);
        QFETCH(QStringList, script);
        QFETCH(QStringList, frames);
        QFETCH(int, kind);
        QFETCH(QString, message);
        Bench bench;
        QVERIFY(bench.connectController());
        // The switches are set before the operation starts, since they decide which frames it
        // sends.
        bench.link.backupBeforeWriting = backup;
        bench.link.readBackAfterWriting = readBack;
        // The names have to match the table exactly: one that is not listed here ends in the last
        // branch and runs fetch().
        if (operation == QLatin1String("read Pedal Assist"))
            bench.link.readBlock(blkPAS);
        else if (operation == QLatin1String("write Pedal Assist"))
            bench.link.writeBlock(blkPAS, WritablePages());
        else if (operation == QLatin1String("Read Flash"))
            bench.link.readAll();
        else if (operation == QLatin1String("Write Flash"))
            bench.link.writeAll(WritablePages());
        else
            bench.link.fetch();
        bench.run(script);

        // Compares the whole list, so a frame too many fails the test just like a missing one.
        QCOMPARE(bench.sent(), frames);
        QCOMPARE(bench.outcomes.size(), 1);
        const LinkOutcome &outcome = bench.outcomes.first();
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(OutcomeMessage(outcome), message);
        // However an operation ends, the link must be free for the next one and must not be
        // waiting for a reply.
        QCOMPARE(bench.link.operation(), int(opIdle));
        QVERIFY(!bench.link.pending().active());
    }

    // A value the tool cannot send, or a backup that cannot be saved, stops a
    // write before a byte of it goes out.
    void nothingWritten_data() {
        QTest::addColumn<QString>("lowBattery");
        QTest::addColumn<QString>("backupError");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // 20 lies below the 28 to 32 that the message names, so the write is refused on its values
        // alone. The second row uses 30, which passes that check and gets as far as the backup.
        QTest::newRow("cut-off the class does not offer")
            << "20" << QString() << int(Kind::Refused)
            << "Nothing was sent: \"Low Battery Protection [V]\" holds 20, but this 36V "
               "controller takes 28 to 32";
        QTest::newRow("backup not saved")
            << "30"
            << "The backup could not be saved in /x: no room." << int(Kind::BackupFailed)
            << "The backup could not be saved in /x: no room. Nothing was written.";
    }
    void nothingWritten() {
        QFETCH(QString, lowBattery);
        QFETCH(QString, backupError);
        QFETCH(int, kind);
        QFETCH(QString, message);
        Bench bench;
        QVERIFY(bench.connectController());
        bench.backupError = backupError;
        Settings values = WritablePages();
        values.setLowBattery(lowBattery);
        bench.link.writeAll(values);
        // A refused write is already over here and gets no steps. Otherwise three answers serve
        // the three backup reads. The backup switch is not set in this test, so the second row
        // relies on the link backing up by default.
        bench.run(QStringList(bench.link.operation() == opIdle ? 0 : 3, QStringLiteral("ok")));

        for (const QByteArray &frame : bench.line.frames)
            QVERIFY(std::uint8_t(frame[0]) != reqWrite);
        QCOMPARE(bench.outcomes.size(), 1);
        QCOMPARE(int(bench.outcomes[0].kind), kind);
        // Only the beginning is compared, because the message may go on after the expected words.
        QVERIFY2(OutcomeMessage(bench.outcomes[0]).startsWith(message),
                 qPrintable(OutcomeMessage(bench.outcomes[0])));
    }

    // A delivery shorter than its reply's layout is not taken: the positions
    // that never arrived would be decoded as zeros into the fields. It waits for
    // the rest of its reply. (A controller that frames nothing: only the length
    // tells.)
    void shortDeliveries_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("taken");
        // The rows come in pairs around the shortest complete reply: one byte less must be left
        // waiting, the full length must be taken. For the identity that is two leading bytes and
        // sixteen of data, 18 in all.
        QTest::newRow("identity of 17 bytes") << "connect" << int(blkInfo) << 17 << false;
        QTest::newRow("identity of 18 bytes") << "connect" << int(blkInfo) << 18 << true;
        QTest::newRow("Basic read of 25 bytes") << "read" << int(blkBasic) << 25 << false;
        QTest::newRow("Basic read of 26 bytes") << "read" << int(blkBasic) << 26 << true;
        QTest::newRow("Pedal Assist read of 12 bytes") << "read" << int(blkPAS) << 12 << false;
        QTest::newRow("Pedal Assist read of 13 bytes") << "read" << int(blkPAS) << 13 << true;
        QTest::newRow("Throttle read of 7 bytes") << "read" << int(blkThrottle) << 7 << false;
        QTest::newRow("Throttle read of 8 bytes") << "read" << int(blkThrottle) << 8 << true;
        // A lone command byte would read as index 0, a rejection of the first field.
        QTest::newRow("acknowledgement of 1 byte") << "write" << int(blkPAS) << 1 << false;
        QTest::newRow("acknowledgement of 2 bytes") << "write" << int(blkPAS) << 2 << true;
    }
    void shortDeliveries() {
        QFETCH(QString, operation);
        QFETCH(int, block);
        QFETCH(int, length);
        QFETCH(bool, taken);
        Bench bench;
        // With both switches off, a write is a single request and its acknowledgement ends it.
        // Otherwise the taken row would not be idle after one delivery.
        bench.link.readBackAfterWriting = false;
        bench.link.backupBeforeWriting = false;
        // For these rows the identity itself is the reply under test, so the link is left waiting
        // for it.
        if (operation == QLatin1String("connect")) {
            QVERIFY(!bench.link.connectTo(QStringLiteral("scripted")));
        } else {
            QVERIFY(bench.connectController(false));
            if (operation == QLatin1String("read"))
                bench.link.readBlock(std::uint8_t(block));
            else
                bench.link.writeBlock(std::uint8_t(block), WritablePages());
        }
        const int before = bench.link.operation();
        QByteArray reply(length, char(0x37));
        reply[0] = char(block);
        reply[1] = char(0);
        // The full acknowledgement has to carry the success index, because the zero set above
        // would be read as a rejection.
        if (operation == QLatin1String("write") && length == 2)
            reply[1] = char(BlockOf(std::uint8_t(block))->successIndex);

        bench.line.deliver(reply);

        if (taken) {
            QCOMPARE(bench.link.operation(), int(opIdle));
            return;
        }
        // The short delivery must change nothing: same operation, no report, and the request still
        // open so that the missing bytes can follow.
        QCOMPARE(bench.link.operation(), before);
        QVERIFY(bench.outcomes.isEmpty());
        QVERIFY(bench.link.pending().active());
        // Only the connect rows are checked here. The read and write rows were connected before
        // the delivery.
        QVERIFY(!bench.link.connected() || operation != QLatin1String("connect"));
    }

    // A finished operation is reported before it is reset: while the report is
    // being shown (a message box runs its own event loop), the operation is
    // still named, and a delivery then is dropped, not taken as a reply.
    void reportedBeforeReset() {
        Bench bench;
        QVERIFY(bench.connectController());
        // Stays -1 if the report never comes, so the comparison below also proves that this
        // handler ran.
        int seen = -1;
        QObject::connect(&bench.link, &ControllerLink::finished, [&](const LinkOutcome &) {
            seen = bench.link.operation();
            // A complete and valid reply to the very read being reported. If it were taken, the
            // operation would finish a second time and outcomes would hold more than one entry.
            bench.line.deliver(FramedReply(blkThrottle, bench.stored.value(blkThrottle)));
        });
        bench.link.readBlock(blkThrottle);
        bench.run({"ok"});
        QCOMPARE(seen, int(opReadPage));
        QCOMPARE(bench.outcomes.size(), 1);
        QCOMPARE(bench.link.operation(), int(opIdle));
        QCOMPARE(bench.line.frames.size(), 1);
    }

    // A write shown before it goes out: the blocks it writes are read first;
    // Cancel sends nothing, and a line lost while the changes are shown ends
    // the write there, whatever the answer.
    void reviewedWrite_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("lostMeanwhile");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<int>("kind");
        QTest::newRow("written") << true << false
                                 << QStringList{"read Pedal Assist", "write Pedal Assist"}
                                 << int(Kind::Done);
        QTest::newRow("cancelled")
            << false << false << QStringList{"read Pedal Assist"} << int(Kind::Cancelled);
        QTest::newRow("line lost meanwhile")
            << true << true << QStringList{"read Pedal Assist"} << int(Kind::LineLost);
    }
    void reviewedWrite() {
        QFETCH(bool, confirmed);
        QFETCH(bool, lostMeanwhile);
        QFETCH(QStringList, frames);
        QFETCH(int, kind);
        Bench bench;
        QVERIFY(bench.connectController());
        // With backup and read-back off, the read in the expected frames can only come from the
        // review.
        bench.link.backupBeforeWriting = false;
        bench.link.readBackAfterWriting = false;
        int shown = 0;
        // The first function is given the blocks about to be written and asks for a review by
        // returning true. The second receives what was read from the controller and decides
        // whether the write goes out.
        bench.link.setWriteReview({[](std::span<const std::uint8_t>) { return true; },
                                   [&](const HeldValues &held) {
                                       ++shown;
                                       // What it shows is what the controller holds.
                                       if (held.bytes(blkPAS) != bench.stored.value(blkPAS))
                                           return false;
                                       // The line goes while the changes are on show, yet the
                                       // answer is still "confirmed". The outcome must be
                                       // LineLost, with no write sent.
                                       if (lostMeanwhile)
                                           bench.line.hangUp();
                                       return confirmed;
                                   }});
        bench.link.writeBlock(blkPAS, WritablePages());
        bench.run({"ok"});
        // The first answer served the read, and the review ran while it was handled. Only a
        // confirmed write on a live line is still running here and needs its acknowledgement.
        if (bench.link.operation() != opIdle)
            bench.run({"ok"});

        QCOMPARE(shown, 1);
        QCOMPARE(bench.sent(), frames);
        QCOMPARE(bench.outcomes.size(), 1);
        QCOMPARE(int(bench.outcomes[0].kind), kind);
        QCOMPARE(bench.link.operation(), int(opIdle));
    }

    // Connecting repeats the identity request until the controller answers; a
    // request that cannot go out stops it with its message, still connecting.
    void connecting() {
        Bench bench;
        QVERIFY(!bench.link.connectTo(QStringLiteral("scripted")));
        QCOMPARE(bench.link.operation(), int(opConnect));
        QCOMPARE(bench.sent(), QStringList{"identity"});
        // Sends the repeat by hand instead of waiting for it. One identity reply is then enough,
        // however many requests went out before it.
        bench.link.SendConnectRequest();
        bench.line.deliver(FramedReply(blkInfo, Identity));
        QVERIFY(bench.link.connected());
        QCOMPARE(bench.link.identity().manufacturer, QStringLiteral("TMSL"));
        QCOMPARE(bench.link.operation(), int(opIdle));

        Bench refused;
        // The port opens, so connectTo() returns no error, but the request cannot be sent. That is
        // reported through finished instead, and the link stays in opConnect.
        refused.line.accepts = false;
        QVERIFY(!refused.link.connectTo(QStringLiteral("scripted")));
        QCOMPARE(refused.outcomes.size(), 1);
        QCOMPARE(OutcomeMessage(refused.outcomes[0]),
                 QStringLiteral("Cannot connect to controller!"));
        QCOMPARE(refused.link.operation(), int(opConnect));

        // Here the port itself does not open. The error comes back as the return value, and no
        // connection attempt is left running.
        Bench closed;
        closed.line.openError = QStringLiteral("Error opening serial port");
        QCOMPARE(closed.link.connectTo(QStringLiteral("scripted")),
                 std::optional<QString>(QStringLiteral("Error opening serial port")));
        QCOMPARE(closed.link.operation(), int(opIdle));
    }

    // With timed pauses the event loop runs through the wait before each
    // request, and the request goes out from it: Write Flash sends the frames
    // it sends with sleeping pauses. Whatever ends the line during a wait sends
    // nothing afterwards, even on a line open again, and is told once.
    void timedPauses_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("none") << QString();
        QTest::newRow("line lost") << "lost";
        QTest::newRow("port closed") << "closed";
    }
    void timedPauses() {
        QFETCH(QString, ending);
        Bench bench;
        QVERIFY(bench.connectController());
        bench.link.setTimedPauses(true);
        bench.link.writeAll(WritablePages());
        const QStringList chain{"read Basic",           "read Pedal Assist",
                                "read Throttle Handle", "write Basic",
                                "read Basic",           "write Pedal Assist",
                                "read Pedal Assist",    "write Throttle Handle",
                                "read Throttle Handle"};
        const int stopAfter = ending.isEmpty() ? int(chain.size()) : 4;
        for (int i = 0; i < stopAfter; ++i) {
            QVERIFY2(bench.line.frames.size() == i, qPrintable(bench.sent().join(u',')));
            QVERIFY2(QTest::qWaitFor([&] { return bench.line.frames.size() > i; }, 5000),
                     qPrintable(bench.sent().join(u',')));
            bench.answer();
        }
        if (ending.isEmpty()) {
            QCOMPARE(bench.sent(), chain);
            QCOMPARE(bench.outcomes.size(), 1);
            QCOMPARE(bench.outcomes[0].kind, Kind::Done);
            return;
        }
        // The read-back of Basic waits out its pause.
        QCOMPARE(bench.line.frames.size(), 4);
        if (ending == QLatin1String("lost"))
            bench.line.hangUp();
        else
            bench.link.disconnectPort();
        QCOMPARE(bench.outcomes.size(), ending == QLatin1String("lost") ? 1 : 0);
        QVERIFY(!bench.line.open(QStringLiteral("scripted"), 1200));
        // Nothing is to happen, so nothing can be awaited: four times the wait.
        QTest::qWait(200);
        QCOMPARE(bench.sent(), chain.mid(0, 4));
        QCOMPARE(bench.outcomes.size(), ending == QLatin1String("lost") ? 1 : 0);
    }
};

QTEST_MAIN(TestConversation)
#include "tst_Conversation.moc"
