#pragma once
// The line to the port the user names: the demo controller for its entry of the
// port list (or "demo"), the serial port for any other. The line chosen at
// opening carries everything until the next opening.
#include "link/Transport.h"

class DemoTransport;
class SerialTransport;

class PortTransport final : public Transport {
    Q_OBJECT
public:
    explicit PortTransport(QObject *parent = nullptr);

    std::optional<QString> open(const QString &name, quint32 baud) override;
    bool send(const QByteArray &frame) override;
    void setSpeed(quint32 baud) override;
    std::optional<QString> restart() override;
    void close() override;
    bool isOpen() const override;

    SerialTransport &serial() const { return *serial_; }
    DemoTransport &demo() const { return *demo_; }

private:
    SerialTransport *serial_;
    DemoTransport *demo_;
    Transport *chosen_;
};
