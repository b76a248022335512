#pragma once
// The conversation with the controller from a terminal: the core's link on the
// serial port (or the demo controller). Connect, Read Flash and Write Flash
// (with its backup and read-back) run as the window's do; a job awaits each
// operation (co_await) while the event loop of the link's thread runs on. The
// exit status comes from the kind of the outcome.
#include "cli/ExitStatus.h"
#include "link/ControllerLink.h"
#include "link/PortTransport.h"

#include <QObject>
#include <QTimer>
#include <coroutine>
#include <functional>
#include <optional>

class ConsoleLink : public QObject {
    Q_OBJECT
public:
    // How an operation ended.
    struct Outcome {
        ExitStatus status = ExitStatus::Done;
        // The words of the outcome: the success, the failure, or the rejection.
        QString message;
        // The field the tool or the controller refused, or the first that did
        // not stick.
        std::optional<FieldId> field;
        // For a rejection during Write Flash: what was written before it.
        QString progress;
        // The tool refused a value before the first byte went out.
        bool nothingSent = false;
        // Ended by stop(), not by the controller or the line.
        bool stopped = false;
    };

    // A running operation, as a job awaits it: co_await gives its outcome once
    // it has ended (at once when it ended as it started).
    class [[nodiscard]] Awaited {
    public:
        explicit Awaited(ConsoleLink &link) : link_(link) {}
        bool await_ready() const noexcept { return !link_.running_; }
        void await_suspend(std::coroutine_handle<> job) noexcept { link_.awaiting_ = job; }
        Outcome await_resume() const { return link_.result_; }

    private:
        ConsoleLink &link_;
    };

    explicit ConsoleLink(QObject *parent = nullptr);
    ~ConsoleLink() override;

    // Opens the port and asks for the identity as the window's Connect does,
    // repeating the request until the controller answers or timeoutMs pass
    // (0: until it answers, the line is lost, or stop()).
    Awaited connectTo(const QString &port, int timeoutMs);
    // Read Flash.
    Awaited readAll();
    // Reads the blocks not yet known of in this connection, into held only.
    Awaited fetch();
    // Write Flash of settings (with the connected controller's identity).
    Awaited writeAll(const Settings &settings);
    // Ends the running operation at once and closes the port: a write stops
    // where it is (the service record says so), and the awaiting job goes on
    // with a stopped outcome. Without an operation, the port is closed.
    void stop();

    // The switches of writing, and where a backup goes.
    void setWriting(bool backup, bool verify, const QString &backupFolder);
    // The service record every write is told to.
    void setWriteRecorder(WriteRecorder recorder) { link_.setWriteRecorder(std::move(recorder)); }

    bool connected() const { return link_.connected(); }
    // The line went (hang-up, adapter pulled) since the last connectTo.
    bool lineLost() const { return lineLost_; }
    bool running() const { return running_; }
    const ControllerIdentity &identity() const { return link_.identity(); }
    const HeldValues &held() const { return link_.held(); }
    const QString &lastBackup() const { return link_.lastBackup(); }
    const std::array<BlockWrite, 3> &writes() const { return link_.writes(); }

    // Told of each step of a running operation.
    std::function<void(const QString &)> onProgress;

    // The exit status a script reads from an outcome of the link.
    static ExitStatus StatusOf(const LinkOutcome &outcome);

private:
    // Starts an operation: what start does, awaited until the link ends it.
    template <class Start> Awaited run(Start &&start);
    Outcome told(const LinkOutcome &outcome) const;
    // The operation ended with result: the awaiting job goes on from the
    // event loop, after the link has finished telling.
    void end(Outcome result);

    // The serial port, or the demo controller for "demo".
    PortTransport transport_;
    ControllerLink link_;
    QTimer deadline_;
    QString port_;
    QString backupFolder_;
    bool running_ = false;
    bool lineLost_ = false;
    Outcome result_;
    std::coroutine_handle<> awaiting_;
};
