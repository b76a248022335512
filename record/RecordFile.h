#pragma once
// The service record's file: JSON Lines, one object a line, only ever
// appended to, never rewritten. The window and quorvel may append to it at the
// same moment; an advisory lock on the file keeps their lines whole.
#include "record/JsonLine.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// "ServiceRecord.jsonl" in folder.
QString RecordFilePath(const QString &folder);

// Appends lines (JSON objects, each without its newline) to the record in
// folder, made when missing, in one write under the file's lock, and puts them
// on the disk before returning. A line cut off earlier (a program ended while
// writing it) is ended first, so that the new lines stand on their own. Gives
// why they could not be written ("the folder cannot be made", the system's
// words), or nothing.
QString AppendRecordLines(const QString &folder, const QList<QByteArray> &lines);

// One line of the record that holds a JSON object, with the values of the
// members a line of the record may have, as written (a string with its
// quotes; see JsonText), empty where it has none.
struct RecordLine {
    int number = 0;      // counted from 1
    QByteArrayView text; // in RecordLines::content
    QByteArrayView type, id, time, controller, note, block, outcome;
    // The object, built.
    QJsonObject object() const;
};

struct RecordLines {
    // The record's bytes, which the lines stand in.
    QByteArray content;
    QList<RecordLine> lines;
    // A line that is no JSON object is skipped and named here: "line 12 of
    // /home/ana/.../ServiceRecord.jsonl is damaged and was skipped (...)".
    QStringList warnings;
    // Why the file could not be read; empty when it was, or when there is none.
    QString error;
};

// Reads the record at path as it stands (under the lock, so that a line being
// appended is not taken half). A record that does not exist yet has no lines.
RecordLines ReadRecordLines(const QString &path);
