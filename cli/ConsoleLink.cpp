#include "cli/ConsoleLink.h"

#include "link/OutcomeText.h"

#include <QDateTime>

ConsoleLink::ConsoleLink(QObject *parent) : QObject(parent), link_(transport_) {
    // The event loop runs on through the waits before each request: a request
    // to stop is taken at once.
    link_.setTimedPauses(true);
    link_.setBackupSaver([this](const HeldValues &held) {
        return SaveBackup(backupFolder_, held, QDateTime::currentDateTime());
    });
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // The identity came in the same turn of the event loop.
        if (!running_ || link_.connected())
            return;
        link_.disconnectPort();
        end({ExitStatus::NoLink,
             QStringLiteral("The controller on %1 did not answer within %2 s. Check the cable "
                            "and the controller's power, then try again.")
                 .arg(port_, QString::number(deadline_.interval() / 1000.0)),
             std::nullopt, QString(), false, false});
    });
    connect(&link_, &ControllerLink::progress, this, [this](const LinkProgress &progress) {
        if (onProgress)
            onProgress(progress.text());
    });
    connect(&link_, &ControllerLink::identified, this, [this] {
        if (running_)
            end(Outcome{});
    });
    connect(&link_, &ControllerLink::disconnected, this, [this] { lineLost_ = true; });
    connect(&link_, &ControllerLink::finished, this, [this](const LinkOutcome &outcome) {
        // The first word of an operation is the one to tell.
        if (running_)
            end(told(outcome));
    });
}

ConsoleLink::~ConsoleLink() = default;

void ConsoleLink::end(Outcome result) {
    deadline_.stop();
    running_ = false;
    result_ = std::move(result);
    if (const std::coroutine_handle<> job = std::exchange(awaiting_, nullptr))
        QMetaObject::invokeMethod(
            this, [job] { job.resume(); }, Qt::QueuedConnection);
}

template <class Start> ConsoleLink::Awaited ConsoleLink::run(Start &&start) {
    result_ = Outcome{};
    running_ = true;
    // An operation may end while it starts (a value refused, a request that
    // could not be sent): it is then not awaited.
    start();
    return Awaited(*this);
}

ExitStatus ConsoleLink::StatusOf(const LinkOutcome &outcome) {
    using Kind = LinkOutcome::Kind;
    switch (outcome.kind) {
    case Kind::Done:
        return ExitStatus::Done;
    case Kind::Refused:
    case Kind::Rejected:
    case Kind::ReadBackDiffers:
        return ExitStatus::Refused;
    case Kind::BackupFailed:
    case Kind::RecordFailed:
        return ExitStatus::Usage;
    case Kind::Cancelled:
        return ExitStatus::Refused;
    case Kind::Unacknowledged:
        // A garbled acknowledgement on a line that still answers is the
        // controller's; silence, or a check that got no answer, is the line's.
        return outcome.unacknowledged == LinkOutcome::Unacknowledged::Garbled && outcome.stored
                   ? ExitStatus::Refused
                   : ExitStatus::NoLink;
    case Kind::NoAnswer:
    case Kind::NotSent:
    case Kind::LineLost:
    case Kind::PortLost:
        return ExitStatus::NoLink;
    }
    return ExitStatus::NoLink;
}

ConsoleLink::Outcome ConsoleLink::told(const LinkOutcome &outcome) const {
    Outcome out;
    out.status = StatusOf(outcome);
    out.message = OutcomeMessage(outcome);
    out.field = outcome.field;
    out.nothingSent = outcome.kind == LinkOutcome::Kind::Refused;
    // Only a rejected write of everything can stop partway, so only then is the number of blocks
    // done told.
    if (outcome.kind == LinkOutcome::Kind::Rejected && outcome.op == opWriteAll)
        out.progress = ChainProgress(outcome.blocksDone, "written");
    return out;
}

ConsoleLink::Awaited ConsoleLink::connectTo(const QString &port, int timeoutMs) {
    port_ = port;
    lineLost_ = false;
    return run([&] {
        if (const std::optional<QString> error = link_.connectTo(port)) {
            end({ExitStatus::NoLink, *error, std::nullopt, QString(), false, false});
            return;
        }
        if (timeoutMs > 0)
            deadline_.start(timeoutMs);
    });
}

ConsoleLink::Awaited ConsoleLink::readAll() {
    return run([this] { link_.readAll(); });
}

ConsoleLink::Awaited ConsoleLink::fetch() {
    return run([this] { link_.fetch(); });
}

ConsoleLink::Awaited ConsoleLink::writeAll(const Settings &settings) {
    Settings values = settings;
    values.identity = identity();
    return run([&] { link_.writeAll(values); });
}

void ConsoleLink::stop() {
    const bool wasRunning = running_;
    // A write is ended without an outcome: the record tells that it was stopped.
    link_.disconnectPort();
    if (wasRunning && running_)
        end({ExitStatus::NoLink, QStringLiteral("Stopped: the port %1 was closed").arg(port_),
             std::nullopt, QString(), false, true});
}

// Applies to writes started afterwards, so it must be called before writeAll().
void ConsoleLink::setWriting(bool backup, bool verify, const QString &backupFolder) {
    link_.backupBeforeWriting = backup;
    link_.readBackAfterWriting = verify;
    backupFolder_ = backupFolder;
}
