#include "cli/ConsoleLink.h"

#include "link/OutcomeText.h"

#include <QDateTime>
#include <QTimer>

ConsoleLink::ConsoleLink(QObject *parent) : QObject(parent), link_(transport_) {
    link_.setBackupSaver([this](const HeldValues &held) {
        return SaveBackup(backupFolder_, held, QDateTime::currentDateTime());
    });
    connect(&link_, &ControllerLink::progress, this, [this](const LinkProgress &progress) {
        if (onProgress)
            onProgress(progress.text());
    });
    connect(&link_, &ControllerLink::identified, this, [this] { end(); });
    connect(&link_, &ControllerLink::finished, this, [this](const LinkOutcome &outcome) {
        // The first word of an operation is the one to tell.
        if (running_ && !outcome_)
            outcome_ = outcome;
        end();
    });
}

ConsoleLink::~ConsoleLink() = default;

void ConsoleLink::end() {
    running_ = false;
    // The loop ends once the running handler has returned.
    loop_.quit();
}

template <class Start> ConsoleLink::Outcome ConsoleLink::run(Start &&start) {
    outcome_.reset();
    running_ = true;
    start();
    // An operation may have ended while it started (a value refused, a request
    // that could not be sent).
    if (running_)
        loop_.exec();
    running_ = false;
    return outcome_ ? told(*outcome_) : Outcome{};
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
    if (outcome.kind == LinkOutcome::Kind::Rejected && outcome.op == opWriteAll)
        out.progress = ChainProgress(outcome.blocksDone, "written");
    return out;
}

ConsoleLink::Outcome ConsoleLink::connectTo(const QString &port, int timeoutMs) {
    QTimer deadline;
    deadline.setSingleShot(true);
    bool gaveUp = false;
    connect(&deadline, &QTimer::timeout, this, [&] {
        // The identity came in the same turn of the event loop.
        if (!running_ || link_.connected())
            return;
        gaveUp = true;
        link_.disconnectPort();
        end();
    });
    std::optional<QString> error;
    Outcome outcome = run([&] {
        error = link_.connectTo(port);
        if (error) {
            end();
            return;
        }
        deadline.start(timeoutMs);
    });
    if (error)
        return {ExitStatus::NoLink, *error, std::nullopt, QString(), false};
    if (gaveUp)
        return {ExitStatus::NoLink,
                QStringLiteral("The controller on %1 did not answer within %2 s. Check the cable "
                               "and the controller's power, then try again.")
                    .arg(port, QString::number(timeoutMs / 1000.0)),
                std::nullopt, QString(), false};
    return outcome;
}

ConsoleLink::Outcome ConsoleLink::readAll() {
    return run([this] { link_.readAll(); });
}

ConsoleLink::Outcome ConsoleLink::fetch() {
    return run([this] { link_.fetch(); });
}

ConsoleLink::Outcome ConsoleLink::writeAll(const Settings &settings) {
    Settings values = settings;
    values.identity = identity();
    return run([&] { link_.writeAll(values); });
}

void ConsoleLink::setWriting(bool backup, bool verify, const QString &backupFolder) {
    link_.backupBeforeWriting = backup;
    link_.readBackAfterWriting = verify;
    backupFolder_ = backupFolder;
}
