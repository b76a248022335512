#pragma once
// The serial ports the operating system lists, in its own order, neither
// sorted nor filtered.
#include "serial/SerialPortList.h"

#include <QStringList>
#include <functional>

// Windows: the data of the values of HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, in
// enumeration order; raises ERegistryError for a value that holds no text.
// Elsewhere: the device paths of the system's serial ports (e.g. /dev/ttyUSB0).
QStringList SystemSerialPorts();

// The system's ports in its order, each with the name of its adapter and
// whether it is a USB adapter.
QList<SerialPortEntry> SystemSerialPortEntries();

// What changes when a port comes or goes, without opening any device: on Linux
// the kernel's terminal devices, on Windows the registry's list.
QStringList SystemSerialPortPresence();

// Stands in for the system's list, for tests (a list, or a failure); an empty
// function restores the system's.
void SetSystemSerialPortSource(std::function<QList<SerialPortEntry>()> source);
