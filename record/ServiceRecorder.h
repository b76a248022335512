#pragma once
// The service record's writer: it gives the link the hooks that append a
// write's start, its stored blocks and its end to the record, with what the
// program knows of the write (itself, the port, the profile, the note), and
// appends notes and the telling of interrupted writes afterwards.
#include "link/WriteRecorder.h"
#include "record/RecordEntries.h"

#include <QString>

// The folder the record is kept in unless another is given: the user's data
// folder of the tool, where "Backups" is too.
QString DefaultRecordFolder();
// Keeps the record of every program in folder unless another is given, for
// tests; an empty folder restores the user's data folder.
void SetRecordFolderSource(const QString &folder);

// "The service record could not be written in <folder>: <why>."
QString RecordFailedText(const QString &folder, const QString &why);

class ServiceRecorder {
public:
    explicit ServiceRecorder(QString program, QString version);

    // Where the record is kept.
    QString folder = DefaultRecordFolder();
    // Told of the next write: the port, the profile the pages came from, the note.
    RecordContext context;

    // The hooks for ControllerLink::setWriteRecorder; the recorder outlives the link.
    WriteRecorder hooks();

    // The id of the last write recorded; empty before the first.
    const QString &lastId() const { return lastId_; }
    // Why a line of the last write after its start (a stored block, its end)
    // could not be written, as RecordFailedText says it; empty when all were.
    const QString &lastError() const { return lastError_; }

    // Adds a note to the write id, or tells that the interrupted write id was
    // shown; the failure's message, or nothing.
    QString addNote(const QString &id, const QString &note);
    QString markSeen(const QString &id);

private:
    QString append(const QList<QByteArray> &lines);

    QString lastId_;
    QString lastError_;
};
