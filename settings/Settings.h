#pragma once
// The controller's settings as plain values: what the 42 fields of the pages
// hold, and the identity of the controller they belong to.
#include "settings/FieldId.h"

#include <QList>
#include <QString>
#include <array>
#include <bitset>
#include <optional>

// What the controller tells of itself when it connects. The voltage class and
// the maximum current also bound what the pages accept.
struct ControllerIdentity {
    QString manufacturer;
    QString model;
    QString hardwareVersion;
    QString firmwareVersion;
    QString nominalVoltage; // the voltage class's text, "36V"
    QString maxCurrent;     // "18A"
    int voltageCode = -1;   // -1 while no controller has identified itself
    std::optional<int> maxCurrentAmperes;

    bool known() const { return voltageCode >= 0; }
    bool operator==(const ControllerIdentity &) const = default;
};

using FieldSet = std::bitset<FieldCount>;

class Settings {
public:
    // Every field in its start state.
    Settings();

    // A number field's value or a list's selection index (-1 for none). The
    // low-battery box holds a text: see lowBattery(). A number field that holds
    // a text that is no whole number gives its minimum here: see nonNumberText().
    qint32 number(FieldId id) const { return numbers_[Index(id)]; }
    // Stores v as it is, as a field holds a text the user typed.
    void setRaw(FieldId id, qint32 v);
    // Stores v as a field does when the program sets it: a number limited to its
    // range, a list index that names no item as -1.
    void set(FieldId id, qint32 v);

    // The text of a number field that is no whole number ("12.5", "-", an empty
    // field, a number beyond 32 bits), as it stands; nothing while the field
    // holds a number. Every consumer refuses such a field: a write, a save.
    std::optional<QString> nonNumberText(FieldId id) const;
    // Keeps text for the number field id in place of a number, until a number is
    // stored again.
    void setNonNumberText(FieldId id, const QString &text);
    // The number fields that hold a text that is no whole number.
    FieldSet nonNumberFields() const;

    const QString &lowBattery() const { return lowBattery_; }
    void setLowBattery(const QString &text) { lowBattery_ = text; }

    // The bounds of a number field for this controller (the current limit's
    // maximum follows the controller's maximum current).
    int minimum(FieldId id) const;
    int maximum(FieldId id) const;

    ControllerIdentity identity;

    // The field as the window shows it: a number, a list's item text (empty for
    // none), the low-battery text.
    QString text(FieldId id) const;

    bool sameValues(const Settings &other) const;
    bool operator==(const Settings &other) const;

private:
    struct NonNumber {
        FieldId field;
        QString text;
        bool operator==(const NonNumber &) const = default;
    };
    void dropNonNumber(FieldId id);

    std::array<qint32, FieldCount> numbers_{};
    QString lowBattery_;
    // Rare, so kept aside in catalogue order: a copy of the settings shares them.
    QList<NonNumber> nonNumbers_;
};

// One field that holds different values in two sets of settings.
struct FieldDifference {
    FieldId field;
    QString before;
    QString after;
};

// The fields of which whose values differ between a and b, in catalogue order.
QList<FieldDifference> Differences(const Settings &a, const Settings &b,
                                   FieldSet which = FieldSet().set());
// "Start Current [%]: 20 → 25".
QString DifferenceText(const FieldDifference &d);

// "\"Current Limit [A]\" holds \"12.5\", which is not a whole number": why a
// write or a save refuses a field that holds text.
QString NotWholeNumberText(FieldId field, const QString &text);

// The fields of a page.
FieldSet FieldsOfPage(Page page);
