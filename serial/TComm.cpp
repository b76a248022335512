#include "serial/TComm.h"

#include "system/Exceptions.h"
#include "serial/SerialWorker.h"

#include <QFileInfo>
#include <atomic>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#endif

namespace {

// How a Linux user gets the right to use a serial device. The name may be a
// link (--port, a udev alias): the hint names the device it points to. Joining
// the device's group helps only when that group may read and write it and is
// not root's; otherwise the device needs a rule that gives it to such a group.
QString AccessHint(const QString &name) {
    const QString given = name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    const QString resolved = QFileInfo(given).canonicalFilePath();
    const QString device = resolved.isEmpty() ? given : resolved;
    QString groupName = QStringLiteral("dialout");
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::stat(device.toLocal8Bit().constData(), &info) == 0) {
        const struct group *entry = ::getgrgid(info.st_gid);
        if (info.st_gid == 0 || (info.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) ||
            entry == nullptr)
            return QStringLiteral("You may not use %1, and no group may: the device needs a rule "
                                  "(a udev rule) that gives it to the dialout group, then "
                                  "membership of that group")
                .arg(device);
        groupName = QString::fromLocal8Bit(entry->gr_name);
    }
#endif
    // Where the device cannot even be looked at, its usual group is the best advice.
    return QStringLiteral("You may not use %1: ask for membership of the %2 group, then log out "
                          "and log in again")
        .arg(device, groupName);
}

[[noreturn]] void RaiseOpenFailure(SerialOpenResult result, const QString &device) {
    switch (result) {
    case SerialOpenResult::AccessDenied:
        throw ECommsError(QStringLiteral("Error opening serial port.\n") + AccessHint(device));
    case SerialOpenResult::InUse:
        throw ECommsError(
            QStringLiteral("Error opening serial port: the port is in use by another program"));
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
    // Counts the openings, so that a loss reported by an earlier one is not
    // taken for a loss of the port open now.
    std::atomic<quint64> opening{0};
};

// Chunks are posted to this object, so they reach the user-interface thread in
// order and may be delivered after the port has been closed again. The worker
// hands on bytes only while the opening they belong to is open, so the count
// read here is that opening's.
TComm::TComm(QObject *parent)
    : QObject(parent), d(new Private([this](const QByteArray &chunk) {
          const quint64 opening = d->opening;
          QMetaObject::invokeMethod(
              this,
              [this, chunk, opening] {
                  if (!chunk.isEmpty())
                      emit OnReceiveData(this, chunk.constData(), quint16(chunk.size()));
                  else if (opening == d->opening && d->worker.isOpen())
                      emit OnLinkLost(this);
              },
              Qt::QueuedConnection);
      })) {}

TComm::~TComm() {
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
    ++d->opening;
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
    return d->worker.send(QByteArray(pDataToWrite, dwSizeofDataToWrite));
}

bool TComm::IsOpen() const {
    return d->worker.isOpen();
}
