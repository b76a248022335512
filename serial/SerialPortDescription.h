#pragma once
// What the operating system knows of serial ports beyond their names: for a
// USB adapter the product name its maker gave it, and the maker.
#include "serial/SerialPortList.h"

// Fills in the description ("FT232R USB UART (FTDI)", empty when the system
// knows nothing more of the port, as of a built-in port or a pseudo-terminal)
// and the USB flag of each entry of the system's list (a device path on Linux,
// "COM3" on Windows), looking at the system's devices once for all of them.
void DescribeSerialPorts(QList<SerialPortEntry> &entries);

#ifdef Q_OS_LINUX
// The same, reading the kernel's device tree under sysRoot ("/sys").
void DescribeSerialPorts(QList<SerialPortEntry> &entries, const QString &sysRoot);
#endif
