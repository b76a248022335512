#pragma once
// What the operating system knows of a serial port beyond its name: for a USB
// adapter the product name its maker gave it, and the maker.
#include <QString>

// "FT232R USB UART (FTDI)" for a port of the system's list (a device path on
// Linux, "COM3" on Windows); empty when the system knows nothing more of it, as
// of a built-in port or a pseudo-terminal.
QString SerialPortDescription(const QString &port);
