#pragma once
// The commands of quorvel, each in a file of its own, and what the command
// line gives them.
#include "cli/ExitStatus.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class Report;

struct JobOptions {
    // The ports named with --port, in their order, and --ports-all.
    QStringList ports;
    bool allPorts = false;
    int connectTimeoutMs = 10000;
    QStringList files;    // the profiles named on the command line
    QString output;       // read -o
    bool explain = false; // read: each field with its unit and what it does
    bool backup = true;
    bool verify = true;
    bool dryRun = false;
    QString backupDir;
    // The service record: its folder, the note of a write, and the entries
    // history shows.
    QString recordDir;
    QString note;
    QString controller;
    QDateTime since; // invalid: from the first

    // A port is named, or every USB adapter.
    bool onPorts() const { return allPorts || !ports.isEmpty(); }
    // Several ports at once: a line for each and a table at the end.
    bool batch() const { return allPorts || ports.size() > 1; }
};

ExitStatus RunPorts(const JobOptions &options, Report &report);
ExitStatus RunInfo(const JobOptions &options, Report &report);
ExitStatus RunRead(const JobOptions &options, Report &report);
ExitStatus RunWrite(const JobOptions &options, Report &report);
ExitStatus RunDiff(const JobOptions &options, Report &report);
ExitStatus RunHistory(const JobOptions &options, Report &report);
ExitStatus RunStation(const JobOptions &options, Report &report);
