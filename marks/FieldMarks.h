#pragma once
// The marks on the pages' fields: a field whose value differs from what the
// controller holds, and a field the last profile load gave its default because
// the profile did not hold it. Each mark carries the hint its field shows.
#include "protocol/HeldValues.h"
#include "settings/Settings.h"

#include <QString>
#include <array>
#include <optional>

enum class MarkKind {
    None,
    Changed,   // the page differs from the controller
    Defaulted, // the last profile load took the default
    NonNumber, // the field holds a text that is no whole number: writes and Save refuse it
};

struct FieldMark {
    MarkKind kind = MarkKind::None;
    // "The controller holds 20 %." and the like, one sentence per line.
    QString hint;
};

using FieldMarks = std::array<FieldMark, FieldCount>;

// The fields the last profile load gave their defaults, with the values the
// pages showed right after it. A field keeps its mark while it shows that value.
struct ProfileDefaults {
    FieldSet fields;
    Settings values;
};

// The mark of every field. held and known say what the controller holds of the
// blocks read in this connection, and unshown the bytes it holds that their
// fields cannot show (a write would change them even when the page was not
// touched): those fields carry the changed mark too. A field both changed and
// defaulted carries the changed mark with both hints. A number field whose text
// is no whole number carries a mark of its own, its hint before the others;
// but not the field typed in (typing), until it is left: "-" on the way to
// "-5" is no mistake.
FieldMarks MarkFields(const Settings &pages, const Settings &held, FieldSet known,
                      const ProfileDefaults &defaults, const QList<UnshownByte> &unshown = {},
                      std::optional<FieldId> typing = std::nullopt);

// "The controller holds 18 A.", "The controller holds 11 (1.1 V).": the value
// held as the field shows it, with the field's unit.
QString ChangedHint(FieldId field, const QString &held);
// "The controller holds byte 57 here, which this field cannot show; a write
// sends what the field shows."
QString UnshownHint(std::uint8_t held);
// "Not in the profile: the default was taken."
QString DefaultedHint();
// ""Current Limit [A]" holds "12.5", which is not a whole number: a write and
// Save refuse it."
QString NonNumberHint(FieldId field, const QString &text);
