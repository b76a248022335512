// SerialWorker on Windows: one thread receives and one sends, each with
// overlapped I/O on the port and an event to be woken by. Overlapped waits
// with event handles work on Windows and under wine alike; an I/O completion
// port would not, as wine never posts serial completions to one. Nor does
// WaitCommEvent serve under wine on a pseudo-terminal: it ends every few
// milliseconds without an event. The reader keeps a read of up to 1024 bytes
// pending instead, which the driver ends at 100 ms of silence.
#include "serial/SerialWorker.h"

#include "serial/SerialDeviceWindows.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <windows.h>

namespace {

// Ends an overlapped operation this thread started, before its buffer and
// OVERLAPPED go away.
void Abandon(HANDLE port, OVERLAPPED &io) {
    CancelIo(port);
    DWORD ignored = 0;
    GetOverlappedResult(port, &io, &ignored, TRUE);
}

} // namespace

struct SerialWorker::Private {
    ChunkSink sink;

    // Made at the first opening. The wake events tell a thread to look at the
    // state below; the others signal the end of overlapped operations.
    HANDLE readerWake = nullptr, writerWake = nullptr;
    HANDLE readDone = nullptr, writeDone = nullptr;
    HANDLE reader = nullptr, writer = nullptr;

    // Shared with the threads. The port handle changes only while neither
    // thread works on it.
    mutable std::mutex lock;
    std::condition_variable becameIdle;
    HANDLE port = INVALID_HANDLE_VALUE;
    bool open = false;
    bool ending = false;
    bool readerBusy = false, writerBusy = false;
    bool sendingStopped = false;
    bool lossReported = false;
    std::deque<QByteArray> outgoing;

    SerialOpenResult startThreads();
    void stopThreads();

    // Waits until the port is opened (true, with the port, and the reader
    // busy) or the worker ends.
    bool awaitOpening(HANDLE &openPort);
    bool stillOpen() const;
    void becomeIdle(bool &busy);
    void deviceFailed();

    void receiveLoop();
    void receive(HANDLE openPort);
    void sendLoop();
    void send(HANDLE openPort, const QByteArray &bytes);
};

SerialOpenResult SerialWorker::Private::startThreads() {
    for (HANDLE *event : {&readerWake, &writerWake}) {
        *event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (*event == nullptr) {
            stopThreads();
            return SerialOpenResult::EventFailed;
        }
    }
    for (HANDLE *event : {&readDone, &writeDone}) {
        *event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (*event == nullptr) {
            stopThreads();
            return SerialOpenResult::EventFailed;
        }
    }
    reader = CreateThread(
        nullptr, 0,
        [](void *self) -> DWORD {
            static_cast<Private *>(self)->receiveLoop();
            return 0;
        },
        this, 0, nullptr);
    if (reader == nullptr) {
        stopThreads();
        return SerialOpenResult::ReadThreadFailed;
    }
    writer = CreateThread(
        nullptr, 0,
        [](void *self) -> DWORD {
            static_cast<Private *>(self)->sendLoop();
            return 0;
        },
        this, 0, nullptr);
    if (writer == nullptr) {
        stopThreads();
        return SerialOpenResult::WriteThreadFailed;
    }
    return SerialOpenResult::Opened;
}

void SerialWorker::Private::stopThreads() {
    {
        std::lock_guard guard(lock);
        ending = true;
    }
    for (auto [thread, wake] : {std::pair{&reader, readerWake}, std::pair{&writer, writerWake}}) {
        if (*thread == nullptr)
            continue;
        SetEvent(wake);
        WaitForSingleObject(*thread, INFINITE);
        CloseHandle(*thread);
        *thread = nullptr;
    }
    for (HANDLE *event : {&readerWake, &writerWake, &readDone, &writeDone}) {
        if (*event != nullptr)
            CloseHandle(*event);
        *event = nullptr;
    }
    std::lock_guard guard(lock);
    ending = false;
}

bool SerialWorker::Private::awaitOpening(HANDLE &openPort) {
    for (;;) {
        {
            std::lock_guard guard(lock);
            if (ending)
                return false;
            if (open) {
                readerBusy = true;
                openPort = port;
                return true;
            }
        }
        WaitForSingleObject(readerWake, INFINITE);
    }
}

bool SerialWorker::Private::stillOpen() const {
    std::lock_guard guard(lock);
    return open && !ending;
}

void SerialWorker::Private::becomeIdle(bool &busy) {
    {
        std::lock_guard guard(lock);
        busy = false;
    }
    becameIdle.notify_all();
}

// A failed read or write ends sending; the first failure of an opening is
// handed to the sink as a chunk with no bytes.
void SerialWorker::Private::deviceFailed() {
    bool report = false;
    {
        std::lock_guard guard(lock);
        sendingStopped = true;
        outgoing.clear();
        report = !lossReported;
        lossReported = true;
    }
    if (report)
        sink(QByteArray());
}

void SerialWorker::Private::receiveLoop() {
    HANDLE openPort = INVALID_HANDLE_VALUE;
    while (awaitOpening(openPort)) {
        receive(openPort);
        becomeIdle(readerBusy);
    }
}

void SerialWorker::Private::receive(HANDLE openPort) {
    char buffer[SerialChunking::MaxChunk];
    OVERLAPPED io{};
    bool reading = false; // a read is in progress
    bool failed = false;
    const HANDLE handles[] = {readDone, readerWake};
    while (stillOpen()) {
        if (failed) {
            // The device is gone: no more chunks; the port stays open until
            // it is closed, and sending has ended too.
            WaitForSingleObject(readerWake, INFINITE);
            continue;
        }
        if (!reading) {
            io = OVERLAPPED{};
            io.hEvent = readDone;
            if (!ReadFile(openPort, buffer, DWORD(sizeof buffer), nullptr, &io) &&
                GetLastError() != ERROR_IO_PENDING) {
                failed = true;
                deviceFailed();
                continue;
            }
            reading = true;
        }
        // Woken instead: the state is looked at again.
        if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0)
            continue;
        reading = false;
        DWORD got = 0;
        if (!GetOverlappedResult(openPort, &io, &got, FALSE)) {
            failed = true;
            deviceFailed();
        } else if (got > 0) {
            sink(QByteArray(buffer, qsizetype(got)));
        }
    }
    // An unfinished chunk goes with the closed port.
    if (reading)
        Abandon(openPort, io);
}

// The writer holds the port only while a write is in progress, so closing an
// idle link waits for the reader alone.
void SerialWorker::Private::sendLoop() {
    for (;;) {
        QByteArray bytes;
        HANDLE openPort = INVALID_HANDLE_VALUE;
        {
            std::lock_guard guard(lock);
            if (ending)
                return;
            if (open && !outgoing.empty()) {
                bytes = std::move(outgoing.front());
                outgoing.pop_front();
                openPort = port;
                writerBusy = true;
            }
        }
        if (bytes.isEmpty()) {
            WaitForSingleObject(writerWake, INFINITE);
            continue;
        }
        send(openPort, bytes);
        becomeIdle(writerBusy);
    }
}

void SerialWorker::Private::send(HANDLE openPort, const QByteArray &bytes) {
    OVERLAPPED io{};
    io.hEvent = writeDone;
    DWORD written = 0;
    bool ok = WriteFile(openPort, bytes.constData(), DWORD(bytes.size()), nullptr, &io) ||
              GetLastError() == ERROR_IO_PENDING;
    if (ok) {
        // No write timeout: a send lasts as long as the driver needs, unless
        // the port is closed meanwhile.
        const HANDLE handles[] = {writeDone, writerWake};
        while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0) {
            if (!stillOpen()) {
                Abandon(openPort, io);
                return;
            }
        }
        ok = GetOverlappedResult(openPort, &io, &written, FALSE) && written == DWORD(bytes.size());
    }
    if (!ok)
        deviceFailed();
}

SerialWorker::SerialWorker(ChunkSink sink) : d(std::make_unique<Private>()) {
    d->sink = std::move(sink);
}

SerialWorker::~SerialWorker() {
    closeDevice();
    d->stopThreads();
}

SerialOpenResult SerialWorker::openDevice(const SerialLineSettings &settings) {
    if (d->reader == nullptr) {
        const SerialOpenResult started = d->startThreads();
        if (started != SerialOpenResult::Opened)
            return started;
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
    const SerialOpenResult result = OpenSerialDevice(settings, handle);
    if (result != SerialOpenResult::Opened)
        return result;
    {
        std::lock_guard guard(d->lock);
        d->port = handle;
        d->open = true;
        d->sendingStopped = false;
        d->lossReported = false;
        d->outgoing.clear();
    }
    SetEvent(d->readerWake);
    return SerialOpenResult::Opened;
}

void SerialWorker::closeDevice() {
    {
        std::lock_guard guard(d->lock);
        if (!d->open)
            return;
        d->open = false;
        d->outgoing.clear();
    }
    SetEvent(d->readerWake);
    SetEvent(d->writerWake);
    {
        std::unique_lock guard(d->lock);
        d->becameIdle.wait(guard, [this] { return !d->readerBusy && !d->writerBusy; });
    }
    CloseHandle(d->port);
    d->port = INVALID_HANDLE_VALUE;
}

bool SerialWorker::isOpen() const {
    std::lock_guard guard(d->lock);
    return d->open;
}

bool SerialWorker::send(const QByteArray &bytes) {
    {
        std::lock_guard guard(d->lock);
        if (!d->open || d->sendingStopped)
            return false;
        d->outgoing.push_back(bytes);
    }
    SetEvent(d->writerWake);
    return true;
}

void SerialWorker::applyBaudRate(quint32 baud) {
    if (isOpen())
        SetSerialSpeed(d->port, baud);
}
