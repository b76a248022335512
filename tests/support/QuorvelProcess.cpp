#include "support/QuorvelProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <sys/types.h>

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

QuorvelSession::QuorvelSession(const QStringList &arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QuorvelDataHome().path());
    process_.setProcessEnvironment(environment);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_,
                     [this] { out_ += QString::fromUtf8(process_.readAllStandardOutput()); });
    QObject::connect(&process_, &QProcess::readyReadStandardError, &process_,
                     [this] { err_ += QString::fromUtf8(process_.readAllStandardError()); });
    clock_.start();
    process_.start(QStringLiteral(QUORVEL_PROGRAM), arguments);
}

QuorvelSession::~QuorvelSession() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

bool QuorvelSession::waitForLines(int count, int timeoutMs) {
    return QTest::qWaitFor(
               [&] { return lines().size() >= count || process_.state() == QProcess::NotRunning; },
               timeoutMs) &&
           lines().size() >= count;
}

QStringList QuorvelSession::lines() const {
    QStringList whole = out_.split(u'\n');
    whole.removeLast(); // what follows the last line break
    return whole;
}

void QuorvelSession::interrupt() {
    ::kill(pid_t(process_.processId()), SIGINT);
}

void QuorvelSession::closeInput() {
    process_.closeWriteChannel();
}

QuorvelRun QuorvelSession::finish() {
    QuorvelRun run;
    const bool ended = QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; },
                                       QuorvelFailureBoundMs);
    run.elapsedMs = clock_.elapsed();
    if (!ended) {
        process_.kill();
        process_.waitForFinished();
    } else if (process_.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process_.exitCode();
    }
    out_ += QString::fromUtf8(process_.readAllStandardOutput());
    err_ += QString::fromUtf8(process_.readAllStandardError());
    run.out = out_;
    run.err = err_;
    return run;
}

QString QuorvelSession::shown() const {
    return QStringLiteral("stdout:\n%1\nstderr:\n%2").arg(out_, err_);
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
