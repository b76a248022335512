#pragma once
// Write Flash as quorvel runs it: told to the service record, and with what it
// changed for the port's line.
#include "cli/ConsoleLink.h"
#include "cli/Task.h"
#include "record/RecordEntries.h"

class ServiceRecorder;

struct WriteOutcome {
    ConsoleLink::Outcome link;
    // The fields the write changes, as the record has them; empty when the
    // write never started.
    QList<RecordedChange> changes;
    // The outcome's kind as the record names it: "verified", "rejected", ...
    QString kind;
};

// Writes values to the controller of link (with the link's switches of
// writing), every step told to recorder.
Task<WriteOutcome> WriteRecorded(ConsoleLink &link, const Settings &values,
                                 ServiceRecorder &recorder);

// What a write that ended well did: "12 fields changed, verified"; a write to
// blocks it had not read says only that it wrote.
QString WrittenText(const QList<RecordedChange> &changes, bool verified);

// The controller's rejection during Write Flash, with the field and what was
// written before it.
QString RejectionText(const ConsoleLink::Outcome &outcome);
