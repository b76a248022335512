#pragma once
// The thread that owns an open serial device for TComm: it opens the device,
// sends what the user-interface thread queues, cuts received bytes into chunks
// and hands each finished chunk to a callback (which must post it onward).
#include <QByteArray>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

class SerialSession;

struct SerialLineSettings {
    QString device;
    quint32 baudRate = 9600;
    bool xonXoff = false;
};

enum class SerialOpenResult {
    Opened,
    CannotOpen,        // missing, busy, held by another program, not openable
    AccessDenied,      // the user may not use the device
    NotSerial,         // opened, but it is no terminal device
    BufferSetupFailed, // pending bytes could not be discarded
    ThreadFailed,      // the thread could not be started
};

class SerialWorker final : public QThread {
public:
    // Called on the worker thread with each finished chunk (1 to 1024 bytes), and
    // once with no bytes when the device is lost.
    using ChunkSink = std::function<void(const QByteArray &chunk)>;

    SerialWorker(SerialLineSettings settings, ChunkSink sink);
    ~SerialWorker() override;

    // Starts the thread and opens the device on it; returns when both are done.
    // On anything but Opened the thread has ended.
    SerialOpenResult openDevice();
    // Ends the thread: bytes not yet sent are dropped and the device is closed.
    void stopDevice();
    // Queues the bytes for sending; false once sending has stopped.
    bool send(const QByteArray &bytes);
    // Applies a new line speed to the open device before returning.
    void applyBaudRate(quint32 baud);

protected:
    void run() override;

private:
    SerialLineSettings settings_;
    ChunkSink sink_;
    QSemaphore openDone_;
    SerialOpenResult openResult_ = SerialOpenResult::CannotOpen;
    SerialSession *session_ = nullptr; // lives on the worker thread while it runs
    std::atomic<bool> sendingStopped_{false};
};
