#pragma once
// The catalogue of the controller's settings: one row per field of the three
// pages, with everything the tool knows of it. The wire, the acknowledgements,
// the profile file and the window keep their own orders in tables of their own;
// each of their rows names a field of this catalogue.
#include "settings/FieldId.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <optional>

enum class FieldKind {
    Number,     // a whole number within a range; holds its value
    FixedList,  // one of fixed items; holds the selection index, -1 for none
    LowBattery, // the editable low-battery box; holds its text
};

// What bounds a number field beyond its fixed range.
enum class RangeRule {
    Fixed,
    ControllerCurrent, // the maximum becomes the controller's maximum current
    VoltageClass,      // the choices are those of the controller's voltage class
};

// The items of a list, named; ItemsOf gives their texts.
enum class ItemSet {
    None,
    LowBatteryAll,   // "18" to "55"
    SpeedMeterTypes, // built when the window is shown
    WheelSizes,      // built when the window is shown
    PedalSensors,
    AssistLevels,   // "By Display's Command", "0" to "9"
    SpeedLimits,    // "By Display's Command", "15km/h" to "40km/h"
    SlowStartModes, // "1" to "8"
    WorkModes,      // "Undeterminated", "10" to "80"
    ThrottleModes,
};

struct FieldInfo {
    FieldId id;
    const char *name; // the field's object name in the window
    Page page;
    const char *labelName; // the label in front of it; nullptr for a speed limit of a level
    const char *labelText;
    const char *title; // how messages and tables name the field
    FieldKind kind;
    int minimum; // number fields; lists run from -1 to their last item
    int maximum;
    RangeRule range;
    ItemSet items;
    int start;           // value or index when the window is created
    const char *section; // profile section and key, and the value a missing key gives
    const char *key;
    int profileDefault;
};

// clang-format off
inline constexpr std::array<FieldInfo, FieldCount> Catalogue = {{
#define LEVEL(n)                                                                                  \
    {FieldId::BasAssist##n##CurrLim, "speBasAssist" #n "CurrLim", Page::Basic, "lbBasAssist" #n,   \
     "Assist " #n ":", "Assist " #n " Current Limit [%]", FieldKind::Number, 0, 100,              \
     RangeRule::Fixed, ItemSet::None, 1, "Basic", "ALC" #n, 10}
#define LEVEL_SPEED(n)                                                                            \
    {FieldId::BasAssist##n##SpdLim, "speBasAssist" #n "SpdLim", Page::Basic, nullptr, "",          \
     "Assist " #n " Speed Limit [%]", FieldKind::Number, 0, 100, RangeRule::Fixed, ItemSet::None, \
     1, "Basic", "ALBP" #n, 10}
    {FieldId::BasLowBat, "cbbBasLowBat", Page::Basic, "lbBasLowBatProt", "Low Battery Protection [V]:",
     "Low Battery Protection [V]", FieldKind::LowBattery, 0, 255, RangeRule::VoltageClass,
     ItemSet::LowBatteryAll, 0, "Basic", "LBP", 10},
    {FieldId::BasCurrLim, "speBasCurrLim", Page::Basic, "lbBasCurrLimit", "Current Limit [A]:",
     "Current Limit [A]", FieldKind::Number, 1, 255, RangeRule::ControllerCurrent, ItemSet::None,
     1, "Basic", "LC", 10},
    LEVEL(0), LEVEL(1), LEVEL(2), LEVEL(3), LEVEL(4),
    LEVEL(5), LEVEL(6), LEVEL(7), LEVEL(8), LEVEL(9),
    LEVEL_SPEED(0), LEVEL_SPEED(1), LEVEL_SPEED(2), LEVEL_SPEED(3), LEVEL_SPEED(4),
    LEVEL_SPEED(5), LEVEL_SPEED(6), LEVEL_SPEED(7), LEVEL_SPEED(8), LEVEL_SPEED(9),
#undef LEVEL
#undef LEVEL_SPEED
    {FieldId::BasSpdMtrType, "cbbBasSpdMtrType", Page::Basic, "lbBasSpdMtrType", "Speed Meter Type: ",
     "Speed Meter Type", FieldKind::FixedList, -1, 2, RangeRule::Fixed, ItemSet::SpeedMeterTypes,
     -1, "Basic", "SMM", 0},
    {FieldId::BasSpdMtrSig, "speBasSpdMtrSig", Page::Basic, "lbBasSpdMtrSig", "Speed Meter Signals: ",
     "Speed Meter Signals", FieldKind::Number, 1, 36, RangeRule::Fixed, ItemSet::None,
     1, "Basic", "SMS", 10},
    {FieldId::BasWheelDiam, "cbbBasWheelDiam", Page::Basic, "lbBasWheelDiam", "Wheel Diameler [Inch]: ",
     "Wheel Diameler [Inch]", FieldKind::FixedList, -1, 15, RangeRule::Fixed, ItemSet::WheelSizes,
     -1, "Basic", "WD", 10},

    {FieldId::PASPedalSensType, "cbbPASPedalSensType", Page::PedalAssist, "lbPASPedalSensType",
     "Pedal Sensor Type: ", "Pedal Sensor Type", FieldKind::FixedList, -1, 3, RangeRule::Fixed,
     ItemSet::PedalSensors, 0, "Pedal Assist", "PT", 0},
    {FieldId::PASDesigAssist, "cbbPASDesigAssist", Page::PedalAssist, "lbPASDesigAssist",
     "Designated Assist Level: ", "Designated Assist Level", FieldKind::FixedList, -1, 10,
     RangeRule::Fixed, ItemSet::AssistLevels, -1, "Pedal Assist", "DA", 0},
    {FieldId::PASSpdLim, "cbbPASSpdLim", Page::PedalAssist, "lbPASSpdLim", "Speed Limit: ",
     "Speed Limit", FieldKind::FixedList, -1, 26, RangeRule::Fixed, ItemSet::SpeedLimits, -1,
     "Pedal Assist", "SL", 0},
    {FieldId::PASStartCurr, "spePASStartCurr", Page::PedalAssist, "lbPASStartCurr",
     "Start Current [%]: ", "Start Current [%]", FieldKind::Number, 1, 20, RangeRule::Fixed,
     ItemSet::None, 1, "Pedal Assist", "SC", 10},
    {FieldId::PASSlowStartMode, "cbbPASSlowStartMode", Page::PedalAssist, "lbPASSlowStartMode",
     "Slow-start Mode (1-8) ", "Slow-start Mode (1-8)", FieldKind::FixedList, -1, 7,
     RangeRule::Fixed, ItemSet::SlowStartModes, 0, "Pedal Assist", "SSM", 0},
    {FieldId::PASStartDeg, "spePASStartDeg", Page::PedalAssist, "lbPASStartDeg",
     "Start Degree (Signal No.): ", "Start Degree (Signal No.)", FieldKind::Number, 1, 100,
     RangeRule::Fixed, ItemSet::None, 1, "Pedal Assist", "SDN", 10},
    {FieldId::PASWorkMode, "cbbPASWorkMode", Page::PedalAssist, "lbPASWorkMode",
     "Work Mode (Angular Pedal Speed/wheel*10): ", "Work Mode (Angular Pedal Speed/wheel*10)",
     FieldKind::FixedList, -1, 71, RangeRule::Fixed, ItemSet::WorkModes, 0, "Pedal Assist", "WM", 0},
    {FieldId::PASStopDelay, "spePASStopDelay", Page::PedalAssist, "lbPASStopDelay",
     "Stop Delay [x10ms]: ", "Stop Delay [x10ms]", FieldKind::Number, 0, 255, RangeRule::Fixed,
     ItemSet::None, 1, "Pedal Assist", "TS", 10},
    {FieldId::PASCurrDecay, "spePASCurrDecay", Page::PedalAssist, "lbPASCurrDecay",
     "Current Decay (1-8): ", "Current Decay (1-8)", FieldKind::Number, 1, 8, RangeRule::Fixed,
     ItemSet::None, 1, "Pedal Assist", "CD", 10},
    {FieldId::PASStopDecay, "spePASStopDecay", Page::PedalAssist, "lbPASStopDecay",
     "Stop Decay [x10ms]: ", "Stop Decay [x10ms]", FieldKind::Number, 0, 255, RangeRule::Fixed,
     ItemSet::None, 1, "Pedal Assist", "SD", 10},
    {FieldId::PASKeepCurr, "spePASKeepCurr", Page::PedalAssist, "lbPASKeepCurr",
     "Keep Current [%]", "Keep Current [%]", FieldKind::Number, 1, 100, RangeRule::Fixed,
     ItemSet::None, 1, "Pedal Assist", "KC", 10},

    {FieldId::ThrStartVolt, "speThrStartVolt", Page::ThrottleHandle, "lbThrStartVolt",
     "Start Voltage [x100mV]: ", "Start Voltage [x100mV]", FieldKind::Number, 0, 50,
     RangeRule::Fixed, ItemSet::None, 1, "Throttle Handle", "SV", 10},
    {FieldId::ThrEndVolt, "speThrEndVolt", Page::ThrottleHandle, "lbThrEndVolt",
     "End Voltage [x100mV]: ", "End Voltage [x100mV]", FieldKind::Number, 0, 50,
     RangeRule::Fixed, ItemSet::None, 1, "Throttle Handle", "EV", 10},
    {FieldId::ThrMode, "cbbThrMode", Page::ThrottleHandle, "lbThrMode", "Mode: ", "Mode",
     FieldKind::FixedList, -1, 1, RangeRule::Fixed, ItemSet::ThrottleModes, 0, "Throttle Handle",
     "MODE", 0},
    {FieldId::ThrAssistLvl, "cbbThrAssistLvl", Page::ThrottleHandle, "lbThrAsistLevel",
     "Designated Assist Level: ", "Designated Assist Level", FieldKind::FixedList, -1, 10,
     RangeRule::Fixed, ItemSet::AssistLevels, 0, "Throttle Handle", "DA", 0},
    {FieldId::ThrSpeedLim, "edThrSpeedLim", Page::ThrottleHandle, "lbThrSpdLim", "Speed Limit: ",
     "Speed Limit", FieldKind::FixedList, -1, 26, RangeRule::Fixed, ItemSet::SpeedLimits, -1,
     "Throttle Handle", "SL", 0},
    {FieldId::ThrStartCurr, "speThrStartCurr", Page::ThrottleHandle, "lbThrStartCurr",
     "Start Current [%]: ", "Start Current [%]", FieldKind::Number, 1, 100, RangeRule::Fixed,
     ItemSet::None, 1, "Throttle Handle", "SC", 10},
}};
// clang-format on

// Every row stands at the place of its own id: a row left out or put in the
// wrong place fails the build here.
constexpr bool CatalogueInOrder() {
    for (std::size_t i = 0; i < Catalogue.size(); ++i)
        if (Index(Catalogue[i].id) != i)
            return false;
    return true;
}
static_assert(CatalogueInOrder(), "the catalogue lists every field once, in FieldId order");

constexpr const FieldInfo &Info(FieldId id) {
    return Catalogue[Index(id)];
}

// The field of an object name ("spePASStartCurr"); nothing for any other text.
std::optional<FieldId> FieldNamed(const QString &name);
// The texts of a list's items, in their order.
QStringList ItemsOf(ItemSet items);
// The page's tab caption: "Basic", "Pedal Assist", "Throttle Handle".
QString PageCaption(Page page);
// The field's name in messages and tables.
QString FieldTitle(FieldId id);
// The text of the field's label without its trailing colon and blanks.
QString LabelName(FieldId id);

// True when every field of an ordered table appears in it exactly once.
template <std::size_t N> constexpr bool EachFieldOnce(const std::array<FieldId, N> &order) {
    std::array<int, FieldCount> seen{};
    for (FieldId id : order)
        if (++seen[Index(id)] > 1)
            return false;
    return N == FieldCount;
}
