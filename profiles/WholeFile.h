#pragma once
// A profile file read and saved as a whole, and only when it is one (see
// FileCheck.h): what stands at the path is checked before anything is opened.
#include <QByteArray>
#include <QString>

struct WholeFileRead {
    enum State { Missing, Read, Unreadable, Refused };
    State state = Missing;
    QByteArray content;
    QString refusal; // when Refused
};

WholeFileRead ReadWholeFile(const QString &path);

// Puts content into the file at path in one step: a failure leaves the old file
// as it was and creates no new one. An existing file keeps its permission bits,
// and its owner and group where the system allows; a file with other names
// (hard links) is written in place, so that they all keep showing it. Raises
// ENotProfileFile when something other than a profile file stands at path, and
// EIniFileError "Unable to write to <path>" when the file cannot be written, is
// read-only, or has no write permission for anybody (which stops root as well).
void SaveWholeFile(const QString &path, const QByteArray &content);
