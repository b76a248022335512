#pragma once
// One port of a station: it waits for a controller to answer (an adapter
// plugged in, a bike switched on), writes it from the profile with backup and
// read-back, tells the outcome in a line, then waits for that controller to go
// (it stops answering, or the line is lost) before it takes the next.
#include "cli/ConsoleLink.h"
#include "cli/ProfileFiles.h"
#include "cli/Task.h"
#include "record/ServiceRecorder.h"

#include <QObject>
#include <QTimer>
#include <coroutine>
#include <functional>

struct JobOptions;
class Report;

class StationPort : public QObject {
    Q_OBJECT
public:
    // The fitting of one controller, for the station's summary.
    struct Fitted {
        ExitStatus status = ExitStatus::Done;
        // The outcome's kind as the service record names it: "verified", "rejected", ...
        QString kind;
    };

    StationPort(const QString &port, const LoadedProfile &profile, const JobOptions &options,
                Report &report, QObject *parent = nullptr);
    ~StationPort() override;

    const QString &port() const { return port_; }
    // Watches the port until stop(); fitted is told of every controller written.
    void start(std::function<void(const Fitted &)> fitted);
    // Ends the watch: a port waiting for a controller ends at once, a write in
    // progress is let finish unless now (it is then stopped where it is, and the
    // record says so).
    void stop(bool now);
    bool ended() const { return !task_ || task_->done(); }

signals:
    // The watch has ended.
    void endedWatching();

private:
    // Waits ms, or until stop().
    class Pause {
    public:
        explicit Pause(StationPort &port) : port_(port) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> job) noexcept;
        void await_resume() const noexcept {}

    private:
        StationPort &port_;
    };
    Pause pause(int ms);

    Task<ExitStatus> watch();
    // Writes the controller that answered; its line, and fitted told.
    Task<ExitStatus> fit();
    // Asks for the identity every second until the controller has gone; true
    // when another controller answers instead (the link is then connected to
    // it).
    Task<bool> untilGone();
    // A change of what the port is doing, told as progress once.
    void state(const QString &text);

    QString port_;
    const LoadedProfile &profile_;
    const JobOptions &options_;
    Report &report_;
    ConsoleLink link_;
    ServiceRecorder recorder_;
    QTimer pauseTimer_;
    std::coroutine_handle<> pausing_;
    bool stopping_ = false;
    bool writing_ = false;
    QString state_;
    std::function<void(const Fitted &)> fitted_;
    std::optional<Task<ExitStatus>> task_;
};
