/*
 * Adapts a TComm component to the Transport interface: calls go down to the component, its
 * callbacks come back up as signals, and an ECommsError raised while opening becomes a returned
 * message.
 */
#include "link/SerialTransport.h"

#include "system/Exceptions.h"
#include "serial/TComm.h"

SerialTransport::SerialTransport(QObject *parent) : Transport(parent), comm_(new TComm(this)) {
    comm_->setObjectName(QStringLiteral("CommPort"));
    connect(comm_, &TComm::OnReceiveData, this,
            [this](QObject *, const char *bytes, quint16 length) {
                // The QByteArray copies the bytes, so a receiver may keep them after this callback
                // returns.
                emit received(QByteArray(bytes, length));
            });
    connect(comm_, &TComm::OnLinkLost, this, [this](QObject *) { emit lineLost(); });
}

SerialTransport::~SerialTransport() {
    // comm_ is a child, deleted only later by the QObject base; cutting the connections first
    // keeps the lambdas from running on a partly destroyed transport.
    comm_->disconnect(this);
}

std::optional<QString> SerialTransport::open(const QString &name, quint32 baud) {
    comm_->SetCommName(name);
    comm_->SetBaudRate(baud);
    try {
        comm_->StartComm();
    } catch (const ECommsError &e) {
        return e.message();
    }
    return std::nullopt;
}

bool SerialTransport::send(const QByteArray &frame) {
    return comm_->WriteCommData(frame.constData(), quint16(frame.size()));
}

void SerialTransport::setSpeed(quint32 baud) {
    comm_->SetBaudRate(baud);
}

std::optional<QString> SerialTransport::restart() {
    // A closed line gives no error, just like a successful reopening; isOpen tells the two apart.
    if (!comm_->IsOpen())
        return std::nullopt;
    comm_->StopComm();
    try {
        comm_->StartComm();
    } catch (const ECommsError &e) {
        return e.message();
    }
    return std::nullopt;
}

void SerialTransport::close() {
    comm_->StopComm();
}

bool SerialTransport::isOpen() const {
    return comm_->IsOpen();
}
