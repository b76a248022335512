/*
 * Drives the simulator as a child process by lines of text: commands go to its standard input, and
 * its standard output is split into a log that grows for the life of the object. The waits test
 * that log again and again while the event loop runs, because lines enter it only through the
 * process's read signal. A method that expects an answer notes the log's length before it sends,
 * so that an older line of the same kind is not taken for it. Answers are not paired with commands
 * by name, so commands must go one at a time.
 */
#include "support/ControllerSim.h"

#include <QTest>

ControllerSim::ControllerSim(QStringList arguments, QObject *parent)
    : QObject(parent), arguments_(std::move(arguments)) {
    // The simulator's complaints belong in the test's output.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&process_, &QProcess::readyReadStandardOutput, this, [this] { readOutput(); });
}

ControllerSim::~ControllerSim() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.write("quit\n");
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QString ControllerSim::program() {
    return QStringLiteral(QUORVEL_SIM_PROGRAM);
}

bool ControllerSim::start(int timeoutMs) {
    process_.start(program(), arguments_);
    if (!process_.waitForStarted(timeoutMs)) {
        error_ = QStringLiteral("cannot start %1: %2").arg(program(), process_.errorString());
        return false;
    }
    const QString line = waitForLine(QStringLiteral("PTY "), 0, timeoutMs);
    if (line.isNull()) {
        error_ = QStringLiteral("the simulator named no terminal");
        return false;
    }
    // The path follows the four characters of the prefix: "PTY /dev/pts/3" gives "/dev/pts/3".
    portPath_ = line.mid(4);
    return true;
}

bool ControllerSim::command(const QString &line, int timeoutMs) {
    const int from = int(lines_.size());
    process_.write(line.toUtf8() + '\n');
    QString answer;
    const bool answered = QTest::qWaitFor(
        [&] {
            for (int i = from; i < lines_.size(); ++i)
                if (lines_.at(i).startsWith(QLatin1String("OK ")) ||
                    lines_.at(i).startsWith(QLatin1String("ERR "))) {
                    answer = lines_.at(i);
                    return true;
                }
            // A program that has ended answers no more, so the wait stops early; answer is then
            // still empty and counts as no answer below.
            return process_.state() == QProcess::NotRunning;
        },
        timeoutMs);
    if (!answered || answer.isEmpty()) {
        error_ = QStringLiteral("no answer to '%1'").arg(line);
        return false;
    }
    if (answer.startsWith(QLatin1String("ERR "))) {
        error_ = answer.mid(4);
        return false;
    }
    return true;
}

QByteArray ControllerSim::block(const QString &name) {
    const int from = int(lines_.size());
    if (!command(QStringLiteral("get ") + name))
        return {};
    const QString prefix = QStringLiteral("STATE %1 ").arg(name);
    // Nothing is awaited here: the STATE line must have been logged by the time command() saw the
    // OK. "STATE pas 02 FF" gives the bytes 02 FF.
    for (int i = from; i < lines_.size(); ++i)
        if (lines_.at(i).startsWith(prefix))
            return QByteArray::fromHex(lines_.at(i).mid(prefix.size()).toLatin1());
    return {};
}

bool ControllerSim::hangUp(int timeoutMs) {
    // Taken before the command, since HANGUP may be logged ahead of the OK.
    const int from = int(lines_.size());
    return command(QStringLiteral("hangup"), timeoutMs) &&
           !waitForLine(QStringLiteral("HANGUP"), from, timeoutMs).isNull();
}

bool ControllerSim::replug(int timeoutMs) {
    // Searching from here passes over the terminal that start() found.
    const int from = int(lines_.size());
    if (!command(QStringLiteral("replug"), timeoutMs))
        return false;
    const QString line = waitForLine(QStringLiteral("PTY "), from, timeoutMs);
    if (line.isNull())
        return false;
    portPath_ = line.mid(4);
    return true;
}

QList<QByteArray> ControllerSim::frames() const {
    QList<QByteArray> result;
    for (int i = framesFrom_; i < lines_.size(); ++i)
        if (lines_.at(i).startsWith(QLatin1String("RX ")))
            result.append(QByteArray::fromHex(lines_.at(i).mid(3).toLatin1()));
    return result;
}

void ControllerSim::clearFrames() {
    // The log itself is kept, so indexes into it stay valid.
    framesFrom_ = int(lines_.size());
}

bool ControllerSim::waitForFrames(int count, int timeoutMs) {
    return QTest::qWaitFor([&] { return frames().size() >= count; }, timeoutMs);
}

// A matching line already in the log from fromLine on ends the wait at once.
QString ControllerSim::waitForLine(const QString &prefix, int fromLine, int timeoutMs) {
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            for (int i = fromLine; i < lines_.size(); ++i)
                if (lines_.at(i).startsWith(prefix)) {
                    found = lines_.at(i);
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

void ControllerSim::readOutput() {
    partial_.append(process_.readAllStandardOutput());
    int end;
    // A read may end inside a line: "OK se" stays in partial_ until "t" and the newline arrive.
    while ((end = int(partial_.indexOf('\n'))) >= 0) {
        const QString line = QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
        // The line has left partial_ and is logged before the signal goes out, so a slot that runs
        // the event loop can re-enter here without handling it twice.
        lines_.append(line);
        emit lineArrived(line);
    }
}
