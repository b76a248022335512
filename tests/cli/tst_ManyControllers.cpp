// quorvel on many controllers at once, each a simulator on its own
// pseudo-terminal: a batch written in one run, a failure that stays on its own
// port, and a station that fits controllers one after another.
#include "support/QuorvelProcess.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Simulators started together, each told when it received its first and its
// last frame.
struct Controllers {
    std::vector<std::unique_ptr<ControllerSim>> sims;
    QElapsedTimer clock;
    QList<qint64> firstFrame, lastFrame;

    bool start(int count, const QStringList &arguments = {"--no-pacing"}) {
        clock.start();
        for (int i = 0; i < count; ++i) {
            sims.push_back(std::make_unique<ControllerSim>(arguments));
            if (!sims.back()->start())
                return false;
            firstFrame << -1;
            lastFrame << -1;
            QObject::connect(sims.back().get(), &ControllerSim::lineArrived,
                             [this, i](const QString &line) {
                                 if (!line.startsWith(QLatin1String("RX ")))
                                     return;
                                 if (firstFrame[i] < 0)
                                     firstFrame[i] = clock.elapsed();
                                 lastFrame[i] = clock.elapsed();
                             });
        }
        return true;
    }
    ControllerSim &operator[](int i) { return *sims[std::size_t(i)]; }
    QStringList portArguments() const {
        QStringList out;
        for (const auto &sim : sims)
            out << QStringLiteral("--port") << sim->portPath();
        return out;
    }
};

// The profile of what sim holds, but for a current limit of 20 A: a write
// of it changes one field.
QString OneFieldChanged(ControllerSim &sim, const QTemporaryDir &dir) {
    const QString held = dir.filePath(QStringLiteral("held.el"));
    const QuorvelRun read = RunQuorvel({"read", "--port", sim.portPath(), "-o", held});
    if (read.exitCode != 0)
        return {};
    return ProfileWithChanges(held, dir.filePath(QStringLiteral("bike.el")), {{"Basic/LC", "20"}});
}

// The frames a controller received, an identity request repeated while it
// did not answer yet counted once.
QList<QByteArray> Conversation(const ControllerSim &sim) {
    QList<QByteArray> frames = sim.frames();
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}
} // namespace

class ManyControllersTest : public QObject {
    Q_OBJECT

private slots:
    // Four controllers written in one run: each gets exactly the frames of a
    // single write (identity, the backup's reads, each block written and read
    // back), all at once, and each port has its line and its row of the table.
    void fourControllersWrittenAtOnce() {
        Controllers controllers;
        QVERIFY(controllers.start(4));
        QTemporaryDir dir;
        const QByteArray basic = controllers[0].block(QStringLiteral("basic"));
        const QString profile = OneFieldChanged(controllers[0], dir);
        QVERIFY(!profile.isEmpty());
        controllers[0].clearFrames();
        const QuorvelRun single = RunQuorvel(
            {"write", "--port", controllers[0].portPath(), profile, "--record-dir", dir.path()});
        QVERIFY2(single.exitCode == 0, qPrintable(Shown(single)));
        const QList<QByteArray> oneWrite = Conversation(controllers[0]);
        QCOMPARE(oneWrite.size(), 10);
        QVERIFY(controllers[0].command(QStringLiteral("set basic ") + basic.toHex(' ')));
        for (int i = 0; i < 4; ++i) {
            controllers[i].clearFrames();
            controllers.firstFrame[i] = controllers.lastFrame[i] = -1;
        }

        const QuorvelRun batch =
            RunQuorvel(QStringList{"write", profile, "--record-dir", dir.path()} +
                       controllers.portArguments());
        QVERIFY2(batch.exitCode == 0, qPrintable(Shown(batch)));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(Conversation(controllers[i]), oneWrite);
            QCOMPARE(int(controllers[i].block(QStringLiteral("basic")).at(1)), 20);
        }
        // At once: every controller was asked before any had its last frame.
        const qint64 lastStart =
            *std::max_element(controllers.firstFrame.begin(), controllers.firstFrame.end());
        const qint64 firstEnd =
            *std::min_element(controllers.lastFrame.begin(), controllers.lastFrame.end());
        QVERIFY2(lastStart < firstEnd, qPrintable(QStringLiteral("the last controller was first "
                                                                 "asked at %1 ms, one was done "
                                                                 "at %2 ms")
                                                      .arg(lastStart)
                                                      .arg(firstEnd)));
        const QStringList lines = batch.out.split(u'\n');
        for (int i = 0; i < 4; ++i) {
            const QString port = QRegularExpression::escape(controllers[i].portPath());
            QVERIFY2(lines.filter(QRegularExpression(
                                      QStringLiteral("^OK  %1  TMSL QRVL  1 field changed, "
                                                     "verified$")
                                          .arg(port)))
                             .size() == 1,
                     qPrintable(Shown(batch)));
            QVERIFY2(
                lines.filter(QRegularExpression(
                                 QStringLiteral("^%1 +TMSL QRVL +0 +1 field changed, verified$")
                                     .arg(port)))
                        .size() == 1,
                qPrintable(Shown(batch)));
        }
    }

    // One controller rejects a field, one is silent, one hangs up in the middle
    // of the write: the fourth is written all the same, each failure is told
    // on its own port with its own status, and the run ends with the highest.
    void failuresStayOnTheirPorts() {
        Controllers controllers;
        QVERIFY(controllers.start(4));
        QVERIFY(controllers[1].command(QStringLiteral("limit basic 1 1 10")));
        QVERIFY(controllers[2].command(QStringLiteral("fault silent answers=all")));
        // The identity and the backup's three reads are answered; the Basic
        // write is not: the line goes.
        QVERIFY(controllers[3].command(QStringLiteral("fault hangup skip=4")));
        QTemporaryDir dir;
        const QString profile =
            ChangedProfile(dir, QStringLiteral("bike.el"), {{"Basic/LC", "20"}});

        const QuorvelRun run =
            RunQuorvel(QStringList{"write", profile, "--json", "--connect-timeout", "5",
                                   "--record-dir", dir.path()} +
                       controllers.portArguments());
        QVERIFY2(run.exitCode == 3, qPrintable(Shown(run)));
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(json["exitStatus"].toInt(), 3);
        QCOMPARE(json["error"].toString(), QStringLiteral("3 of 4 ports failed"));
        const QJsonArray ports = json["ports"].toArray();
        QCOMPARE(ports.size(), 4);
        const struct {
            int status;
            const char *said;
            int writes;
        } expected[] = {
            {0, nullptr, 3},
            {1,
             "Current Limit out of range, please reset! (Basic: Current Limit [A]) Nothing was "
             "written.",
             1},
            {3, "did not answer within 5 s", 0},
            {3, "lost", 1},
        };
        for (int i = 0; i < 4; ++i) {
            const QJsonObject port = ports[i].toObject();
            const QString shown = QString::fromUtf8(QJsonDocument(port).toJson());
            QCOMPARE(port["port"].toString(), controllers[i].portPath());
            QVERIFY2(port["exitStatus"].toInt() == expected[i].status, qPrintable(shown));
            if (expected[i].said)
                QVERIFY2(port["error"].toString().contains(QLatin1String(expected[i].said)),
                         qPrintable(shown));
            else
                QVERIFY2(port["error"].isNull() && port["written"].toBool(), qPrintable(shown));
            QCOMPARE(WriteFrames(controllers[i]).size(), expected[i].writes);
        }
        QCOMPARE(int(controllers[0].block(QStringLiteral("basic")).at(1)), 20);
        // The silent port waited out its 5 s; the healthy one was done long before.
        const qint64 silentGaveUp = controllers.firstFrame[2] + 5000;
        QVERIFY2(controllers.lastFrame[0] < silentGaveUp,
                 qPrintable(QStringLiteral("the healthy port's last frame at %1 ms, the silent "
                                           "port gave up at %2 ms")
                                .arg(controllers.lastFrame[0])
                                .arg(silentGaveUp)));
    }

    // A station fits each controller that comes: one that begins to answer,
    // the next once the first stopped answering, and the next once the line
    // was lost and came back; a controller that stays is written once. Each
    // has its line and its entry in the service record; Ctrl+C ends the
    // station with a summary.
    void stationFitsControllersOneAfterAnother() {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyStation"));
        ControllerSim sim({"--no-pacing", "--link", link});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        const QString profile = OneFieldChanged(sim, dir);
        QVERIFY(!profile.isEmpty());
        // Each controller comes with the settings of the first.
        const QByteArray basic = sim.block(QStringLiteral("basic"));
        const auto nextController = [&](const QString &model) {
            return sim.command(QStringLiteral("identity model=") + model) &&
                   sim.command(QStringLiteral("set basic ") + basic.toHex(' '));
        };
        QVERIFY(sim.command(QStringLiteral("fault silent answers=all")));
        sim.clearFrames();
        const QString record = dir.filePath(QStringLiteral("record"));

        QuorvelSession station(
            {"station", profile, "--port", link, "--record-dir", record, "--note", "line 2"});
        QVERIFY2(sim.waitForFrames(2, QuorvelFailureBoundMs), qPrintable(station.shown()));
        QVERIFY(station.lines().isEmpty());
        QVERIFY(sim.command(QStringLiteral("fault none")));
        QVERIFY2(station.waitForLines(1), qPrintable(station.shown()));
        QCOMPARE(station.lines()[0],
                 QStringLiteral("OK  %1  TMSL QRVL  1 field changed, verified").arg(link));
        // Present, it is asked for its identity now and then, and not written again.
        sim.clearFrames();
        QVERIFY2(sim.waitForFrames(3, QuorvelFailureBoundMs), qPrintable(station.shown()));
        QCOMPARE(WriteFrames(sim).size(), 0);

        // Switched off, then another controller.
        QVERIFY(sim.command(QStringLiteral("fault silent answers=all")));
        sim.clearFrames();
        // The check that gets no answer, and the wait for the next controller.
        QVERIFY2(sim.waitForFrames(5, QuorvelFailureBoundMs), qPrintable(station.shown()));
        QVERIFY(nextController(QStringLiteral("M500")));
        QVERIFY(sim.command(QStringLiteral("fault none")));
        QVERIFY2(station.waitForLines(2), qPrintable(station.shown()));
        QCOMPARE(station.lines()[1],
                 QStringLiteral("OK  %1  TMSL M500  1 field changed, verified").arg(link));

        // The line lost and back, with another controller on it.
        QVERIFY(sim.hangUp());
        QVERIFY(nextController(QStringLiteral("M600")));
        QVERIFY(sim.replug());
        QVERIFY2(station.waitForLines(3), qPrintable(station.shown()));
        QCOMPARE(station.lines()[2],
                 QStringLiteral("OK  %1  TMSL M600  1 field changed, verified").arg(link));

        station.interrupt();
        const QuorvelRun run = station.finish();
        QVERIFY2(run.exitCode == 0, qPrintable(Shown(run)));
        QVERIFY2(
            run.err.contains(QStringLiteral("Station ended: 3 written, 0 failed (verified 3).")),
            qPrintable(Shown(run)));
        QCOMPARE(run.out.count(u'\n'), 3);

        const QuorvelRun history = RunQuorvel({"history", "--json", "--record-dir", record});
        const QJsonArray entries =
            QJsonDocument::fromJson(history.out.toUtf8()).object()["entries"].toArray();
        QCOMPARE(entries.size(), 3);
        QStringList models;
        for (const QJsonValue entry : entries) {
            models.prepend(entry["controller"]["model"].toString());
            QCOMPARE(entry["port"].toString(), link);
            QCOMPARE(entry["outcome"]["kind"].toString(), QStringLiteral("verified"));
            QCOMPARE(entry["notes"].toArray(), QJsonArray{"line 2"});
            QVERIFY(!entry["backup"].toString().isEmpty());
        }
        QCOMPARE(models, (QStringList{"QRVL", "M500", "M600"}));
    }

    // The end of input ends a station that waits, with its summary.
    void stationEndsWithItsInput() {
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QVERIFY(sim.command(QStringLiteral("fault silent answers=all")));
        QTemporaryDir dir;
        QuorvelSession station({"station", ChangedProfile(dir, QStringLiteral("bike.el")), "--port",
                                sim.portPath(), "--record-dir", dir.path()});
        QVERIFY2(sim.waitForFrames(1, QuorvelFailureBoundMs), qPrintable(station.shown()));
        station.closeInput();
        const QuorvelRun run = station.finish();
        QVERIFY2(run.exitCode == 0 && run.out.isEmpty() &&
                     run.err.contains(QStringLiteral("Station ended: 0 written, 0 failed.")),
                 qPrintable(Shown(run)));
    }
};

QTEST_GUILESS_MAIN(ManyControllersTest)
#include "tst_ManyControllers.moc"
