#include "settings/Settings.h"

#include "settings/FieldCatalogue.h"

namespace {
// A list's item count never changes after the window is shown; counting the
// texts once per set costs nothing next to a field's repaint.
int itemCount(FieldId id) {
    return int(ItemsOf(Info(id).items).size());
}
} // namespace

Settings::Settings() {
    for (const FieldInfo &f : Catalogue)
        numbers_[Index(f.id)] = f.start;
}

int Settings::minimum(FieldId id) const {
    return Info(id).minimum;
}

int Settings::maximum(FieldId id) const {
    const FieldInfo &f = Info(id);
    // With 18 A reported, set() turns 25 into 18 for the current limit; until a controller has
    // reported, the catalogue's 255 holds.
    if (f.range == RangeRule::ControllerCurrent && identity.maxCurrentAmperes)
        return *identity.maxCurrentAmperes;
    return f.maximum;
}

void Settings::setRaw(FieldId id, qint32 v) {
    // A text left in nonNumbers_ would still be shown by text() in place of the new number.
    dropNonNumber(id);
    numbers_[Index(id)] = v;
}

std::optional<QString> Settings::nonNumberText(FieldId id) const {
    for (const NonNumber &n : nonNumbers_)
        if (n.field == id)
            return n.text;
    return std::nullopt;
}

void Settings::setNonNumberText(FieldId id, const QString &text) {
    // number() then has a defined result while the text stands.
    numbers_[Index(id)] = Info(id).minimum;
    auto at = nonNumbers_.begin();
    // Finds the place that keeps the list in catalogue order with one entry per field.
    // sameValues() compares the lists whole, so the order of typing must not matter.
    while (at != nonNumbers_.end() && Index(at->field) < Index(id))
        ++at;
    if (at != nonNumbers_.end() && at->field == id)
        at->text = text;
    else
        nonNumbers_.insert(at, {id, text});
}

FieldSet Settings::nonNumberFields() const {
    FieldSet set;
    for (const NonNumber &n : nonNumbers_)
        set.set(Index(n.field));
    return set;
}

void Settings::dropNonNumber(FieldId id) {
    if (!nonNumbers_.isEmpty())
        nonNumbers_.removeIf([id](const NonNumber &n) { return n.field == id; });
}

void Settings::set(FieldId id, qint32 v) {
    switch (Info(id).kind) {
    case FieldKind::Number: {
        // The minimum is tested first, so that a maximum below the minimum (a
        // controller that reports 0 A) still gives a defined result.
        const int lo = minimum(id), hi = maximum(id);
        if (lo != hi) {
            if (v < lo)
                v = lo;
            else if (v > hi)
                v = hi;
        }
        break;
    }
    case FieldKind::FixedList:
        // A list of 16 items keeps 15 and turns 16 into -1.
        if (v < 0 || v >= itemCount(id))
            v = -1;
        break;
    case FieldKind::LowBattery:
        // Returns before setRaw(), since this field's value is the text and its slot in numbers_
        // is not used for it.
        lowBattery_ = QString::number(v);
        return;
    }
    setRaw(id, v);
}

QString Settings::text(FieldId id) const {
    switch (Info(id).kind) {
    case FieldKind::Number:
        return nonNumberText(id).value_or(QString::number(number(id)));
    case FieldKind::FixedList:
        // value() gives an empty string for index -1, where at() would be out of range.
        return ItemsOf(Info(id).items).value(number(id));
    case FieldKind::LowBattery:
        return lowBattery_;
    }
    return {};
}

bool Settings::sameValues(const Settings &other) const {
    for (const FieldInfo &f : Catalogue) {
        if (f.kind == FieldKind::LowBattery) {
            if (lowBattery_ != other.lowBattery_)
                return false;
        } else if (number(f.id) != other.number(f.id)) {
            return false;
        }
    }
    // Needed besides the numbers: a field with minimum 1 that holds "12.5" has the same number as
    // one that holds 1.
    return nonNumbers_ == other.nonNumbers_;
}

bool Settings::operator==(const Settings &other) const {
    return sameValues(other) && identity == other.identity;
}

QList<FieldDifference> Differences(const Settings &a, const Settings &b, FieldSet which) {
    QList<FieldDifference> out;
    for (const FieldInfo &f : Catalogue) {
        if (!which.test(Index(f.id)))
            continue;
        const bool differ = f.kind == FieldKind::LowBattery
                                ? a.lowBattery() != b.lowBattery()
                                : a.number(f.id) != b.number(f.id) ||
                                      a.nonNumberText(f.id) != b.nonNumberText(f.id);
        if (differ)
            out.append({f.id, a.text(f.id), b.text(f.id)});
    }
    return out;
}

QString DifferenceText(const FieldDifference &d) {
    auto shown = [](const QString &text) {
        return text.isEmpty() ? QStringLiteral("(none)") : text;
    };
    // The three texts go in with a single arg() call, so a "%2" inside a value is not taken for a
    // placeholder.
    return QStringLiteral("%1: %2 \u2192 %3")
        .arg(FieldTitle(d.field), shown(d.before), shown(d.after));
}

QString NotWholeNumberText(FieldId field, const QString &text) {
    return QStringLiteral("\"%1\" holds \"%2\", which is not a whole number")
        .arg(FieldTitle(field), text);
}

FieldSet FieldsOfPage(Page page) {
    FieldSet set;
    for (const FieldInfo &f : Catalogue)
        if (f.page == page)
            set.set(Index(f.id));
    return set;
}
