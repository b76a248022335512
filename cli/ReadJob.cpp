// quorvel read: Read Flash, shown as a table of fields or saved as a profile;
// of several ports, each saved in a folder.
#include "cli/ControllerSteps.h"
#include "cli/FieldTable.h"
#include "cli/Jobs.h"
#include "cli/ProfileFiles.h"
#include "cli/Report.h"
#include "profiles/FileCheck.h"
#include "system/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace {
// The names the ports of a batch took in the folder; the ports' threads ask at once.
struct TakenNames {
    QMutex lock;
    QSet<QString> names;
};

// Where the profile of port goes in folder: the port's own name
// ("ttyUSB3.el", "COM3.el"), with "-2", "-3", ... where another port of the
// same name took it.
QString profileInFolder(const QString &folder, const QString &port, TakenNames &taken) {
    QString name = QFileInfo(port).fileName();
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u'.')
            c = u'_';
    if (name.isEmpty())
        name = QStringLiteral("port");
    QString file = name + QStringLiteral(".el");
    const QMutexLocker locked(&taken.lock);
    for (int n = 2; taken.names.contains(file); ++n)
        file = QStringLiteral("%1-%2.el").arg(name).arg(n);
    taken.names.insert(file);
    return QDir(folder).filePath(file);
}

Task<ExitStatus> readOn(PortWork work, const JobOptions &options, TakenNames &taken) {
    Report &report = work.report;
    const QString output = options.batch() && !options.output.isEmpty()
                               ? profileInFolder(options.output, work.port, taken)
                               : options.output;
    report.data().insert(QStringLiteral("profile"), output.isEmpty() ? QJsonValue() : output);
    ExitStatus status = ExitStatus::Done;
    const bool connected = co_await ConnectController(work, options, status);
    if (!connected)
        co_return status;
    const bool read = co_await ReadController(work, ReadKind::ReadFlash, status);
    if (!read)
        co_return status;
    // What the controller holds, the low-battery voltage as it is.
    const Settings &values = work.link.held().values();
    report.data().insert(QStringLiteral("fields"), FieldsJson(values, options.explain));

    if (output.isEmpty()) {
        report.print(options.explain ? ExplainedFieldTable(values) : FieldTable(values));
        report.outcome = QStringLiteral("read");
        co_return ExitStatus::Done;
    }
    try {
        SaveNewProfile(output, values);
    } catch (const EError &e) {
        co_return report.fail(ExitStatus::Usage, About(output, e.message()));
    }
    report.progress(QStringLiteral("Saved %1").arg(output));
    report.outcome = QStringLiteral("saved as %1").arg(QDir::toNativeSeparators(output));
    co_return ExitStatus::Done;
}
} // namespace

ExitStatus RunRead(const JobOptions &options, Report &report) {
    const QString &output = options.output;
    if (options.batch()) {
        // Each port's profile goes into the folder, made when it is missing.
        report.data().insert(QStringLiteral("folder"), output);
        if (output.isEmpty())
            return report.fail(ExitStatus::Usage,
                               QStringLiteral("reading several ports needs -o FOLDER, the folder "
                                              "each port's profile is saved in"));
        if (!QFileInfo(output).isDir() && !QDir().mkpath(output))
            return report.fail(ExitStatus::Usage,
                               QStringLiteral("%1 is no folder, and none can be made there")
                                   .arg(QDir::toNativeSeparators(output)));
    } else {
        report.data().insert(QStringLiteral("profile"), output.isEmpty() ? QJsonValue() : output);
        // A folder or a device where the profile should go is refused before
        // the line is used.
        try {
            if (!output.isEmpty())
                (void)ProfileFileExists(output);
        } catch (const EError &e) {
            return report.fail(ExitStatus::Usage, e.message());
        }
    }
    TakenNames taken;
    return RunOnPorts(options, report,
                      [&options, &taken](PortWork work) { return readOn(work, options, taken); });
}
