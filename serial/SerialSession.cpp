#include "serial/SerialSession.h"

#include "serial/PortDevice.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool AccessDenied(const QString &name) {
#ifdef Q_OS_UNIX
    const QByteArray path = DevicePath(name).toLocal8Bit();
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return errno == EACCES; // a folder on the way is closed to the user
    // An empty name opens /dev/, which no permission would make a port.
    if (S_ISDIR(info.st_mode))
        return false;
    // With the effective user, the one that opened the device.
    return ::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES;
#else
    Q_UNUSED(name);
    return false;
#endif
}

} // namespace

SerialSession::SerialSession(const SerialLineSettings &settings, SerialWorker::ChunkSink sink,
                             std::atomic<bool> &sendingStopped)
    : settings_(settings), sink_(std::move(sink)), sendingStopped_(sendingStopped) {
    // A coarse timer may fire up to 5 % early and cut a reply in two.
    silence_.setTimerType(Qt::PreciseTimer);
    silence_.setSingleShot(true);
    silence_.setInterval(SerialChunking::SilenceMs);
    connect(&silence_, &QTimer::timeout, this, [this] { silenceElapsed(); });
}

SerialOpenResult SerialSession::open() {
    port_.setPortName(settings_.device);
    port_.setBaudRate(qint32(settings_.baudRate));
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(settings_.xonXoff ? QSerialPort::SoftwareControl
                                           : QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        if (port_.error() == QSerialPort::UnsupportedOperationError)
            return SerialOpenResult::NotSerial;
        if (AccessDenied(settings_.device))
            return SerialOpenResult::AccessDenied;
        // The user may use the device, yet it is refused: another program holds
        // its lock file, or has it open for itself alone (the device is busy).
        return port_.error() == QSerialPort::PermissionError ? SerialOpenResult::InUse
                                                             : SerialOpenResult::CannotOpen;
    }
    // Adapters without modem lines, and pseudo-terminals, refuse DTR and RTS;
    // the link works without them.
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(true);
    // Whatever waited in either direction belongs to nobody.
    if (!port_.clear(QSerialPort::AllDirections)) {
        port_.close();
        return SerialOpenResult::BufferSetupFailed;
    }
    port_.clearError();
    connect(&port_, &QSerialPort::readyRead, this, [this] { readArrived(); });
    connect(&port_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { deviceFailed(error); });
    return SerialOpenResult::Opened;
}

void SerialSession::send(const QByteArray &bytes) {
    if (sendingStopped_ || !port_.isOpen())
        return;
    if (port_.write(bytes) != bytes.size())
        sendingStopped_ = true;
}

void SerialSession::setBaudRate(quint32 baud) {
    settings_.baudRate = baud;
    // A speed the driver refuses leaves the line as the driver keeps it.
    if (port_.isOpen())
        port_.setBaudRate(qint32(baud));
}

void SerialSession::close() {
    silence_.stop();
    if (!port_.isOpen())
        return;
    receptionEnded_ = true;
    port_.clear(QSerialPort::Output);
    port_.close();
}

void SerialSession::readArrived() {
    if (receptionEnded_)
        return;
    const QByteArray bytes = port_.readAll();
    if (bytes.isEmpty())
        return;
    chunk_.append(bytes);
    while (chunk_.size() >= SerialChunking::MaxChunk) {
        sink_(chunk_.left(SerialChunking::MaxChunk));
        chunk_.remove(0, SerialChunking::MaxChunk);
    }
    if (chunk_.isEmpty())
        silence_.stop();
    else
        silence_.start();
}

void SerialSession::silenceElapsed() {
    // Bytes already waiting here most likely came while this thread was kept
    // from running, not after a silence: they continue the chunk, so that a
    // busy machine does not cut a reply in two.
    if (unreadBytesWaiting()) {
        port_.waitForReadyRead(0);
        if (port_.bytesAvailable() > 0)
            readArrived();
        if (silence_.isActive())
            return;
    }
    finishChunk();
}

bool SerialSession::unreadBytesWaiting() const {
    if (port_.bytesAvailable() > 0)
        return true;
#ifdef Q_OS_UNIX
    int count = 0;
    return ::ioctl(port_.handle(), FIONREAD, &count) == 0 && count > 0;
#else
    return false;
#endif
}

void SerialSession::finishChunk() {
    silence_.stop();
    if (chunk_.isEmpty())
        return;
    sink_(chunk_);
    chunk_.clear();
}

void SerialSession::deviceFailed(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        // The device is gone (unplugged, or the other end hung up). Left open,
        // it would report the same error again and again without pause, so it
        // is closed here; an unfinished chunk goes with it.
        if (receptionEnded_)
            return;
        receptionEnded_ = true;
        sendingStopped_ = true;
        silence_.stop();
        chunk_.clear();
        // No bytes: the line is gone.
        sink_(QByteArray());
        // Not from inside the port's own notification.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (port_.isOpen())
                    port_.close();
            },
            Qt::QueuedConnection);
        return;
    case QSerialPort::WriteError:
        if (!sendingStopped_ && !receptionEnded_)
            sink_(QByteArray());
        sendingStopped_ = true;
        return;
    default:
        // Time-outs of waitFor...() calls, line errors and refused settings
        // leave the link as it is.
        return;
    }
}
