#include "link/PortTransport.h"

#include "demo/DemoPort.h"
#include "demo/DemoTransport.h"
#include "link/SerialTransport.h"

PortTransport::PortTransport(QObject *parent)
    : Transport(parent), serial_(new SerialTransport(this)), demo_(new DemoTransport(this)),
      chosen_(serial_) {
    for (Transport *line : {static_cast<Transport *>(serial_), static_cast<Transport *>(demo_)}) {
        connect(line, &Transport::received, this, [this, line](const QByteArray &bytes) {
            if (line == chosen_)
                emit received(bytes);
        });
        connect(line, &Transport::lineLost, this, [this, line] {
            if (line == chosen_)
                emit lineLost();
        });
    }
}

std::optional<QString> PortTransport::open(const QString &name, quint32 baud) {
    Transport *line = IsDemoPort(name) ? static_cast<Transport *>(demo_) : serial_;
    if (line != chosen_)
        chosen_->close();
    chosen_ = line;
    return chosen_->open(name, baud);
}

bool PortTransport::send(const QByteArray &frame) {
    return chosen_->send(frame);
}

void PortTransport::setSpeed(quint32 baud) {
    chosen_->setSpeed(baud);
}

std::optional<QString> PortTransport::restart() {
    return chosen_->restart();
}

void PortTransport::close() {
    chosen_->close();
}

bool PortTransport::isOpen() const {
    return chosen_->isOpen();
}
