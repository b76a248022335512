#include "marks/FieldMarks.h"

#include "settings/FieldExplanations.h"

QString ChangedHint(FieldId field, const QString &held) {
    return QStringLiteral("The controller holds %1.")
        .arg(held.isEmpty() ? QStringLiteral("a value this list does not offer")
                            : WithUnit(field, held));
}

QString UnshownHint(std::uint8_t held) {
    return QStringLiteral("The controller holds byte %1 here, which this field cannot show; a "
                          "write sends what the field shows.")
        .arg(held);
}

QString DefaultedHint() {
    return QStringLiteral("Not in the profile: the default was taken.");
}

QString NonNumberHint(FieldId field, const QString &text) {
    return NotWholeNumberText(field, text) + QStringLiteral(": a write and Save refuse it.");
}

FieldMarks MarkFields(const Settings &pages, const Settings &held, FieldSet known,
                      const ProfileDefaults &defaults, const QList<UnshownByte> &unshown,
                      std::optional<FieldId> typing) {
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
            markChanged(d.field, ChangedHint(d.field, d.after));
    // What a write or Save would refuse goes before what the controller holds.
    FieldSet nonNumbers = pages.nonNumberFields();
    if (typing)
        nonNumbers.reset(Index(*typing));
    for (std::size_t i = 0; i < FieldCount; ++i) {
        if (!nonNumbers.test(i))
            continue;
        FieldMark &mark = marks[i];
        const QString hint = NonNumberHint(FieldAt(i), *pages.nonNumberText(FieldAt(i)));
        mark.hint = mark.kind == MarkKind::None ? hint : hint + u'\n' + mark.hint;
        mark.kind = MarkKind::NonNumber;
    }
    return marks;
}
