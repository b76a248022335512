/*
 * Asks Qt for the serial ports and returns their system locations, order unchanged.
 */
#include "common/SystemSerialPorts.h"

#include <QSerialPortInfo>

QStringList SystemSerialPorts() {
    QStringList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append(info.systemLocation());
    return ports;
}
