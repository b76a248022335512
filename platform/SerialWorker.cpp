/*
 * Runs one serial session on a thread of its own: run opens the session, then serves an event
 * loop, and other threads reach the session through calls posted to it. Until openDevice has
 * succeeded, send returns false and applyBaudRate only stores the speed.
 */
#include "platform/SerialWorker.h"

#include "platform/SerialSession.h"

SerialWorker::SerialWorker(SerialLineSettings settings, ChunkSink sink)
    : settings_(std::move(settings)), sink_(std::move(sink)) {}

SerialWorker::~SerialWorker() {
    stopDevice();
}

SerialOpenResult SerialWorker::openDevice() {
    start();
    // A quick failure may have ended the thread already, so not running alone does not mean it
    // failed to start.
    if (!isRunning() && !isFinished())
        return SerialOpenResult::ThreadFailed;
    openDone_.acquire();
    if (openResult_ != SerialOpenResult::Opened)
        wait();
    return openResult_;
}

void SerialWorker::stopDevice() {
    if (!isRunning())
        return;
    // Writes still queued as events are dropped with the event loop.
    quit();
    wait();
}

bool SerialWorker::send(const QByteArray &bytes) {
    if (sendingStopped_ || session_ == nullptr)
        return false;
    SerialSession *session = session_;
    QMetaObject::invokeMethod(
        session, [session, bytes] { session->send(bytes); }, Qt::QueuedConnection);
    return true;
}

void SerialWorker::applyBaudRate(quint32 baud) {
    settings_.baudRate = baud;
    if (session_ == nullptr || !isRunning())
        return;
    SerialSession *session = session_;
    // Blocks until the worker's event loop has run the call, so calling this on the worker thread
    // would deadlock.
    QMetaObject::invokeMethod(
        session, [session, baud] { session->setBaudRate(baud); }, Qt::BlockingQueuedConnection);
}

void SerialWorker::run() {
    SerialSession session(settings_, sink_, sendingStopped_);
    openResult_ = session.open();
    if (openResult_ != SerialOpenResult::Opened) {
        openDone_.release();
        return;
    }
    session_ = &session;
    // Released only after openResult_ and session_ are set, and before exec, which would keep
    // openDevice waiting.
    openDone_.release();
    exec();
    session.close();
    session_ = nullptr;
}
