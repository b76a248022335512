#pragma once
// The steps of a job on one port, written one after the other although each
// waits for the controller: a coroutine that suspends at every operation of
// the link and is resumed from the event loop once the operation has ended, so
// that the loop runs on meanwhile (the link's timers, a request to stop) and
// no loop is ever nested in another.
//
//   Task<ExitStatus> readOne(ConsoleLink &link) {
//       const ConsoleLink::Outcome read = co_await link.readAll();
//       co_return read.status;
//   }
//
// A task starts when it is awaited (the awaiting task goes on once it has
// ended) or started; a failure thrown in it is kept and thrown again where it
// is awaited, or asked for with failure(), never into the event loop.
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

template <class T> class [[nodiscard]] Task {
public:
    struct promise_type {
        std::optional<T> value;
        std::exception_ptr failure;
        // The task awaiting this one, or nothing for a task started on its own.
        std::coroutine_handle<> awaiting;
        std::function<void()> ended;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Ending {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<>
            await_suspend(std::coroutine_handle<promise_type> self) noexcept {
                promise_type &promise = self.promise();
                if (promise.awaiting)
                    return promise.awaiting;
                if (promise.ended)
                    promise.ended();
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Ending final_suspend() noexcept { return {}; }
        void return_value(T result) { value = std::move(result); }
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task(Task &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Task &operator=(Task &&other) noexcept {
        if (this != &other) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    ~Task() {
        if (handle_)
            handle_.destroy();
    }

    // Runs the task until its first wait; ended is called once it has ended,
    // from within the task's last step (it must not destroy the task).
    void start(std::function<void()> ended) {
        handle_.promise().ended = std::move(ended);
        handle_.resume();
    }
    bool done() const { return handle_.done(); }
    // What the ended task gave; nothing when it failed.
    const std::optional<T> &result() const { return handle_.promise().value; }
    const std::exception_ptr &failure() const { return handle_.promise().failure; }

    // co_await task: runs it, then goes on with what it gave.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle_.promise().awaiting = awaiting;
        return handle_;
    }
    T await_resume() {
        promise_type &promise = handle_.promise();
        if (promise.failure)
            std::rethrow_exception(promise.failure);
        return std::move(*promise.value);
    }

private:
    explicit Task(Handle handle) : handle_(handle) {}
    Handle handle_;
};
