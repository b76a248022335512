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

// Where a read of the record ended, so that the next read takes only what was
// appended since: the offset just past its last line, the lines before it, and
// what tells the file is still the one read (the last bytes before the offset,
// and which file it is on its disk). The record is only ever appended to; one
// put back from a copy or saved by an editor is another file, and one cut
// shorter or changed just before the mark is no longer the one read: each is
// read whole again. A change made in place further back, keeping the length,
// is not seen until the program starts again.
struct RecordMark {
    qint64 offset = 0;
    int lines = 0;
    QByteArray before;
    QByteArray file;
};

struct RecordLines {
    // The bytes read, which the lines stand in: the record's, or those
    // appended after the mark read from.
    QByteArray content;
    QList<RecordLine> lines;
    // A line that is no JSON object is skipped and named here: "line 12 of
    // /home/ana/.../ServiceRecord.jsonl is damaged and was skipped (...)".
    QStringList warnings;
    // Why the file could not be read; empty when it was, or when there is none.
    QString error;
    // The lines are those appended after the mark read from; false when they
    // are the whole record's.
    bool appended = false;
    // Where this read ended, to read from next; at the start when the record
    // ends in a line cut off (the next read takes it whole, or all again).
    RecordMark end;
};

// Reads the record at path as it stands (under the lock, so that a line being
// appended is not taken half). A record that does not exist yet has no lines.
// Given where an earlier read ended, reads only what was appended since, its
// lines numbered on from there; the whole record again when the file is no
// longer the one read then (shorter, or other bytes before the mark).
RecordLines ReadRecordLines(const QString &path, const RecordMark &from = {});
