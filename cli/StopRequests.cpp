#include "cli/StopRequests.h"

#include <QMetaObject>

#ifdef Q_OS_WIN
#include <QMutex>
#include <windows.h>
#else
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
namespace {
// The object told of Ctrl+C; the console calls the handler on a thread of its own.
QMutex instanceLock;
StopRequests *instance = nullptr;

BOOL WINAPI consoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    QMutexLocker locker(&instanceLock);
    if (!instance)
        return FALSE;
    QMetaObject::invokeMethod(instance, &StopRequests::interrupted, Qt::QueuedConnection);
    return TRUE;
}

bool inputIsConsole(HANDLE input) {
    DWORD mode = 0;
    return GetConsoleMode(input, &mode) != 0;
}
} // namespace

struct StopRequests::Private {
    StopRequests *owner = nullptr;
    HANDLE input = INVALID_HANDLE_VALUE;
    // The thread that reads standard input until it ends (a blocking read
    // cannot be waited for in the event loop), and the word to stop it.
    HANDLE reader = nullptr;
    volatile LONG stopping = 0;

    static DWORD WINAPI read(void *self) {
        auto *p = static_cast<Private *>(self);
        char buffer[256];
        DWORD got = 0;
        while (InterlockedCompareExchange(&p->stopping, 0, 0) == 0) {
            if (!ReadFile(p->input, buffer, sizeof buffer, &got, nullptr) || got == 0) {
                if (InterlockedCompareExchange(&p->stopping, 0, 0) == 0)
                    QMetaObject::invokeMethod(p->owner, &StopRequests::inputEnded,
                                              Qt::QueuedConnection);
                break;
            }
        }
        return 0;
    }
};

StopRequests::StopRequests(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {
    d->owner = this;
    {
        QMutexLocker locker(&instanceLock);
        instance = this;
    }
    SetConsoleCtrlHandler(consoleControl, TRUE);
    d->input = GetStdHandle(STD_INPUT_HANDLE);
    if (d->input != nullptr && d->input != INVALID_HANDLE_VALUE && !inputIsConsole(d->input))
        d->reader = CreateThread(nullptr, 0, &Private::read, d.get(), 0, nullptr);
}

StopRequests::~StopRequests() {
    SetConsoleCtrlHandler(consoleControl, FALSE);
    {
        QMutexLocker locker(&instanceLock);
        instance = nullptr;
    }
    if (d->reader) {
        InterlockedExchange(&d->stopping, 1);
        // The read may begin only after a cancel: cancel until the thread is gone.
        while (WaitForSingleObject(d->reader, 20) == WAIT_TIMEOUT)
            CancelSynchronousIo(d->reader);
        CloseHandle(d->reader);
    }
}
#else
namespace {
// The signal handler's end of the pipe; the event loop reads the other.
int signalPipe[2] = {-1, -1};

extern "C" void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}
} // namespace

struct StopRequests::Private {
    std::unique_ptr<QSocketNotifier> signalNotifier;
    std::unique_ptr<QSocketNotifier> input;
    struct sigaction oldInterrupt {};
    struct sigaction oldTerminate {};
    bool handling = false;
};

StopRequests::StopRequests(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {
    if (::pipe(signalPipe) == 0) {
        for (const int fd : signalPipe) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        d->signalNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        connect(d->signalNotifier.get(), &QSocketNotifier::activated, this, [this] {
            char bytes[16];
            ssize_t got;
            while ((got = ::read(signalPipe[0], bytes, sizeof bytes)) > 0)
                for (ssize_t i = 0; i < got; ++i)
                    emit interrupted();
        });
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, &d->oldInterrupt);
        ::sigaction(SIGTERM, &action, &d->oldTerminate);
        d->handling = true;
    }
    // Without a standard input there is no end of it to wait for.
    if (::fcntl(STDIN_FILENO, F_GETFD) != -1) {
        d->input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        connect(d->input.get(), &QSocketNotifier::activated, this, [this] {
            char bytes[256];
            const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (got > 0 || (got < 0 && (errno == EINTR || errno == EAGAIN)))
                return;
            d->input->setEnabled(false);
            emit inputEnded();
        });
    }
}

StopRequests::~StopRequests() {
    if (d->handling) {
        ::sigaction(SIGINT, &d->oldInterrupt, nullptr);
        ::sigaction(SIGTERM, &d->oldTerminate, nullptr);
    }
    d->signalNotifier.reset();
    for (int &fd : signalPipe)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
}
#endif
