#pragma once
// The serial ports the operating system lists, in its own order, neither
// sorted nor filtered.
#include <QStringList>

// Windows: the data of the values of HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, in
// enumeration order; raises ERegistryError for a value that holds no text.
// Elsewhere: the device paths of the system's serial ports (e.g. /dev/ttyUSB0).
QStringList SystemSerialPorts();
