#pragma once
// Module CommonFunctions: the serial port list and received text. Profiles are
// in profiles/Profiles.h.
#include <QString>
#include <QStringList>

class TRxBuffer;

// The bytes of buf from start on, each as the character of the same code
// (ISO 8859-1); count 0 means up to the end of the buffer.
QString BytesToText(const TRxBuffer &buf, int start, int count);

// The ports named on the command line, then the system's serial ports in the
// order the system gives them; neither sorted nor filtered.
QStringList GetSerialPorts();
// The ports given with --port, in their order; they head every port list.
void SetCommandLinePorts(const QStringList &ports);
