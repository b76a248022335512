#include "serial/SerialPortWatch.h"

#include "serial/SerialPortList.h"
#include "system/Exceptions.h"

namespace {
std::optional<QStringList> Presence() {
    try {
        return SerialPortPresence();
    } catch (const EError &) {
        return std::nullopt;
    }
}
} // namespace

SerialPortWatch::SerialPortWatch(QObject *parent) : QObject(parent) {
    // About a second from plugging an adapter in to seeing it listed.
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &SerialPortWatch::look);
}

void SerialPortWatch::takeCurrent() {
    current_ = Presence();
    taken_ = true;
}

void SerialPortWatch::start() {
    if (!timer_.isActive())
        timer_.start();
}

void SerialPortWatch::stop() {
    timer_.stop();
}

void SerialPortWatch::lookNow() {
    if (timer_.isActive())
        look();
}

void SerialPortWatch::look() {
    if (!taken_)
        return;
    const std::optional<QStringList> now = Presence();
    // A look that fails tells nothing; the list stays as it is.
    if (!now || now == current_)
        return;
    current_ = now;
    emit portsChanged();
}
