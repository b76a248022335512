#pragma once
// ControllerSim: runs the controller simulator (quorvel-controller-sim) for a
// test, on a pseudo-terminal that the tool's serial link opens like a port.
//
//   #include "support/ControllerSim.h"
//
//   ControllerSim sim({"--no-pacing"});        // any options of the program
//   QVERIFY2(sim.start(), qPrintable(sim.errorString()));
//   form.CommPort->SetCommName(sim.portPath()); // or let SimWindow (SimWindow.h) run
//                                              // the simulator and show the window on it
//   QVERIFY(sim.command("set pas 02 FF FF 0A 04 04 FF 19 04 0A 3C"));
//   QVERIFY(sim.command("limit basic 3 0 50"));  // the controller now rejects more
//   QVERIFY(sim.command("fault split at=3"));    // the next answer comes in two parts
//   ... press a button of the window ...
//   QVERIFY(sim.waitForFrames(1));
//   QCOMPARE(sim.frames().last(), QByteArray::fromHex("1152"));
//   QCOMPARE(sim.block("throttle"), QByteArray::fromHex("0B2300FFFF0A"));
//
// Every wait runs the event loop (so the window and the serial link keep
// working) and ends as soon as the awaited line is there; the time-outs only
// bound a failure. The control commands and log lines are those of
// tools/sim/README.md; lines() holds the whole log.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class ControllerSim : public QObject {
    Q_OBJECT
public:
    // arguments: options of the program, e.g. {"--no-pacing", "--max-current", "30"}.
    explicit ControllerSim(QStringList arguments = {}, QObject *parent = nullptr);
    // Ends the program ("quit", then a kill if it does not go).
    ~ControllerSim() override;

    // The simulator program of this build.
    static QString program();

    // Starts the program and waits until it names its terminal.
    bool start(int timeoutMs = 10000);
    // Why start() or the last command() failed.
    QString errorString() const { return error_; }
    // The terminal to open as the port; a replug() gives a new one.
    QString portPath() const { return portPath_; }

    // Sends one control command and waits for its "OK"; false on "ERR" (the
    // reason is then errorString()) or when no answer comes.
    bool command(const QString &line, int timeoutMs = 5000);
    // The stored bytes of a block ("info", "basic", "pas", "throttle"); empty
    // when the command fails.
    QByteArray block(const QString &name);
    // Hangs up the line at once and waits until it is down.
    bool hangUp(int timeoutMs = 5000);
    // A new terminal after a hang-up (portPath() then names it).
    bool replug(int timeoutMs = 5000);

    // Every frame the controller received, oldest first (the "RX" lines).
    QList<QByteArray> frames() const;
    // Forgets the frames received so far; frames() then starts empty.
    void clearFrames();
    // Waits until frames() holds at least count frames.
    bool waitForFrames(int count, int timeoutMs = 5000);

    // The log so far, one entry per line.
    QStringList lines() const { return lines_; }
    // Waits for a line beginning with prefix, among the lines from index
    // fromLine on; returns it, or a null string on time-out.
    QString waitForLine(const QString &prefix, int fromLine = 0, int timeoutMs = 5000);

signals:
    // Each log line as it arrives.
    void lineArrived(const QString &line);

private:
    void readOutput();

    QStringList arguments_;
    QProcess process_;
    QByteArray partial_;
    QStringList lines_;
    int framesFrom_ = 0;
    QString portPath_;
    QString error_;
};
