#pragma once
// The conversation with the controller from a terminal: the core's link on the
// serial port (or the demo controller), run in an event loop until each
// operation has ended. Connect, Read Flash and Write Flash (with its backup and
// read-back) run as the window's do; the exit status comes from the kind of the
// outcome.
#include "cli/ExitStatus.h"
#include "link/ControllerLink.h"
#include "link/PortTransport.h"

#include <QEventLoop>
#include <QObject>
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
    };

    explicit ConsoleLink(QObject *parent = nullptr);
    ~ConsoleLink() override;

    // Opens the port and asks for the identity as the window's Connect does,
    // repeating the request until the controller answers or timeoutMs pass.
    Outcome connectTo(const QString &port, int timeoutMs);
    // Read Flash.
    Outcome readAll();
    // Reads the blocks not yet known of in this connection, into held only.
    Outcome fetch();
    // Write Flash of settings (with the connected controller's identity).
    Outcome writeAll(const Settings &settings);

    // The switches of writing, and where a backup goes.
    void setWriting(bool backup, bool verify, const QString &backupFolder);
    // The service record every write is told to.
    void setWriteRecorder(WriteRecorder recorder) { link_.setWriteRecorder(std::move(recorder)); }

    const ControllerIdentity &identity() const { return link_.identity(); }
    const HeldValues &held() const { return link_.held(); }
    const QString &lastBackup() const { return link_.lastBackup(); }
    const std::array<BlockWrite, 3> &writes() const { return link_.writes(); }

    // Told of each step of a running operation.
    std::function<void(const QString &)> onProgress;

    // The exit status a script reads from an outcome of the link.
    static ExitStatus StatusOf(const LinkOutcome &outcome);

private:
    // Starts an operation and runs the event loop until it has ended.
    template <class Start> Outcome run(Start &&start);
    Outcome told(const LinkOutcome &outcome) const;
    void end();

    // The serial port, or the demo controller for "demo".
    PortTransport transport_;
    ControllerLink link_;
    QEventLoop loop_;
    QString backupFolder_;
    bool running_ = false;
    std::optional<LinkOutcome> outcome_;
};
