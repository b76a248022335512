#pragma once
// What a command tells: plain lines on standard output, or one JSON object
// there with --json; warnings and the error on standard error (in the JSON
// object with --json); progress on standard error only when it is a terminal,
// as one line drawn over again ("\r") that what is said next on the terminal
// replaces, the outcome last.
#include "cli/ExitStatus.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <exception>

class Report {
public:
    Report(QString command, bool json);
    // The report of one port among several: its plain lines are not printed
    // (the batch prints a line for the port), warnings and progress name the
    // port, and its failure is kept for that line rather than printed.
    static Report ForPort(const QString &command, bool json, const QString &port);

    const QString &command() const { return command_; }
    bool json() const { return json_; }
    // The command's own keys of the JSON object.
    QJsonObject &data() { return data_; }

    // Lines of plain output; nothing with --json.
    void print(const QStringList &lines);
    void print(const QString &line) { print(QStringList{line}); }
    void warn(const QString &text);
    // The progress line shows text in place of what it showed. The ports of a
    // batch share that one line, each text naming its port: the batch prints
    // each port's outcome on a line of its own anyway, and whole lines from
    // dozens of ports would only scroll past.
    void progress(const QString &text);
    // Records the error that ends the command, and its status.
    ExitStatus fail(ExitStatus status, const QString &text);

    // Always on standard error, even with --json: a summary at the end.
    void notice(const QString &text);

    // Prints the JSON object with --json and gives the exit code.
    int finish(ExitStatus status);

    // --- one port among several ---
    // The controller that answered ("TMSL QRVL"), and the outcome in a few
    // words ("12 fields changed, verified"), for the port's line.
    QString controller;
    QString outcome;
    // The failure's message without the port in front; empty when none.
    QString error() const;
    // The port's entry of the JSON object: the command's keys, the status, the
    // failure, the warnings and the outcome.
    QJsonObject entry(ExitStatus status) const;

private:
    QString command_;
    bool json_;
    // The port of a report among several; empty for the command's own.
    QString port_;
    QJsonObject data_;
    QStringList warnings_;
    QString error_;
};

// Ends the progress line on the terminal, if one is shown, keeping its text;
// for output written other than through a Report.
void EndProgressLine();
// Takes the progress line off the terminal, for a message that stands in its place.
void EraseProgressLine();

// Ends the progress line, then flushes and closes standard output; 0 when all
// that was written to it got there, otherwise the error (errno) of the first
// write that failed.
int CloseStandardOutput();

// The program's name in messages: "quorvel: ...".
QString ProgramName();

// The message with the port or file it is about in front ("bike.el: ..."),
// unless it names it already.
QString About(const QString &subject, const QString &message);

// The status and the message of a failure that no command caught: a link that
// failed (ECommsError) ends with NoLink, any other failure with Usage (a file
// or an argument that could not be used).
ExitStatus UncaughtFailure(const std::exception_ptr &failure, QString &message);
