#include "cli/RecordedWrite.h"

#include "record/ServiceRecorder.h"
#include "settings/FieldCatalogue.h"

#include <algorithm>

Task<WriteOutcome> WriteRecorded(ConsoleLink &link, const Settings &values,
                                 ServiceRecorder &recorder) {
    WriteOutcome outcome;
    WriteRecorder hooks = recorder.hooks();
    hooks.started = [started = hooks.started, &outcome](const WriteFacts &facts) {
        outcome.changes = WriteChanges(facts);
        return started(facts);
    };
    hooks.ended = [ended = hooks.ended, &outcome](const WriteFacts &facts,
                                                  const std::optional<LinkOutcome> &end) {
        outcome.kind = OutcomeJson(facts, end).value(QStringLiteral("kind")).toString();
        ended(facts, end);
    };
    link.setWriteRecorder(hooks);
    outcome.link = co_await link.writeAll(values);
    // The recorder's hooks go with this write.
    link.setWriteRecorder({});
    co_return outcome;
}

QString WrittenText(const QList<RecordedChange> &changes, bool verified) {
    const bool known = std::all_of(changes.begin(), changes.end(),
                                   [](const RecordedChange &c) { return c.before.has_value(); });
    QString what = QStringLiteral("written");
    if (known && changes.isEmpty())
        what = QStringLiteral("nothing changed");
    else if (known)
        what = changes.size() == 1 ? QStringLiteral("1 field changed")
                                   : QStringLiteral("%1 fields changed").arg(changes.size());
    return what + (verified ? QStringLiteral(", verified") : QStringLiteral(", not read back"));
}

QString RejectionText(const ConsoleLink::Outcome &outcome) {
    QString progress = outcome.progress;
    progress[0] = progress[0].toUpper();
    return QStringLiteral("%1 (%2: %3) %4.")
        .arg(outcome.message, PageCaption(Info(*outcome.field).page), FieldTitle(*outcome.field),
             progress);
}
