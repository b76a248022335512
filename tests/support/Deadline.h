#pragma once
// Ends the test program when a step does not return in time: a step that blocks
// for good (opening a named pipe, reading a device) fails the test at once rather
// than holding the whole suite until its time-out.
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class Deadline {
public:
    Deadline(const char *step, std::chrono::milliseconds limit)
        : watch_([this, step, limit] {
              std::unique_lock lock(mutex_);
              if (!returned_.wait_for(lock, limit, [this] { return done_; }))
                  qFatal("%s did not return within %lld ms", step, qlonglong(limit.count()));
          }) {}
    ~Deadline() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        returned_.notify_one();
        watch_.join();
    }
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

private:
    std::mutex mutex_;
    std::condition_variable returned_;
    bool done_ = false;
    std::thread watch_; // last: it starts once the members above exist
};
