#pragma once
// Runs the console program quorvel as a script runs it, for the tests that
// drive it against the controller simulator.
//
//   const QuorvelRun run = RunQuorvel({"info", "--port", sim.portPath()});
//   QVERIFY2(run.exitCode == 0, qPrintable(Shown(run)));
#include "support/ControllerSim.h"

#include <QMap>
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
