#include "cli/StationPort.h"

#include "backups/Backups.h"
#include "cli/ControllerSteps.h"
#include "cli/Jobs.h"
#include "cli/PortRuns.h"
#include "cli/RecordedWrite.h"
#include "cli/Report.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
// A port that does not open, or whose line went, is tried again this often.
constexpr int TryAgainMs = 1000;
// A controller written is asked for its identity this often...
constexpr int AskAgainMs = 1000;
// ... and has gone once it has not answered for this long (three requests).
constexpr int GoneAfterMs = 2000;
} // namespace

StationPort::StationPort(const QString &port, const LoadedProfile &profile,
                         const JobOptions &options, Told told, QObject *parent)
    : QObject(parent), port_(port), profile_(profile), options_(options), told_(std::move(told)),
      report_(Report::ForPort(QStringLiteral("station"), false, port)),
      recorder_(ProgramName(), QCoreApplication::applicationVersion()) {
    link_.setWriting(true, true,
                     options.backupDir.isEmpty() ? DefaultBackupFolder() : options.backupDir);
    if (!options.recordDir.isEmpty())
        recorder_.folder = options.recordDir;
    recorder_.context.port = port;
    recorder_.context.profile = QFileInfo(options.files.first()).absoluteFilePath();
    recorder_.context.note = options.note;
    link_.onProgress = [this](const QString &step) {
        if (writing_)
            report_.progress(step);
    };
    pauseTimer_.setSingleShot(true);
    connect(&pauseTimer_, &QTimer::timeout, this, [this] {
        if (const std::coroutine_handle<> job = std::exchange(pausing_, nullptr))
            job.resume();
    });
}

// The watch's frame goes before the link it talks to.
StationPort::~StationPort() {
    task_.reset();
}

void StationPort::Pause::await_suspend(std::coroutine_handle<> job) noexcept {
    port_.pausing_ = job;
}

StationPort::Pause StationPort::pause(int ms) {
    pauseTimer_.start(ms);
    return Pause(*this);
}

void StationPort::start() {
    task_.emplace(watch());
    task_->start([this] {
        // Told from the event loop: the watch's frame is not to go while it ends.
        QMetaObject::invokeMethod(this, &StationPort::endedWatching, Qt::QueuedConnection);
    });
}

void StationPort::stop(bool now) {
    stopping_ = true;
    if (writing_ && !now)
        return;
    if (const std::coroutine_handle<> job = std::exchange(pausing_, nullptr)) {
        pauseTimer_.stop();
        QMetaObject::invokeMethod(
            this, [job] { job.resume(); }, Qt::QueuedConnection);
    }
    link_.stop();
}

void StationPort::state(const QString &text) {
    if (text == state_)
        return;
    state_ = text;
    report_.progress(text);
}

Task<ExitStatus> StationPort::watch() {
    ExitStatus worst = ExitStatus::Done;
    // A controller answered and is not written yet.
    bool answered = false;
    while (!stopping_) {
        if (!answered) {
            ConsoleLink::Awaited connecting = link_.connectTo(port_, 0);
            // The port opened: it asks until a controller answers.
            if (link_.running())
                state(QStringLiteral("waiting for a controller"));
            const ConsoleLink::Outcome connect = co_await connecting;
            if (stopping_)
                break;
            if (connect.status != ExitStatus::Done) {
                // No adapter there, or its line went: it is tried again.
                state(QStringLiteral("no line (%1); trying again every second")
                          .arg(WithOpenCause(connect.message, port_)));
                co_await pause(TryAgainMs);
                continue;
            }
        }
        const ExitStatus status = co_await fit();
        worst = std::max(worst, status);
        if (stopping_)
            break;
        answered = co_await untilGone();
    }
    link_.stop();
    co_return worst;
}

Task<ExitStatus> StationPort::fit() {
    const QString controller = ControllerName(link_.identity());
    state(QStringLiteral("writing %1").arg(controller));
    // As the window loads it once connected: the controller's maximum current
    // bounds the current limit.
    const Settings values = ForController(profile_, link_.identity());
    for (const QString &warning : BoundWarnings(options_.files.first(), profile_.settings, values))
        report_.warn(warning);
    writing_ = true;
    const WriteOutcome written = co_await WriteRecorded(link_, values, recorder_);
    writing_ = false;
    if (!recorder_.lastError().isEmpty())
        report_.warn(recorder_.lastError());
    const ConsoleLink::Outcome &outcome = written.link;
    QString text = outcome.message;
    if (outcome.status == ExitStatus::Done)
        text = WrittenText(written.changes, true);
    else if (!outcome.progress.isEmpty())
        text = RejectionText(outcome);
    told_(PortLine(StatusWord(QString(), outcome.status), port_, controller, text),
          {outcome.status, written.kind.isEmpty() ? QStringLiteral("stopped") : written.kind});
    co_return outcome.status;
}

Task<bool> StationPort::untilGone() {
    const ControllerIdentity fitted = link_.identity();
    state(QStringLiteral("%1 done; waiting for it to go").arg(ControllerName(fitted)));
    while (!stopping_) {
        co_await pause(AskAgainMs);
        if (stopping_ || link_.lineLost())
            break;
        // Asked again on a port opened again, as Connect asks.
        link_.stop();
        const ConsoleLink::Outcome asked = co_await link_.connectTo(port_, GoneAfterMs);
        if (stopping_ || asked.status != ExitStatus::Done)
            break;
        if (!(link_.identity() == fitted)) {
            state(QStringLiteral("another controller answers"));
            co_return true;
        }
    }
    link_.stop();
    co_return false;
}
