/*
 * Decides which fields carry a mark and with what hint. Defaulted marks are set first and Changed
 * marks laid over them, so a field that is both ends as Changed with both hints.
 */
#include "common/FieldMarks.h"

QString ChangedHint(const QString &held) {
    return QStringLiteral("The controller holds %1.")
        .arg(held.isEmpty() ? QStringLiteral("a value this list does not offer") : held);
}

QString DefaultedHint() {
    return QStringLiteral("Not in the profile: the default was taken.");
}

FieldMarks MarkFields(const Settings &pages, const Settings &held, FieldSet known,
                      const ProfileDefaults &defaults) {
    FieldMarks marks;
    // A defaulted field that now shows another value was edited or read since.
    FieldSet defaulted = defaults.fields;
    // With a default of 10 and 12 now on the page, the field differs and loses its defaulted
    // state.
    for (const FieldDifference &d : Differences(pages, defaults.values, defaults.fields))
        defaulted.reset(Index(d.field));
    for (std::size_t i = 0; i < FieldCount; ++i)
        if (defaulted.test(i))
            marks[i] = {MarkKind::Defaulted, DefaultedHint()};
    for (const FieldDifference &d : Differences(pages, held, known)) {
        FieldMark &mark = marks[Index(d.field)];
        const QString changed = ChangedHint(d.after);
        // The default's hint goes below the controller's value.
        mark.hint = mark.kind == MarkKind::Defaulted ? changed + u'\n' + mark.hint : changed;
        mark.kind = MarkKind::Changed;
    }
    return marks;
}
