#pragma once
// The conversation with the controller from a terminal: the console program's
// LinkHost, on the core's serial link, Qt timers and an event loop. Connect,
// Read Flash and Write Flash (with its backup and read-back) run as the window
// runs them, through the same routines of Communication; each call returns when
// the core has ended the operation with its message.
#include "cli/ExitStatus.h"
#include "platform/TComm.h"
#include "protocol/LinkHost.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class ConsoleLink : public QObject, public LinkHost {
    Q_OBJECT
public:
    // How an operation ended.
    struct Outcome {
        ExitStatus status = ExitStatus::Done;
        // The core's message: the success, the failure, or the rejection.
        QString message;
        // The field the tool or the controller refused.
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
    // Write Flash of settings (with the connected controller's identity): a
    // block that cannot be sent is refused before the first byte goes out; a
    // backup and the read-back follow backupBeforeWriting and readBackAfterWriting.
    Outcome writeAll(const Settings &settings);

    const ControllerIdentity &identity() const { return held.values().identity; }

    // Told of each step of a running operation.
    std::function<void(const QString &)> onProgress;

    // --- LinkHost ---
    int nextOp() const override { return nextOp_; }
    void setNextOp(int op) override;
    bool sendFrame(const QByteArray &frame) override;
    void setLineSpeed(quint32 baud) override;
    void restartPort() override;
    void closePort() override;
    void startConnectTimer() override;
    void stopConnectTimer() override;
    void startReplyTimer(int ms) override;
    void stopReplyTimer() override;
    Settings pageValues() const override;
    void takeIdentity(const ControllerIdentity &identity) override;
    void linkReady() override;
    void linkLost() override;
    void takeBlock(std::uint8_t block, const Settings &settings, FieldSet fields) override;
    void showField(FieldId field) override;
    void showError(const QString &text) override;
    void showSuccess(const QString &text) override;
    void showRejection(const RejectionReport &report) override;
    void showProgress(const LinkProgress &progress) override;

private:
    // Starts an operation and runs the event loop until it has ended.
    template <class Start> Outcome run(Start &&start);
    // Runs a handler of the event loop; a failure it raises ends the operation
    // and goes no further.
    template <class Handler> void guarded(Handler &&handler) noexcept;
    void record(ExitStatus status, const QString &message);
    void finish();
    // The connect timeout: Disconnect, as the window's button does it.
    void giveUp(const QString &port, int timeoutMs);

    TComm comm_;
    QTimer connectTimer_;
    QTimer replyTimer_;
    QEventLoop loop_;
    int nextOp_ = opIdle;
    // The window's pages: what a write sends, and what a read sets.
    Settings values_;
    bool connecting_ = false;
    bool writing_ = false;
    bool finished_ = true;
    // The line failed during the operation: a reply did not come, a frame was
    // not sent, or the line was lost.
    bool lineFailed_ = false;
    std::optional<FieldId> shownField_;
    Outcome outcome_;
};
