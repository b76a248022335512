#pragma once
// Module CommonFunctions: profiles, the serial port list and received text.
#include <QString>
#include <QStringList>

class TMainForm;
class TRxBuffer;

// The bytes of buf from start on, each as the character of the same code
// (ISO 8859-1); count 0 means up to the end of the buffer.
QString BytesToText(const TRxBuffer &buf, int start, int count);

// The ports named on the command line, then the system's serial ports in the
// order the system gives them; neither sorted nor filtered.
QStringList GetSerialPorts();
// The ports given with --port, in their order; they head every port list.
void SetCommandLinePorts(const QStringList &ports);

// Writes the 42 profile keys of the form's fields into the file at path and
// replaces the file in one step. Raises EConvertError when the low-battery text
// is no number (the file is not touched) and EIniFileError when the file cannot
// be written (the old file stays as it was, no new file is created).
void SaveProfile(TMainForm &form, const QString &path);
// Reads the 42 profile keys from the file at path into the form's fields; a
// missing file, section or key, or a value that is no number, gives the default.
void LoadProfile(TMainForm &form, const QString &path);
