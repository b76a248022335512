// quorvel against a controller whose line misbehaves: replies cut short, stray
// fragments before a reply, acknowledgements lost, controllers that frame
// their replies otherwise or not at all. What it takes as the controller's
// values are the controller's, and what it reports happened.
#include "support/QuorvelProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
QJsonObject Json(const QuorvelRun &run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// What the simulator holds of all three blocks.
QByteArray Held(ControllerSim &sim) {
    return sim.block("basic") + sim.block("pas") + sim.block("throttle");
}
} // namespace

class HostileControllerTest : public QObject {
    Q_OBJECT

private slots:
    // The first identity reply loses its tail; the next is never glued behind
    // it. The controller is the simulator's 48 V / 25 A one, so a profile with a
    // 20 V cut-off and 60 A is refused before anything is sent.
    void cutIdentityIsNeverGlued_data() {
        QTest::addColumn<QString>("framing");
        QTest::newRow("framed replies") << "full";
        // Nothing in the reply tells where it begins or ends.
        QTest::newRow("unframed replies") << "none";
    }
    void cutIdentityIsNeverGlued() {
        QFETCH(QString, framing);
        ControllerSim sim({"--no-pacing", "--framing", framing});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QVERIFY(sim.command("fault cut at=10"));
        const QuorvelRun info = RunQuorvel({"info", "--port", sim.portPath(), "--json"});
        QVERIFY2(info.exitCode == 0, qPrintable(Shown(info)));
        const QJsonObject identity = Json(info).value("identity").toObject();
        QCOMPARE(identity.value("manufacturer").toString(), QStringLiteral("TMSL"));
        QCOMPARE(identity.value("model").toString(), QStringLiteral("QRVL"));
        QCOMPARE(identity.value("nominalVoltage").toString(), QStringLiteral("48V"));

        QTemporaryDir dir;
        const QString unsafe =
            ChangedProfile(dir, "unsafe.el", {{"Basic/LBP", "20"}, {"Basic/LC", "60"}});
        QVERIFY(sim.command("fault cut at=10"));
        sim.clearFrames();
        const QuorvelRun write = RunQuorvel({"write", "--port", sim.portPath(), unsafe});
        QVERIFY2(write.exitCode == 1, qPrintable(Shown(write)));
        QVERIFY2(write.err.contains(QStringLiteral("48V")), qPrintable(Shown(write)));
        QCOMPARE(WriteFrames(sim).size(), 0);
    }

    // A fragment that begins like the awaited reply arrives well before it: the
    // values saved are the controller's, and a write's read-back agrees.
    void strayFragmentBeforeAReply_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault");
        // Answers: the identity, then Basic, Pedal Assist, Throttle Handle.
        QTest::newRow("before Throttle Handle") << "read"
                                                << "fault stray bytes=5406 skip=3";
        QTest::newRow("a lone block byte before Basic") << "read"
                                                        << "fault stray bytes=52 skip=1";
        // Answers: the identity, Basic's acknowledgement, then its read-back.
        QTest::newRow("before a read-back") << "write"
                                            << "fault stray bytes=5218 skip=2";
    }
    void strayFragmentBeforeAReply() {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QTemporaryDir dir;
        const QString saved = dir.filePath("saved.el");
        const QString clean = dir.filePath("clean.el");
        QuorvelRun run = RunQuorvel({"read", "--port", sim.portPath(), "-o", clean});
        QVERIFY2(run.exitCode == 0, qPrintable(Shown(run)));

        QVERIFY(sim.command(fault));
        if (command == QLatin1String("read"))
            run = RunQuorvel({"read", "--port", sim.portPath(), "-o", saved});
        else
            run = RunQuorvel({"write", "--port", sim.portPath(), "--no-backup",
                              ChangedProfile(dir, "changed.el", {{"Basic/LC", "20"}})});
        QVERIFY2(run.exitCode == 0, qPrintable(Shown(run)));
        QVERIFY2(sim.lines().join('\n').contains(QStringLiteral("FAULT stray")),
                 qPrintable(sim.lines().join('\n')));
        if (command == QLatin1String("read"))
            QCOMPARE(FileContents(saved), FileContents(clean));
    }

    // An acknowledgement lost after the controller stored the block: the block
    // is read to find out, and JSON says per block what is known.
    void lostAcknowledgement_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QJsonValue>("pedalAssist");
        QTest::addColumn<QJsonValue>("written");
        // Answers: the identity, Basic's acknowledgement and read-back, then
        // Pedal Assist's acknowledgement.
        QTest::newRow("stored, found out")
            << "fault silent skip=3"
            << "The controller did not acknowledge the Pedal Assist write; reading it back shows "
               "it was stored. Write Flash stopped: Basic and Pedal Assist were written; Throttle "
               "Handle was not sent."
            << QJsonValue(true) << QJsonValue(false);
        QTest::newRow("not known") << "fault silent answers=2 skip=3"
                                   << "It is not known whether Pedal Assist was written."
                                   << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null);
    }
    void lostAcknowledgement() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QJsonValue, pedalAssist);
        QFETCH(QJsonValue, written);
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QTemporaryDir dir;
        const QString profile = ChangedProfile(dir, "p.el", {{"Pedal Assist/SC", "15"}});
        QVERIFY(sim.command(fault));
        const QuorvelRun run =
            RunQuorvel({"write", "--port", sim.portPath(), "--no-backup", "--json", profile});
        QVERIFY2(run.exitCode == 3, qPrintable(Shown(run)));
        const QJsonObject out = Json(run);
        QVERIFY2(out.value("message").toString().contains(message), qPrintable(Shown(run)));
        const QJsonObject blocks = out.value("blocks").toObject();
        QCOMPARE(blocks.value("Basic"), QJsonValue(true));
        QCOMPARE(blocks.value("Pedal Assist"), pedalAssist);
        QCOMPARE(blocks.value("Throttle Handle"), QJsonValue(false));
        QCOMPARE(out.value("written"), written);
        // The controller did store it.
        QCOMPARE(quint8(sim.block("pas").at(3)), quint8(15));
    }

    // Controllers that frame their replies otherwise, or not at all, are read
    // and written as before.
    void otherFramings_data() {
        QTest::addColumn<QString>("framing");
        QTest::newRow("checksum over the data") << "data";
        QTest::newRow("no length, no checksum") << "none";
    }
    void otherFramings() {
        QFETCH(QString, framing);
        ControllerSim sim({"--no-pacing", "--framing", framing});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QTemporaryDir dir;
        const QString profile = ChangedProfile(dir, "p.el", {{"Pedal Assist/SC", "15"}});
        QuorvelRun run =
            RunQuorvel({"write", "--port", sim.portPath(), profile, "--backup-dir", dir.path()});
        QVERIFY2(run.exitCode == 0, qPrintable(Shown(run)));
        const QByteArray held = Held(sim);
        const QString saved = dir.filePath("saved.el");
        run = RunQuorvel({"read", "--port", sim.portPath(), "-o", saved});
        QVERIFY2(run.exitCode == 0, qPrintable(Shown(run)));
        run = RunQuorvel({"diff", saved, profile});
        QVERIFY2(run.exitCode == 0, qPrintable(Shown(run)));
        QCOMPARE(Held(sim), held);
    }
};

QTEST_MAIN(HostileControllerTest)
#include "tst_HostileController.moc"
