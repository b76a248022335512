// What a write reports when its acknowledgement does not tell (none came, a
// garbled one, the line lost) or the port cannot be opened again between two
// requests: the block is read to find out, and what is not known is said so.
// The conversation runs on a scripted host: every answer, silence and failure
// of the line is given by the test.
#include "platform/Exceptions.h"
#include "protocol/Communication.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "protocol/WriteAcknowledgements.h"

#include <QTest>

namespace {
// Values every block can be sent with.
Settings pages() {
    Settings s;
    s.identity.nominalVoltage = QStringLiteral("36V");
    s.identity.voltageCode = 1;
    s.identity.maxCurrentAmperes = 30;
    s.setLowBattery(QStringLiteral("30"));
    for (const FieldInfo &f : Catalogue)
        if (f.kind == FieldKind::FixedList)
            s.set(f.id, 0);
    return s;
}

class ScriptedHost final : public LinkHost {
public:
    int op = opIdle;
    QList<QByteArray> sent;
    QStringList errors;
    QStringList successes;
    bool lost = false;
    bool failNextRestart = false;
    // What the controller holds of each block, as it answers a read.
    QMap<std::uint8_t, QByteArray> stored;

    int nextOp() const override { return op; }
    void setNextOp(int o) override { op = o; }
    bool sendFrame(const QByteArray &frame) override {
        if (lost)
            return false;
        sent << frame;
        return true;
    }
    void setLineSpeed(quint32) override {}
    void restartPort() override {
        if (failNextRestart) {
            failNextRestart = false;
            lost = true;
            throw ECommsError(QStringLiteral("Error opening serial port"));
        }
    }
    void closePort() override { lost = true; }
    void startConnectTimer() override {}
    void stopConnectTimer() override {}
    void startReplyTimer(int) override {}
    void stopReplyTimer() override {}
    Settings pageValues() const override { return pages(); }
    void takeIdentity(const ControllerIdentity &) override {}
    void linkReady() override {}
    void linkLost() override { lost = true; }
    void takeBlock(std::uint8_t, const Settings &, FieldSet) override {}
    void showField(FieldId) override {}
    void showError(const QString &text) override { errors << text; }
    void showSuccess(const QString &text) override { successes << text; }
    void showRejection(const RejectionReport &r) override { errors << r.message; }

    // The controller answers the last request: a write is stored and
    // acknowledged, a read answered with what is stored.
    void answer() {
        const QByteArray &last = sent.last();
        const std::uint8_t block = std::uint8_t(last[1]);
        if (std::uint8_t(last[0]) == reqWrite) {
            stored[block] = last.mid(3, BlockLength(block));
            deliver(QByteArray(1, char(block)) + char(BlockOf(block)->successIndex));
            return;
        }
        deliver(readReply(block, stored.value(block, QByteArray(BlockLength(block), '\0'))));
    }
    // The write is stored, but its acknowledgement is lost or garbled.
    void storeOnly() {
        const QByteArray &last = sent.last();
        stored[std::uint8_t(last[1])] = last.mid(3, BlockLength(std::uint8_t(last[1])));
    }
    void deliver(const QByteArray &bytes) { RouteReply(*this, bytes); }
    static QByteArray readReply(std::uint8_t block, const QByteArray &data) {
        QByteArray reply = QByteArray(1, char(block)) + char(data.size()) + data;
        return reply + char(Checksum(reinterpret_cast<const std::uint8_t *>(reply.constData()),
                                     std::size_t(reply.size())));
    }
};

// Runs a script: "ok" (the controller answers), "stored, silent" (the write is
// stored, no acknowledgement comes), "silent" (nothing comes, nothing is
// stored), "stored, garbled" (stored, acknowledged with 0x77), "lost" (the line
// goes), "restart fails" (the answer comes, the port cannot be opened again).
void run(ScriptedHost &host, const QStringList &script) {
    for (const QString &step : script) {
        if (host.op == opIdle)
            QFAIL(qPrintable(QStringLiteral("the write ended before '%1'").arg(step)));
        if (step == QLatin1String("ok")) {
            host.answer();
        } else if (step == QLatin1String("stored, silent")) {
            host.storeOnly();
            HandleReplyTimeout(host);
        } else if (step == QLatin1String("silent")) {
            HandleReplyTimeout(host);
        } else if (step == QLatin1String("stored, garbled")) {
            host.storeOnly();
            host.deliver(QByteArray(1, host.sent.last()[1]) + char(0x77));
        } else if (step == QLatin1String("lost")) {
            HandleLinkLost(host);
        } else if (step == QLatin1String("restart fails")) {
            host.failNextRestart = true;
            host.answer();
        }
    }
}

const QString Check = QStringLiteral("Check the cable and the controller's power, then try again.");
} // namespace

class TestWriteOutcomes : public QObject {
    Q_OBJECT

private slots:
    void outcome_data() {
        QTest::addColumn<bool>("flash");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("summary");
        // Write Flash: Basic is acknowledged and read back, then Pedal Assist's
        // acknowledgement does not tell.
        const QStringList basicDone{QStringLiteral("ok"), QStringLiteral("ok")};
        QTest::newRow("lost acknowledgement, stored")
            << true << basicDone + QStringList{"stored, silent", "ok"}
            << "The controller did not acknowledge the Pedal Assist write; reading it back shows "
               "it was stored. Write Flash stopped: Basic and Pedal Assist were written; Throttle "
               "Handle was not sent."
            << "Basic and Pedal Assist were written; Throttle Handle was not sent";
        QTest::newRow("lost request, not stored")
            << true << basicDone + QStringList{"silent", "ok"}
            << "The controller did not acknowledge the Pedal Assist write; reading it back shows "
               "it was not stored. Write Flash stopped: Basic was written; Pedal Assist was not "
               "stored; Throttle Handle was not sent."
            << "Basic was written; Pedal Assist was not stored; Throttle Handle was not sent";
        QTest::newRow("garbled acknowledgement, stored")
            << true << basicDone + QStringList{"stored, garbled", "ok"}
            << "The controller answered the Pedal Assist write with 119, which is neither a "
               "success nor a field it rejects; reading it back shows it was stored. Write Flash "
               "stopped: Basic and Pedal Assist were written; Throttle Handle was not sent."
            << "Basic and Pedal Assist were written; Throttle Handle was not sent";
        QTest::newRow("no acknowledgement, no read-back")
            << true << basicDone + QStringList{"stored, silent", "silent"}
            << "The controller did not acknowledge the Pedal Assist write, and did not answer its "
               "read-back either. It is not known whether Pedal Assist was written. " +
                   Check +
                   " Write Flash stopped: Basic was written; it is not known whether Pedal "
                   "Assist was written; Throttle Handle was not sent."
            << "Basic was written; it is not known whether Pedal Assist was written; Throttle "
               "Handle was not sent";
        QTest::newRow("line lost awaiting the acknowledgement")
            << true << basicDone + QStringList{"lost"}
            << "The connection was lost during Write Flash: Basic was written; it is not known "
               "whether Pedal Assist was written; Throttle Handle was not sent."
            << "Basic was written; it is not known whether Pedal Assist was written; Throttle "
               "Handle was not sent";
        QTest::newRow("port not reopened after an acknowledgement")
            << true << basicDone + QStringList{"restart fails"}
            << "The serial port could not be opened again after the controller's reply: Basic "
               "and Pedal Assist were written; Throttle Handle was not sent. Error opening serial "
               "port."
            << "Basic and Pedal Assist were written; Throttle Handle was not sent";
        QTest::newRow("port not reopened after a read-back")
            << true << QStringList{"ok", "restart fails"}
            << "The serial port could not be opened again after the controller's reply: Basic "
               "was written; Pedal Assist and Throttle Handle were not sent. Error opening serial "
               "port."
            << "Basic was written; Pedal Assist and Throttle Handle were not sent";
        QTest::newRow("one page, lost acknowledgement, stored")
            << false << QStringList{"stored, silent", "ok"}
            << "The controller did not acknowledge the Pedal Assist write; reading it back shows "
               "it was stored."
            << "Pedal Assist was written";
        QTest::newRow("one page, line lost")
            << false << QStringList{"lost"}
            << "The connection was lost during the Pedal Assist write: it is not known whether "
               "it was written."
            << "it is not known whether Pedal Assist was written";
    }
    void outcome() {
        QFETCH(bool, flash);
        QFETCH(QStringList, script);
        QFETCH(QString, message);
        QFETCH(QString, summary);
        ScriptedHost host;
        host.backupBeforeWriting = false;
        if (flash)
            StartWriteAll(host);
        else
            StartWritePage(host, blkPAS);
        run(host, script);

        QCOMPARE(host.errors, QStringList{message});
        QVERIFY(host.successes.isEmpty());
        QCOMPARE(host.op, int(opIdle));
        // The summary is read as the operation stood; the write keeps it.
        host.op = flash ? opWriteAll : opWritePage;
        QCOMPARE(WriteSummary(host), summary);
    }

    // The reads that find out are the block's own read requests, and nothing
    // else goes out after an acknowledgement that does not tell.
    void findsOutWithOneRead() {
        ScriptedHost host;
        host.backupBeforeWriting = false;
        host.readBackAfterWriting = false;
        StartWritePage(host, blkThrottle);
        run(host, {"stored, silent", "ok"});
        QCOMPARE(host.sent.size(), 2);
        QCOMPARE(host.sent[1], BuildReadRequest(blkThrottle));
        QCOMPARE(host.writes[2], BlockWrite::Stored);
    }
};

QTEST_MAIN(TestWriteOutcomes)
#include "tst_WriteOutcomes.moc"
