#pragma once
// The service record as a list of writes: each start joined with its stored
// blocks, its end, its notes and whether it was told as interrupted. The window's
// History and quorvel history show the same list with the same words.
#include "settings/Settings.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct HistoryChange {
    QString page;
    QString key;
    QString field; // its title, with the unit in brackets
    QString unit;
    std::optional<QString> before; // nothing: the controller was not read
    QString written;
};

struct WriteEntry {
    QString id;
    QDateTime time;      // the start
    QDateTime endTime;   // invalid while no end is recorded
    QJsonObject start;   // the start line as recorded
    QJsonObject outcome; // the end's outcome; empty while no end is recorded
    ControllerIdentity identity;
    QString operation; // "Write Flash"
    QStringList blocks;
    QString port;
    QString profile;
    QString backup;
    // The note given with the write, then those added after it.
    QStringList notes;
    QList<HistoryChange> changes;
    // The blocks the controller acknowledged, from the stored lines.
    QStringList stored;
    bool ended = false;
    // An interrupted write was told.
    bool seen = false;
    int line = 0; // of the start

    // No end, and the program that started it is gone.
    bool interrupted = false;
};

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
// computer, and within the last ten minutes).
History ReadHistory(const QString &folder);

// The interrupted writes not told yet, oldest first; of the controller
// identity only, when one is given.
QList<WriteEntry> UntoldInterrupted(const History &history,
                                    const std::optional<ControllerIdentity> &identity = {});

// "The Write Flash of 12 May 14:02 to TMSL QRVL on /dev/ttyUSB0 did not finish:
// Basic was written, Pedal Assist and Throttle Handle were not. What it held
// before is in the backup /…/TMSL-QRVL-20260512-140211.el."
QString InterruptedText(const WriteEntry &entry);

// The words of a list of writes.
QString EntryTimeText(const WriteEntry &entry);  // "2026-05-12 14:02:11"
QString ControllerText(const WriteEntry &entry); // "TMSL QRVL"
// "Current Limit [A] 18 → 20; Start Current [%] 10 → 12", "no field changes".
QString ChangesText(const WriteEntry &entry);
// "written and verified", "did not finish: Basic was written, ...", "running".
QString OutcomeSummary(const WriteEntry &entry);
// The outcome's whole message.
QString OutcomeDetail(const WriteEntry &entry);
// "Current Limit [A]: 18 → 20", with "(not read)" for a value not known before.
QString ChangeText(const HistoryChange &change);

// Whether the entry's controller texts hold controller, and any of its texts
// holds text (both without regard to case; an empty filter takes every entry).
bool EntryMatches(const WriteEntry &entry, const QString &controller, const QString &text);

// The entry as quorvel history --json gives it (see its help).
QJsonObject EntryJson(const WriteEntry &entry);
// The entry's lines as quorvel history prints them.
QStringList EntryLines(const WriteEntry &entry);
