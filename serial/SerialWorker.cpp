// SerialWorker on Linux: one thread with an event loop carries the open
// device, a SerialSession on QSerialPort. The thread outlives each opening;
// every opening gets a session of its own.
#include "serial/SerialWorker.h"

#include "serial/SerialSession.h"

#include <QThread>
#include <atomic>

struct SerialWorker::Private {
    ChunkSink sink;
    QThread thread;
    // Lives on the thread: what runs there between sessions runs through it.
    QObject anchor;
    // The open device's session, on the thread; set and cleared only by the
    // user-interface thread's blocking calls.
    SerialSession *session = nullptr;
    std::atomic<bool> sendingStopped{false};
};

SerialWorker::SerialWorker(ChunkSink sink) : d(std::make_unique<Private>()) {
    d->sink = std::move(sink);
    d->thread.setObjectName(QStringLiteral("serial link"));
    d->anchor.moveToThread(&d->thread);
}

SerialWorker::~SerialWorker() {
    closeDevice();
    d->thread.quit();
    d->thread.wait();
}

SerialOpenResult SerialWorker::openDevice(const SerialLineSettings &settings) {
    if (!d->thread.isRunning()) {
        d->thread.start();
        if (!d->thread.isRunning())
            return SerialOpenResult::ReadThreadFailed;
    }
    d->sendingStopped = false;
    SerialOpenResult result = SerialOpenResult::CannotOpen;
    SerialSession *opened = nullptr;
    QMetaObject::invokeMethod(
        &d->anchor,
        [&] {
            auto session = std::make_unique<SerialSession>(settings, d->sink, d->sendingStopped);
            result = session->open();
            if (result == SerialOpenResult::Opened)
                opened = session.release();
        },
        Qt::BlockingQueuedConnection);
    d->session = opened;
    return result;
}

void SerialWorker::closeDevice() {
    if (d->session == nullptr)
        return;
    // Deleting the session on its thread also drops the writes still queued
    // to it as events.
    SerialSession *session = d->session;
    d->session = nullptr;
    QMetaObject::invokeMethod(
        &d->anchor,
        [session] {
            session->close();
            delete session;
        },
        Qt::BlockingQueuedConnection);
}

bool SerialWorker::isOpen() const {
    return d->session != nullptr;
}

bool SerialWorker::send(const QByteArray &bytes) {
    if (d->session == nullptr || d->sendingStopped)
        return false;
    SerialSession *session = d->session;
    QMetaObject::invokeMethod(
        session, [session, bytes] { session->send(bytes); }, Qt::QueuedConnection);
    return true;
}

void SerialWorker::applyBaudRate(quint32 baud) {
    if (d->session == nullptr)
        return;
    SerialSession *session = d->session;
    QMetaObject::invokeMethod(
        session, [session, baud] { session->setBaudRate(baud); }, Qt::BlockingQueuedConnection);
}
