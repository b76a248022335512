#pragma once
// The simulated controller on its pseudo-terminal: it takes the tool's
// requests, answers them from its state, checks and stores written blocks,
// applies armed faults, and reports everything as lines of its log.
#include "Faults.h"
#include "PseudoTerminal.h"
#include "Transmitter.h"
#include "demo/ControllerModel.h"

#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>

namespace sim {

class Simulator : public QObject {
public:
    // Receives each log line, without its line end.
    using Output = std::function<void(const QString &line)>;

    explicit Simulator(Output output);
    ~Simulator() override;

    // Opens the pseudo-terminal and announces it with the line "PTY <path>".
    bool start(QString &error);
    // Keeps a symbolic link at path pointing to the terminal; empty: none.
    bool setLinkPath(const QString &path, QString &error);
    void setPacing(bool on) { pacing_ = on; }
    void setFraming(Framing framing) { controller_.framing = framing; }
    ControllerState &state() { return controller_.state; }

    // Runs one control command; the answer is the line "OK <command>" or
    // "ERR <reason>", which is also logged. quitRequested() tells whether it
    // was "quit".
    QString execute(const QString &command);
    bool quitRequested() const { return quit_; }
    // Runs the commands of a state file, one per line; # starts a comment.
    bool runStateFile(const QString &path, QString &error);

    // Closes the terminal and removes the link.
    void shutdown();

private:
    void log(const QString &line) { output_(line); }
    void readTerminal();
    void endOfSilence();
    void handle(const Frame &frame, qint64 receivedNs);
    void handleWrite(const Frame &frame, qint64 receivedNs);
    void answer(const QByteArray &reply, bool dataReply, qint64 receivedNs, int requestSize);
    void hangUp();
    // Hangs up once the tool has read what was sent (a hang-up discards what
    // the terminal still holds), or after at most a moment.
    void hangUpWhenRead(int waitedMs = 0, bool seenUnread = false);
    void updateLink();

    // Control commands, in SimulatorCommands.cpp.
    QString commandGet(const QStringList &args);
    QString commandSet(const QStringList &args);
    QString commandIdentity(const QStringList &args);
    QString commandLimit(const QStringList &args);
    QString commandFault(const QStringList &args);
    QString commandPacing(const QStringList &args);
    QString commandFraming(const QStringList &args);
    QString commandReplug();

    Output output_;
    PseudoTerminal terminal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    RequestParser parser_;
    QTimer silence_;
    // What the controller holds, its limits and its framing.
    ControllerModel controller_;
    Faults faults_;
    Transmitter transmitter_;
    bool pacing_ = true;
    bool quit_ = false;
    QString link_;
};

} // namespace sim
