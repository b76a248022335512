// The demo controller: the link's whole conversation with it through the line
// the window and quorvel use, at line speed; and the line itself, whose
// answers take the time their bytes take, in the order of the requests.
#include "demo/ControllerState.h"
#include "demo/DemoPort.h"
#include "demo/DemoTransport.h"
#include "link/ControllerLink.h"
#include "link/PortTransport.h"
#include "link/SerialTransport.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "support/ScriptedFrames.h"
#include "support/SimulatorIdentity.h"

#include <QElapsedTimer>
#include <QTest>

namespace {
// A bound for waits that only a failure reaches; a loaded machine is slow.
constexpr int FailureBoundMs = 30000;

// Nanoseconds that bytes take at baud, 10 bits a byte.
qint64 LineNs(int bytes, quint32 baud) {
    return bytes * 10LL * 1'000'000'000LL / baud;
}

// The bytes each delivery brought, and when it came.
struct Deliveries {
    QElapsedTimer clock;
    QList<QByteArray> bytes;
    QList<qint64> atNs;

    explicit Deliveries(Transport &line) {
        clock.start();
        QObject::connect(&line, &Transport::received, [this](const QByteArray &b) {
            bytes << b;
            atNs << clock.nsecsElapsed();
        });
    }
    bool await(qsizetype count) {
        return QTest::qWaitFor([&] { return bytes.size() >= count; }, FailureBoundMs);
    }
};
} // namespace

class DemoControllerTest : public QObject {
    Q_OBJECT

private slots:
    // Connect, Read Flash and Write Flash (with its backup and read-back) as
    // the window and quorvel run them; the next connection finds what was
    // written.
    void conversationThroughThePortLine() {
        PortTransport line;
        ControllerLink link(line);
        int backups = 0;
        link.setBackupSaver([&](const HeldValues &) {
            ++backups;
            return BackupResult{QStringLiteral("backup.el"), QString()};
        });
        QList<LinkOutcome> outcomes;
        connect(&link, &ControllerLink::finished,
                [&](const LinkOutcome &outcome) { outcomes << outcome; });
        const auto awaitOutcome = [&](qsizetype count) {
            return QTest::qWaitFor([&] { return outcomes.size() >= count; }, FailureBoundMs);
        };
        const sim::ControllerState defaults = sim::ControllerState::Defaults();

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(link.connectTo(DemoPortName()), std::nullopt);
        QVERIFY(QTest::qWaitFor([&] { return link.connected(); }, FailureBoundMs));
        // The identity request and its answer crossed a 1200 baud line.
        QVERIFY2(clock.nsecsElapsed() >= LineNs(5 + 19, 1200),
                 qPrintable(QString::number(clock.nsecsElapsed())));
        QVERIFY(line.demo().isOpen());
        QVERIFY(!line.serial().isOpen());
        QCOMPARE(link.identity(), SimulatorIdentity());

        link.readAll();
        QVERIFY(awaitOutcome(1));
        QCOMPARE(outcomes.last().kind, LinkOutcome::Kind::Done);
        QCOMPARE(link.held().bytes(blkBasic), defaults.basic);
        QCOMPARE(link.held().bytes(blkPAS), defaults.pas);
        QCOMPARE(link.held().bytes(blkThrottle), defaults.throttle);

        Settings pages = link.held().values();
        pages.set(FieldId::BasCurrLim, 20);
        pages.set(FieldId::PASStartCurr, 15);
        link.writeAll(pages);
        QVERIFY(awaitOutcome(2));
        // Acknowledged and read back across the restarts of the line.
        QCOMPARE(outcomes.last().kind, LinkOutcome::Kind::Done);
        QCOMPARE(backups, 1);
        QCOMPARE(quint8(line.demo().controller().state.basic.at(1)), quint8(20));
        QCOMPARE(quint8(line.demo().controller().state.pas.at(3)), quint8(15));
        QCOMPARE(link.held().bytes(blkBasic), line.demo().controller().state.basic);

        link.disconnectPort();
        QVERIFY(!line.isOpen());
        QCOMPARE(link.connectTo(QStringLiteral("demo")), std::nullopt);
        QVERIFY(QTest::qWaitFor([&] { return link.connected(); }, FailureBoundMs));
        link.readAll();
        QVERIFY(awaitOutcome(3));
        QCOMPARE(outcomes.last().kind, LinkOutcome::Kind::Done);
        QCOMPARE(quint8(link.held().bytes(blkBasic).at(1)), quint8(20));
        QCOMPARE(quint8(link.held().bytes(blkPAS).at(3)), quint8(15));
        QCOMPARE(link.held().bytes(blkThrottle), defaults.throttle);
    }

    // Two reads sent back to back: each answer is one delivery, the first once
    // its request and its bytes have crossed the line, the second once the line
    // back is free again. The speed is the one set last.
    void answersTakeTheLineTime_data() {
        QTest::addColumn<quint32>("openedAt");
        QTest::addColumn<quint32>("speed"); // set after opening; 0: none
        QTest::newRow("1200 baud") << 1200u << 0u;
        QTest::newRow("9600 baud") << 9600u << 0u;
        QTest::newRow("slowed to 1200 baud once open") << 9600u << 1200u;
    }
    void answersTakeTheLineTime() {
        QFETCH(quint32, openedAt);
        QFETCH(quint32, speed);
        DemoTransport line;
        QCOMPARE(line.open(DemoPortName(), openedAt), std::nullopt);
        const quint32 baud = speed ? speed : openedAt;
        if (speed)
            line.setSpeed(speed);
        const sim::ControllerState defaults = sim::ControllerState::Defaults();

        Deliveries got(line);
        QVERIFY(line.send(BuildReadRequest(blkBasic)));
        QVERIFY(line.send(BuildReadRequest(blkPAS)));
        QVERIFY(got.await(2));
        QCOMPARE(got.bytes, (QList<QByteArray>{FramedReply(blkBasic, defaults.basic),
                                               FramedReply(blkPAS, defaults.pas)}));
        QVERIFY2(got.atNs[0] >= LineNs(2 + 27, baud), qPrintable(QString::number(got.atNs[0])));
        QVERIFY2(got.atNs[1] >= LineNs(2 + 27 + 14, baud),
                 qPrintable(QString::number(got.atNs[1])));
    }

    // A restart drops the answer on its way but keeps what the controller
    // holds; a closed line takes nothing; opening it again finds what was
    // written, and only a new line starts from the defaults.
    void restartAndReopeningKeepTheController() {
        DemoTransport line;
        QCOMPARE(line.open(DemoPortName(), 1200), std::nullopt);
        Deliveries got(line);
        QByteArray basic = sim::ControllerState::Defaults().basic;
        basic[1] = char(18);
        QVERIFY(line.send(BuildWriteRequest(blkBasic, basic)));
        QCOMPARE(line.restart(), std::nullopt);
        QVERIFY(line.send(BuildReadRequest(blkBasic)));
        QVERIFY(got.await(1));
        // Had the acknowledgement not been dropped, it would have come first.
        QCOMPARE(got.bytes.first(), FramedReply(blkBasic, basic));

        line.close();
        QVERIFY(!line.send(BuildReadRequest(blkBasic)));
        QCOMPARE(line.open(DemoPortName(), 1200), std::nullopt);
        QCOMPARE(line.controller().state.basic, basic);
        QVERIFY(line.send(BuildReadRequest(blkBasic)));
        QVERIFY(got.await(2));
        QCOMPARE(got.bytes.last(), FramedReply(blkBasic, basic));

        QCOMPARE(DemoTransport().controller().state.basic, sim::ControllerState::Defaults().basic);
    }
};

QTEST_MAIN(DemoControllerTest)
#include "tst_DemoController.moc"
