#pragma once
// A port's own thread, with its own event loop: the port's link, its job and
// its timers live there. Reopening the port after every reply, saving a backup
// and appending to the service record each hold up the thread that does them
// for a few milliseconds; on a thread of its own, a port holds up nothing but
// itself, and a batch costs about what one controller costs.
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

class PortThread {
public:
    // body runs in the new thread once it is started; it runs its own event
    // loop while it has work, and the thread ends when it returns.
    explicit PortThread(std::function<void()> body);
    // Waits for the body to return.
    ~PortThread();
    PortThread(const PortThread &) = delete;
    PortThread &operator=(const PortThread &) = delete;

    void start() { thread_->start(); }
    // Tells finished() in the thread whose event loop context runs.
    QThread *thread() const { return thread_.get(); }
    // Runs call in the port's thread, from its event loop; never once the body
    // has returned.
    void post(std::function<void()> call);

private:
    std::unique_ptr<QThread> thread_;
    // Lives in the port's thread: what is posted there runs through it.
    std::unique_ptr<QObject> anchor_;
};
