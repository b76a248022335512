#include "marks/FieldMarks.h"

QString ChangedHint(const QString &held) {
    return QStringLiteral("The controller holds %1.")
        .arg(held.isEmpty() ? QStringLiteral("a value this list does not offer") : held);
}

QString UnshownHint(std::uint8_t held) {
    return QStringLiteral("The controller holds byte %1 here, which this field cannot show; a "
                          "write sends what the field shows.")
        .arg(held);
}

QString DefaultedHint() {
    return QStringLiteral("Not in the profile: the default was taken.");
}

FieldMarks MarkFields(const Settings &pages, const Settings &held, FieldSet known,
                      const ProfileDefaults &defaults, const QList<UnshownByte> &unshown) {
    FieldMarks marks;
    // A defaulted field that now shows another value was edited or read since.
    FieldSet defaulted = defaults.fields;
    for (const FieldDifference &d : Differences(pages, defaults.values, defaults.fields))
        defaulted.reset(Index(d.field));
    for (std::size_t i = 0; i < FieldCount; ++i)
        if (defaulted.test(i))
            marks[i] = {MarkKind::Defaulted, DefaultedHint()};
    auto markChanged = [&](FieldId field, const QString &changed) {
        FieldMark &mark = marks[Index(field)];
        mark.hint = mark.kind == MarkKind::Defaulted ? changed + u'\n' + mark.hint : changed;
        mark.kind = MarkKind::Changed;
    };
    // Where the byte held cannot be shown, the value the page shows for it says
    // nothing of what the controller holds.
    FieldSet unshownFields;
    for (const UnshownByte &u : unshown) {
        if (known.test(Index(u.field)) && !unshownFields.test(Index(u.field))) {
            unshownFields.set(Index(u.field));
            markChanged(u.field, UnshownHint(u.held));
        }
    }
    for (const FieldDifference &d : Differences(pages, held, known))
        if (!unshownFields.test(Index(d.field)))
            markChanged(d.field, ChangedHint(d.after));
    return marks;
}
