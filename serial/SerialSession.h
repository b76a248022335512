#pragma once
// One open serial device on the worker thread of TComm: the line settings, the
// cutting of received bytes into chunks, sending, and the end of the link when
// the device goes away.
#include "serial/SerialWorker.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <atomic>

class SerialSession final : public QObject {
public:
    SerialSession(const SerialLineSettings &settings, SerialWorker::ChunkSink sink,
                  std::atomic<bool> &sendingStopped);

    SerialOpenResult open();
    void send(const QByteArray &bytes);
    void setBaudRate(quint32 baud);
    // Drops the bytes not yet sent and closes the device.
    void close();

private:
    void readArrived();
    void silenceElapsed();
    bool unreadBytesWaiting() const;
    void finishChunk();
    void deviceFailed(QSerialPort::SerialPortError error);

    SerialLineSettings settings_;
    SerialWorker::ChunkSink sink_;
    std::atomic<bool> &sendingStopped_;
    QSerialPort port_;
    QTimer silence_;
    QByteArray chunk_;
    bool receptionEnded_ = false;
};
