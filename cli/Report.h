#pragma once
// What a command tells: plain lines on standard output, or one JSON object
// there with --json; warnings and the error on standard error (in the JSON
// object with --json); progress on standard error only when it is a terminal.
#include "cli/ExitStatus.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <exception>

class Report {
public:
    Report(QString command, bool json);

    bool json() const { return json_; }
    // The command's own keys of the JSON object.
    QJsonObject &data() { return data_; }

    // Lines of plain output; nothing with --json.
    void print(const QStringList &lines);
    void print(const QString &line) { print(QStringList{line}); }
    void warn(const QString &text);
    void progress(const QString &text);
    // Records the error that ends the command, and its status.
    ExitStatus fail(ExitStatus status, const QString &text);

    // Prints the JSON object with --json and gives the exit code.
    int finish(ExitStatus status);

private:
    QString command_;
    bool json_;
    QJsonObject data_;
    QStringList warnings_;
    QString error_;
};

// Flushes and closes standard output; 0 when all that was written to it got
// there, otherwise the error (errno) of the first write that failed.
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
