#pragma once
// What the link needs of a line to the controller: open it, send a frame,
// close and open it again after each reply, close it; received bytes and the
// loss of the line come as signals. The serial port is one (SerialTransport),
// a scripted controller in memory another (for tests).
#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the line named name at baud; the error when it cannot be opened.
    virtual std::optional<QString> open(const QString &name, quint32 baud) = 0;
    // Queues a frame after earlier ones; false when nothing was queued.
    virtual bool send(const QByteArray &frame) = 0;
    // The line speed, at once on an open line and at every later opening.
    virtual void setSpeed(quint32 baud) = 0;
    // Closes and opens again, dropping what is pending either way; the error
    // when it cannot be opened again. A closed line stays closed.
    virtual std::optional<QString> restart() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

signals:
    // One delivery of received bytes.
    void received(const QByteArray &bytes);
    // The open line is gone: the other end hung up, the adapter was pulled.
    void lineLost();
};
