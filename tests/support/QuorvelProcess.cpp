/*
 * Runs the console program to its end in a data folder of its own, and prepares or reads the files
 * and frames the tests compare with it. The wait runs the event loop instead of blocking, so a
 * ControllerSim in the same test keeps logging the frames that WriteFrames picks out afterwards.
 */
#include "support/QuorvelProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

// Made on the first call and shared by later runs, so one run finds the backups of another;
// removed when the test program exits.
const QTemporaryDir &QuorvelDataHome() {
    static const QTemporaryDir home;
    return home;
}

QString WindowBackupFolder() {
    return QuorvelDataHome().filePath(
        QStringLiteral("Tamsel - Quorvel Configuration Tool/Backups"));
}

QuorvelRun RunQuorvel(const QStringList &arguments, const std::function<bool()> &meanwhile,
                      const QString &outputFile, const QString &errorFile) {
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    if (!errorFile.isEmpty())
        process.setStandardErrorFile(errorFile);
    // The process gets exactly this set of variables, so it starts from the test's own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QuorvelDataHome().path());
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(QUORVEL_PROGRAM), arguments);
    QuorvelRun run;
    run.meanwhileDone = !meanwhile || meanwhile();
    const bool ended = run.meanwhileDone &&
                       QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; },
                                       QuorvelFailureBoundMs);
    // Includes the time meanwhile() took, but not the kill below.
    run.elapsedMs = clock.elapsed();
    if (!ended) {
        process.kill();
        // A program that could not start is also not running, so it gets here as ended; like a
        // crash, it leaves exitCode at -1.
        process.waitForFinished();
    } else if (process.error() != QProcess::FailedToStart &&
               process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    // Empty when the output went to a file.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString Shown(const QuorvelRun &run) {
    // Both outputs go in with one call, so a "%3" inside the first is not replaced by the second.
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err);
}

QString ProfileWithChanges(const QString &source, const QString &path,
                           const QMap<QString, QString> &changes) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character and back, so unchanged lines keep their bytes.
    QStringList lines = QString::fromLatin1(in.readAll()).split(QStringLiteral("\r\n"));
    QString section;
    for (QString &line : lines) {
        if (line.startsWith(u'['))
            section = line.mid(1, line.indexOf(u']') - 1);
        const QString key = line.section(u'=', 0, 0);
        // Under [Pedal Assist], the key "Pedal Assist/SC" with "15" turns "SC=10" into "SC=15". A
        // key the source lacks is not added.
        if (changes.contains(section + u'/' + key))
            line = key + u'=' + changes.value(section + u'/' + key);
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(lines.join(QStringLiteral("\r\n")).toLatin1()) < 0)
        return {};
    return path;
}

QString ChangedProfile(const QTemporaryDir &dir, const QString &name,
                       const QMap<QString, QString> &changes) {
    return ProfileWithChanges(QStringLiteral(QUORVEL_DEFAULT_PROFILE), dir.filePath(name), changes);
}

// A file that cannot be opened reads like an empty one.
QByteArray FileContents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QByteArray> WriteFrames(const ControllerSim &sim) {
    QList<QByteArray> writes;
    // The first byte tells the kind of request: 11 52 is passed over.
    for (const QByteArray &frame : sim.frames())
        if (frame.startsWith('\x16'))
            writes << frame;
    return writes;
}
