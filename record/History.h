#pragma once
// The service record as a list of writes: each start joined with its stored
// blocks, its end, its notes and whether it was told as interrupted. The window's
// History and quorvel history show the same list with the same words.
//
// A record of years holds hundreds of thousands of lines: reading it takes what
// a list needs (the write's id, its times, its controller's name, its notes and
// blocks) and keeps the lines as recorded; the rest of a write is read from its
// lines when it is shown (WriteDetails).
#include "settings/Settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct HistoryChange {
    QString page;
    QString key;
    QString field; // its title, with the unit in brackets
    QString unit;
    std::optional<QString> before; // nothing: the controller was not read
    QString written;
};

// All a write's start and end say, read from its lines.
struct WriteDetails {
    QJsonObject start;   // the start line as recorded
    QJsonObject outcome; // the end's outcome; empty while no end is recorded
    ControllerIdentity identity;
    QString operation; // "Write Flash"
    QStringList blocks;
    QString port;
    QString profile;
    QString backup;
    QList<HistoryChange> changes;
};

struct WriteEntry {
    QString id;
    // The start and the end as recorded: ISO 8601 with the offset from UTC
    // (EntryTime); the end empty while none is recorded.
    QString time;
    QString endTime;
    // "TMSL QRVL", escaped for showing (see EscapedText).
    QString controller;
    // The note given with the write, then those added after it.
    QStringList notes;
    // The blocks the controller acknowledged, from the stored lines.
    QStringList stored;
    bool ended = false;
    // An interrupted write was told.
    bool seen = false;
    // No end, and the program that started it is gone.
    bool interrupted = false;
    int line = 0; // of the start

    // The record's bytes (shared by every entry), and where the start line and
    // the end's outcome stand in them (the outcome empty while no end is recorded).
    QByteArray record;
    qsizetype startFrom = 0, startSize = 0;
    qsizetype outcomeFrom = 0, outcomeSize = 0;
    // The details once read (Details).
    mutable std::shared_ptr<const WriteDetails> details;
};

// The details of a write, read from its lines the first time they are asked for.
const WriteDetails &Details(const WriteEntry &entry);

struct History {
    QString path;
    // Oldest first, in the order they started.
    QList<WriteEntry> entries;
    // A line that is no JSON object, or no line of the record.
    QStringList warnings;
    // Why the record could not be read; empty when it was, or when there is none.
    QString error;
};

// Reads the record in folder. A write whose start has no end counts as
// interrupted unless the program that started it still runs (on this
// computer, in the same boot, and within the last ten minutes).
History ReadHistory(const QString &folder);

// Follows the record for the writes that may be told as interrupted, reading
// at each look only what was appended since the last: a record of years is
// read whole once, not at every Connect, and only the writes that have not
// ended are kept. The writes it gives are those UntoldInterrupted gives from
// the whole record.
class UnfinishedWrites {
public:
    UnfinishedWrites();
    ~UnfinishedWrites();
    UnfinishedWrites(const UnfinishedWrites &) = delete;
    UnfinishedWrites &operator=(const UnfinishedWrites &) = delete;

    // Takes in what the record in folder gained since the last look: all of it
    // at the first look, for another folder, or when the file is no longer the
    // one read.
    void update(const QString &folder);
    // The interrupted writes not told yet, oldest first; of the controller
    // identity only, when one is given. None while the record cannot be read.
    QList<WriteEntry>
    untoldInterrupted(const std::optional<ControllerIdentity> &identity = {}) const;
    // Why the record could not be read at the last look; empty when it was.
    QString error() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The same controller: its six texts and its class.
bool SameController(const ControllerIdentity &a, const ControllerIdentity &b);

// The interrupted writes not told yet, oldest first; of the controller
// identity only, when one is given.
QList<WriteEntry> UntoldInterrupted(const History &history,
                                    const std::optional<ControllerIdentity> &identity = {});

// "The Write Flash of 12 May 14:02 to TMSL QRVL on /dev/ttyUSB0 did not finish:
// Basic was written, Pedal Assist and Throttle Handle were not. What it held
// before is in the backup /…/TMSL-QRVL-20260512-140211.el."
QString InterruptedText(const WriteEntry &entry);

// The start of the write; invalid when its time is damaged.
QDateTime EntryTime(const WriteEntry &entry);

// The words of a list of writes.
// "2026-05-12 14:02:11": the start as the clock of the computer that wrote showed it.
QString EntryTimeText(const WriteEntry &entry);
// "Current Limit [A] 18 → 20; Start Current [%] 10 → 12", "no field changes".
QString ChangesText(const WriteEntry &entry);
// "written and verified", "did not finish: Basic was written, ...", "running".
QString OutcomeSummary(const WriteEntry &entry);
// The outcome's whole message.
QString OutcomeDetail(const WriteEntry &entry);
// The outcome's kind: "verified", "rejected", ..., "interrupted", "running".
QString OutcomeKind(const WriteEntry &entry);
// "Current Limit [A]: 18 → 20", with "(not read)" for a value not known before.
QString ChangeText(const HistoryChange &change);

// Whether any of the texts of the entry's controller holds controller (its
// name, versions, voltage, current), without regard to case; an empty one
// takes every entry.
bool EntryMatches(const WriteEntry &entry, const QString &controller);
// Whether the entry's lines as recorded, or its notes, hold text (letters
// without regard to case): a port, a field, a value, a profile, a word of a
// note. An empty text takes every entry.
bool EntryHolds(const WriteEntry &entry, const QString &text);

// The entry as quorvel history --json gives it (see its help).
QJsonObject EntryJson(const WriteEntry &entry);
// The entry's lines as quorvel history prints them.
QStringList EntryLines(const WriteEntry &entry);
