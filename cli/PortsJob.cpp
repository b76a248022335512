// quorvel ports: the serial ports, one a line, with what the system knows of
// each, in the window's order.
#include "cli/FieldTable.h"
#include "cli/Jobs.h"
#include "cli/Report.h"
#include "serial/SerialPortList.h"
#include "system/EscapedText.h"
#include "system/Exceptions.h"

#include <QJsonArray>

ExitStatus RunPorts(const JobOptions &, Report &report) {
    QList<SerialPortEntry> ports;
    try {
        ports = ListSerialPorts();
    } catch (const EError &e) {
        return report.fail(ExitStatus::NoLink, e.message());
    }
    QList<QStringList> rows;
    QJsonArray list;
    for (const SerialPortEntry &entry : std::as_const(ports)) {
        const QString &port = entry.port;
        const QString &description = entry.description;
        // An adapter names itself: its words reach the terminal escaped.
        rows << (description.isEmpty() ? QStringList{port}
                                       : QStringList{port, EscapedText(description)});
        list.append(QJsonObject{{QStringLiteral("port"), port},
                                {QStringLiteral("description"),
                                 description.isEmpty() ? QJsonValue() : QJsonValue(description)}});
    }
    report.data().insert(QStringLiteral("ports"), list);
    report.print(AlignedColumns(rows));
    return ExitStatus::Done;
}
