#pragma once
// The line to the controller over a serial port: the component TComm with the
// controller's line settings.
#include "link/Transport.h"

class TComm;

class SerialTransport final : public Transport {
    Q_OBJECT
public:
    explicit SerialTransport(QObject *parent = nullptr);
    ~SerialTransport() override;

    std::optional<QString> open(const QString &name, quint32 baud) override;
    bool send(const QByteArray &frame) override;
    void setSpeed(quint32 baud) override;
    std::optional<QString> restart() override;
    void close() override;
    bool isOpen() const override;

    // The serial component itself (the window's CommPort).
    TComm *comm() const { return comm_; }

private:
    TComm *comm_;
};
