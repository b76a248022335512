#pragma once
// One port of a station: it waits for a controller to answer (an adapter
// plugged in, a bike switched on), writes it from the profile with backup and
// read-back, tells the outcome in a line, then waits for that controller to go
// (it stops answering, or the line is lost) before it takes the next. It lives
// in the port's own thread, with the port's link.
#include "cli/ConsoleLink.h"
#include "cli/ProfileFiles.h"
#include "cli/Report.h"
#include "cli/Task.h"
#include "record/ServiceRecorder.h"

#include <QObject>
#include <QTimer>
#include <coroutine>
#include <functional>

struct JobOptions;

class StationPort : public QObject {
    Q_OBJECT
public:
    // The fitting of one controller, for the station's summary.
    struct Fitted {
        ExitStatus status = ExitStatus::Done;
        // The outcome's kind as the service record names it: "verified", "rejected", ...
        QString kind;
    };
    // Told of each controller written: its line, and how it went.
    using Told = std::function<void(const QString &line, const Fitted &fitted)>;

    StationPort(const QString &port, const LoadedProfile &profile, const JobOptions &options,
                Told told, QObject *parent = nullptr);
    ~StationPort() override;

    // Watches the port until stop().
    void start();
    // Ends the watch: a port waiting for a controller ends at once, a write in
    // progress is let finish unless now (it is then stopped where it is, and the
    // record says so).
    void stop(bool now);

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
    // Writes the controller that answered; its line told.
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
    Told told_;
    // Progress and warnings, naming the port.
    Report report_;
    ConsoleLink link_;
    ServiceRecorder recorder_;
    QTimer pauseTimer_;
    std::coroutine_handle<> pausing_;
    bool stopping_ = false;
    bool writing_ = false;
    QString state_;
    std::optional<Task<ExitStatus>> task_;
};
