#pragma once
// Runs the console program quorvel as a script runs it, for the tests that
// drive it against the controller simulator.
//
//   const QuorvelRun run = RunQuorvel({"info", "--port", sim.portPath()});
//   QVERIFY2(run.exitCode == 0, qPrintable(Shown(run)));
#include "support/ControllerSim.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// A bound for waits that only a failure reaches; a loaded machine is slow.
constexpr int QuorvelFailureBoundMs = 30000;

struct QuorvelRun {
    int exitCode = -1; // -1: it did not end by itself
    QString out;
    QString err;
    qint64 elapsedMs = 0;
    bool meanwhileDone = true;
};

// The user's data folder of every run: backups taken by default go there, not
// into the home folder of whoever runs the tests.
const QTemporaryDir &QuorvelDataHome();

// The folder the window keeps its backups in, under QuorvelDataHome().
QString WindowBackupFolder();

// Runs quorvel to its end; meanwhile the event loop keeps reading the
// simulator's log, and meanwhile() runs once quorvel has started (false when
// what it did or awaited failed; the run is then not awaited). Standard output
// and error go to outputFile and errorFile when they are named.
QuorvelRun RunQuorvel(const QStringList &arguments, const std::function<bool()> &meanwhile = {},
                      const QString &outputFile = {}, const QString &errorFile = {});
// Exit status and both outputs, for a failure's message.
QString Shown(const QuorvelRun &run);

// quorvel running while the test acts on the controllers, its standard output
// read as it comes (a station, for one); its standard input stays open until
// closeInput().
//
//   QuorvelSession station({"station", profile, "--port", sim.portPath()});
//   QVERIFY2(station.waitForLines(1), qPrintable(station.shown()));
//   station.interrupt();
//   const QuorvelRun run = station.finish();
class QuorvelSession {
public:
    explicit QuorvelSession(const QStringList &arguments);
    ~QuorvelSession();
    QuorvelSession(const QuorvelSession &) = delete;
    QuorvelSession &operator=(const QuorvelSession &) = delete;

    // Waits until standard output holds count whole lines, or quorvel ends.
    bool waitForLines(int count, int timeoutMs = QuorvelFailureBoundMs);
    // The whole lines of standard output so far.
    QStringList lines() const;
    // Ctrl+C, as a terminal sends it.
    void interrupt();
    // The end of standard input.
    void closeInput();
    // Waits for quorvel to end (killed after QuorvelFailureBoundMs).
    QuorvelRun finish();
    // What it has said so far, for a failure's message.
    QString shown() const;

private:
    QString out_;
    QString err_;
    QElapsedTimer clock_;
    // Last, so that it goes first: its signals fill the texts above.
    QProcess process_;
};

// The profile at source with some keys changed ({"Pedal Assist/SC", "15"}),
// saved at path; empty when it cannot be.
QString ProfileWithChanges(const QString &source, const QString &path,
                           const QMap<QString, QString> &changes);
// The default profile (valid for the simulator's controller), changed, saved as
// name in dir.
QString ChangedProfile(const QTemporaryDir &dir, const QString &name,
                       const QMap<QString, QString> &changes = {});
QByteArray FileContents(const QString &path);
// The write requests the controller received, oldest first.
QList<QByteArray> WriteFrames(const ControllerSim &sim);
