#pragma once
// The threads that carry an open serial device for TComm: they send what the
// user-interface thread queues, cut received bytes into chunks and hand each
// finished chunk to a callback (which must post it onward). The threads start
// at the first opening and stay for the next ones, because the tool closes and
// reopens the port after every reply of the controller.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

struct SerialLineSettings {
    QString device;
    quint32 baudRate = 9600;
    bool xonXoff = false;
};

// A chunk ends after this much silence, or when it holds MaxChunk bytes.
struct SerialChunking {
    static constexpr int SilenceMs = 100;
    static constexpr int MaxChunk = 1024;
};

enum class SerialOpenResult {
    Opened,
    CannotOpen,        // missing, not openable
    InUse,             // another program holds the device
    AccessDenied,      // the user may not use the device
    NotSerial,         // opened, but it is no serial device
    BufferSetupFailed, // the driver refused its queues, or to discard pending bytes
    EventFailed,       // the threads' wake-up events could not be made
    ReadThreadFailed,  // the receiving thread could not be started
    WriteThreadFailed, // the sending thread could not be started
};

class SerialWorker final {
public:
    // Called on a thread of the worker with each finished chunk (1 to 1024
    // bytes), and once with no bytes when the device is lost.
    using ChunkSink = std::function<void(const QByteArray &chunk)>;

    explicit SerialWorker(ChunkSink sink);
    ~SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    // Opens the device with the settings, discarding what waited in either
    // direction, and starts reception; the first opening starts the threads.
    SerialOpenResult openDevice(const SerialLineSettings &settings);
    // Stops reception and sending, drops bytes not yet sent and closes the
    // device before returning; the threads stay for the next opening.
    void closeDevice();
    bool isOpen() const;
    // Queues the bytes for sending; false when closed or once sending has stopped.
    bool send(const QByteArray &bytes);
    // Applies a new line speed to the open device before returning.
    void applyBaudRate(quint32 baud);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
