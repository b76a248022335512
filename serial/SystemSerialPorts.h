#pragma once
// The serial ports the operating system lists, in its own order, neither
// sorted nor filtered.
#include <QStringList>
#include <functional>

// Windows: the data of the values of HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, in
// enumeration order; raises ERegistryError for a value that holds no text.
// Elsewhere: the device paths of the system's serial ports (e.g. /dev/ttyUSB0).
QStringList SystemSerialPorts();

// Stands in for the system's list, for tests (a list, or a failure); an empty
// function restores the system's.
void SetSystemSerialPortSource(std::function<QStringList()> source);
