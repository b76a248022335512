// quorvel ports: the serial ports, one a line, with what the system knows of each.
#include "cli/FieldTable.h"
#include "cli/Jobs.h"
#include "cli/Report.h"
#include "serial/CommonFunctions.h"
#include "serial/SerialPortDescription.h"
#include "system/Exceptions.h"

#include <QJsonArray>

ExitStatus RunPorts(const JobOptions &, Report &report) {
    QStringList ports;
    try {
        ports = GetSerialPorts();
    } catch (const EError &e) {
        // Failing to list the ports ends the command as NoLink; finding none does not, and gives
        // an empty array and Done.
        return report.fail(ExitStatus::NoLink, e.message());
    }
    QList<QStringList> rows;
    QJsonArray list;
    for (const QString &port : std::as_const(ports)) {
        const QString description = SerialPortDescription(port);
        // A port without a description gets a row of one cell, which AlignedColumns accepts and
        // leaves without trailing blanks.
        rows << (description.isEmpty() ? QStringList{port} : QStringList{port, description});
        // Unknown is written as null, so a script need not test for an empty text.
        list.append(QJsonObject{{QStringLiteral("port"), port},
                                {QStringLiteral("description"),
                                 description.isEmpty() ? QJsonValue() : QJsonValue(description)}});
    }
    report.data().insert(QStringLiteral("ports"), list);
    report.print(AlignedColumns(rows));
    return ExitStatus::Done;
}
