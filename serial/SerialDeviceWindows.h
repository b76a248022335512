#pragma once
// A COM port opened through the Win32 API for overlapped reads and writes,
// with the controller's line settings.
#include "serial/SerialWorker.h"

#include <string>
#include <windows.h>

// The file name CreateFileW needs for a port name: COM10 and up exist only in
// the device namespace, so a bare name gets the "\\.\" prefix, which every
// port accepts. A name that already is a path is used as it is.
std::wstring SerialDevicePath(const QString &name);

// Opens the port for exclusive use with the line settings and reception timing
// that SerialWorker expects, and discards whatever waited in either direction.
// On anything but Opened, handle is INVALID_HANDLE_VALUE.
SerialOpenResult OpenSerialDevice(const SerialLineSettings &settings, HANDLE &handle);

// A speed the driver refuses leaves the line as the driver keeps it.
void SetSerialSpeed(HANDLE handle, quint32 baud);
