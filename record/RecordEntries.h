#pragma once
// The lines of the service record, as the recorder appends them. Every write
// gets a "start" line before its first frame goes out and an "end" line with
// its outcome; a "stored" line follows each block the controller acknowledged.
// A note added later and the telling of an interrupted write are lines of
// their own, naming the write by its id. A write that ended before its first
// frame gets its start and its end at once.
//
// start: {"type": "start", "id", "time", "program", "version", "host", "pid",
//         "boot", "operation": "Write Flash", "blocks": ["Basic", ...], "port",
//         "controller": {"manufacturer", "model", "hardwareVersion",
//                        "firmwareVersion", "nominalVoltage", "maxCurrent",
//                        "voltageClass"},
//         "profile", "backup", "note",
//         "changes": [{"page", "key", "field", "unit", "before", "written"}]}
// stored: {"type": "stored", "id", "time", "block": "Basic"}
// end:   {"type": "end", "id", "time", "outcome": {"kind", "summary", "message",
//         "blocks": {"Basic": true|false|null, ...}, "field", "fields", "step"}}
// note:  {"type": "note", "id", "time", "note"}
// seen:  {"type": "seen", "id", "time"}
#include "link/WriteRecorder.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// What the program knows of a write that the link does not.
struct RecordContext {
    QString program; // "quorvel", "Tamsel - Quorvel Configuration Tool"
    QString version;
    QString port;
    QString profile; // the profile file the pages came from; empty for none
    QString note;    // the technician's note; empty for none
};

// One field a write changes: what the controller held (nothing when the
// connection had not read it) and what was written, as the window shows them.
struct RecordedChange {
    FieldId field;
    std::optional<QString> before;
    QString written;
};

// The fields of the blocks written whose values change, in page order; every
// field of a block the connection had not read, with nothing before.
QList<RecordedChange> WriteChanges(const WriteFacts &facts);

// The blocks a write sends, in chain order: "Basic", ...
QStringList WriteBlocks(int op, std::uint8_t target);
// "Write Flash", "Basic write".
QString WriteName(int op, std::uint8_t target);

// The unit of a field, from the brackets of its title: "A", "x10ms"; empty
// for a field that has none.
QString FieldUnit(FieldId field);

// The boot of this computer the program runs in, as a start records it: on
// Linux the kernel's boot id, on Windows the time it booted (seconds since
// 1970); empty where it is not known. A start's pid means nothing after a
// reboot, when pids are given out anew.
QString ThisBoot();
// Whether a boot recorded by ThisBoot is this one.
bool IsThisBoot(const QString &boot);

// A new id for a write.
QString NewWriteId();
// The time as the record keeps it: ISO 8601 with the offset from UTC.
QString RecordTime(const QDateTime &when);

QByteArray StartLine(const QString &id, const QDateTime &when, const RecordContext &context,
                     const WriteFacts &facts);
QByteArray StoredLine(const QString &id, const QDateTime &when, std::uint8_t block);
// The end of a write; without an outcome, it was stopped by closing the port.
QByteArray EndLine(const QString &id, const QDateTime &when, const WriteFacts &facts,
                   const std::optional<LinkOutcome> &outcome);
QByteArray NoteLine(const QString &id, const QDateTime &when, const QString &note);
QByteArray SeenLine(const QString &id, const QDateTime &when);

// The outcome object of an end line.
QJsonObject OutcomeJson(const WriteFacts &facts, const std::optional<LinkOutcome> &outcome);
