/*
 * Presents a serial port as an object with settings, start and stop calls and a signal for
 * received data, leaving the device work to a SerialWorker. The settings are kept in the private
 * struct and handed to the worker at StartComm, where a failed open becomes an ECommsError.
 * Received chunks travel the other way, from the worker's sink through a queued call to
 * OnReceiveData.
 */
#include "platform/TComm.h"

#include "platform/Exceptions.h"
#include "platform/SerialWorker.h"

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#endif

namespace {

// How a Linux user gets the right to use a serial device: membership of the
// group that owns it (dialout on most systems) and a new login.
QString AccessHint(const QString &device) {
    // A bare name such as ttyUSB0 becomes /dev/ttyUSB0; a name starting with a slash is used as it
    // stands.
    const QString path =
        device.startsWith(QLatin1Char('/')) ? device : QStringLiteral("/dev/") + device;
    QString groupName = QStringLiteral("dialout");
#ifdef Q_OS_UNIX
    struct stat info {};
    // The owning group is named only if joining it would help: it is not root's and has both read
    // and write permission. Mode 0660 passes, while 0640 lacks group write and keeps the dialout
    // fallback.
    if (::stat(path.toLocal8Bit().constData(), &info) == 0 && info.st_gid != 0 &&
        (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
        // A group id without an entry gives null, and the fallback name stays.
        if (const struct group *entry = ::getgrgid(info.st_gid))
            groupName = QString::fromLocal8Bit(entry->gr_name);
    }
#endif
    return QStringLiteral("You may not use %1: ask for membership of the %2 group, then log out "
                          "and log in again")
        .arg(path, groupName);
}

[[noreturn]] void RaiseOpenFailure(SerialOpenResult result, const QString &device) {
    switch (result) {
    case SerialOpenResult::AccessDenied:
        throw ECommsError(QStringLiteral("Error opening serial port.\n") + AccessHint(device));
    case SerialOpenResult::NotSerial:
        throw ECommsError(QStringLiteral("File handle is not a comm handle "));
    case SerialOpenResult::BufferSetupFailed:
        throw ECommsError(QStringLiteral("Cannot setup comm buffer"));
    case SerialOpenResult::EventFailed:
        throw ECommsError(QStringLiteral("Unable to create event"));
    case SerialOpenResult::ReadThreadFailed:
        throw ECommsError(QStringLiteral("Unable to create read thread"));
    case SerialOpenResult::WriteThreadFailed:
        throw ECommsError(QStringLiteral("Unable to create write thread"));
    // These share the general text below, as does any value without a case, so the function never
    // returns.
    case SerialOpenResult::CannotOpen:
    case SerialOpenResult::Opened:
        break;
    }
    throw ECommsError(QStringLiteral("Error opening serial port"));
}

} // namespace

struct TComm::Private {
    explicit Private(SerialWorker::ChunkSink sink) : worker(std::move(sink)) {}

    QString name = QStringLiteral("COM1");
    quint32 baud = 9600;
    bool xonXoff = false;
    SerialWorker worker;
};

// Chunks are posted to this object, so they reach the user-interface thread in
// order and may be delivered after the port has been closed again.
TComm::TComm(QObject *parent)
    : QObject(parent), d(new Private([this](const QByteArray &chunk) {
          // The queued call holds its own copy of the chunk, so the pointer given to the signal is
          // valid during the emission; a receiver that needs the bytes later must copy them. A
          // size of 0 reports a lost device.
          QMetaObject::invokeMethod(
              this,
              [this, chunk] { emit OnReceiveData(this, chunk.constData(), quint16(chunk.size())); },
              Qt::QueuedConnection);
      })) {}

TComm::~TComm() {
    // The port is closed while this object and d still exist, because the worker's sink posts to
    // this object.
    StopComm();
    delete d;
}

QString TComm::CommName() const {
    return d->name;
}
void TComm::SetCommName(const QString &name) {
    d->name = name;
}

quint32 TComm::BaudRate() const {
    return d->baud;
}

void TComm::SetBaudRate(quint32 baud) {
    if (baud == d->baud)
        return;
    d->baud = baud;
    // A new speed goes to the worker at once, whereas a changed name or flow setting waits for the
    // next StartComm.
    d->worker.applyBaudRate(baud);
}

bool TComm::XonXoffFlow() const {
    return d->xonXoff;
}
void TComm::SetXonXoffFlow(bool on) {
    d->xonXoff = on;
}

void TComm::StartComm() {
    if (d->worker.isOpen())
        throw ECommsError(QStringLiteral("This serial port already opened"));
    const SerialOpenResult result =
        d->worker.openDevice(SerialLineSettings{d->name, d->baud, d->xonXoff});
    if (result != SerialOpenResult::Opened)
        RaiseOpenFailure(result, d->name);
}

void TComm::StopComm() {
    d->worker.closeDevice();
}

bool TComm::WriteCommData(const char *pDataToWrite, quint16 dwSizeofDataToWrite) {
    if (dwSizeofDataToWrite == 0 || pDataToWrite == nullptr)
        return false;
    // The bytes are copied here, so the caller may reuse its buffer as soon as this returns.
    return d->worker.send(QByteArray(pDataToWrite, dwSizeofDataToWrite));
}

bool TComm::IsOpen() const {
    return d->worker.isOpen();
}
