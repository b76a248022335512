// quorvel history: the writes of the service record, newest first, as the
// window's History lists them.
#include "cli/Jobs.h"
#include "cli/Report.h"
#include "record/History.h"
#include "record/ServiceRecorder.h"

#include <QDir>
#include <QJsonArray>

ExitStatus RunHistory(const JobOptions &options, Report &report) {
    const QString folder = options.recordDir.isEmpty() ? DefaultRecordFolder() : options.recordDir;
    const History history = ReadHistory(folder);
    report.data().insert(QStringLiteral("record"), QDir::toNativeSeparators(history.path));
    report.data().insert(QStringLiteral("entries"), QJsonArray());
    for (const QString &warning : history.warnings)
        report.warn(warning);
    if (!history.error.isEmpty())
        return report.fail(
            ExitStatus::Usage,
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(history.path), history.error));
    QJsonArray entries;
    QStringList lines;
    for (auto at = history.entries.crbegin(); at != history.entries.crend(); ++at) {
        const WriteEntry &entry = *at;
        if (!EntryMatches(entry, options.controller) ||
            (options.since.isValid() && EntryTime(entry) < options.since))
            continue;
        entries.append(EntryJson(entry));
        if (!lines.isEmpty())
            lines << QString();
        lines << EntryLines(entry);
    }
    report.data().insert(QStringLiteral("entries"), entries);
    if (entries.isEmpty())
        lines << QStringLiteral("No write is recorded in %1%2.")
                     .arg(QDir::toNativeSeparators(history.path),
                          options.controller.isEmpty() && !options.since.isValid()
                              ? QString()
                              : QStringLiteral(" that the filters take"));
    report.print(lines);
    return ExitStatus::Done;
}
