#pragma once
// The device a port name stands for.
#include <QString>

// On Linux a path is used as it is and a bare name lives in /dev, as the
// serial port resolves it ("ttyUSB0" is /dev/ttyUSB0). On Windows the name is
// the port's own ("COM3").
QString DevicePath(const QString &name);
