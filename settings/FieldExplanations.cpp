#include "settings/FieldExplanations.h"

#include <QStringList>
#include <array>

namespace {
// The unit of the number a field shows: the real value is the number times
// factor, divided by ten to the power of decimals, in unit.
struct RealUnit {
    const char *unit; // empty: the number is all there is to say
    int factor;
    int decimals;
};

constexpr RealUnit NoUnit{"", 1, 0};
constexpr RealUnit Amperes{"A", 1, 0};
constexpr RealUnit Volts{"V", 1, 0};
constexpr RealUnit TenthsOfVolts{"V", 1, 1};
constexpr RealUnit TensOfMs{"ms", 10, 0};
constexpr RealUnit Percent{"%", 1, 0};
constexpr RealUnit Inches{"inches", 1, 0};

struct FieldExplanation {
    FieldId id;
    // Sentences, with a line break wherever a tooltip should break the line.
    const char *meaning;
    const char *range;
    RealUnit unit;
    const char *group; // the guide's row for a run of alike fields, or nullptr
};

// clang-format off
#define LEVEL(n)                                                                                   \
    {FieldId::BasAssist##n##CurrLim,                                                               \
     "The share of Current Limit [A] that the motor may use at this assist\n"                      \
     "level: 50 means half of it. 0 gives no assistance at this level, 100\n"                      \
     "the full current.",                                                                          \
     "0 to 100 %", Percent, "Assist 0: to Assist 9:, column Current Limit [%]"}
#define LEVEL_SPEED(n)                                                                             \
    {FieldId::BasAssist##n##SpdLim,                                                                \
     "The share of the speed limit up to which the motor assists at this\n"                        \
     "assist level: 50 means up to half of it. 0 gives no assistance at this\n"                    \
     "level, 100 assists up to the full limit.",                                                   \
     "0 to 100 %", Percent, "Assist 0: to Assist 9:, column Speed Limit [%]"}

constexpr std::array<FieldExplanation, FieldCount> Explanations = {{
    {FieldId::BasLowBat,
     "The battery voltage at which the controller stops driving the motor, to\n"
     "protect the battery: 36 means 36 V. Higher spares the battery sooner,\n"
     "lower rides it further down.",
     "18 to 55 V; once connected, those of the controller's nominal voltage",
     Volts, nullptr},
    {FieldId::BasCurrLim,
     "The highest current the controller draws from the battery: 18 means\n"
     "18 A. More current gives more pull and empties the battery sooner.",
     "1 to 255 A, at most the controller's Max.Current", Amperes, nullptr},
    LEVEL(0), LEVEL(1), LEVEL(2), LEVEL(3), LEVEL(4),
    LEVEL(5), LEVEL(6), LEVEL(7), LEVEL(8), LEVEL(9),
    LEVEL_SPEED(0), LEVEL_SPEED(1), LEVEL_SPEED(2), LEVEL_SPEED(3), LEVEL_SPEED(4),
    LEVEL_SPEED(5), LEVEL_SPEED(6), LEVEL_SPEED(7), LEVEL_SPEED(8), LEVEL_SPEED(9),
    {FieldId::BasSpdMtrType,
     "Where the speed comes from: External, Wheel Meter is a sensor at the\n"
     "wheel, Internal, Motor Meter a sensor in the motor, By Motor Phase the\n"
     "motor's phase signals.",
     "External, Wheel Meter; Internal, Motor Meter; By Motor Phase", NoUnit, nullptr},
    {FieldId::BasSpdMtrSig,
     "How many signals the speed sensor gives per wheel turn: 1 for a wheel\n"
     "sensor with one magnet. A wrong number shows a wrong speed, and every\n"
     "speed limit moves with it.",
     "1 to 36", NoUnit, nullptr},
    {FieldId::BasWheelDiam,
     "The wheel size, which the controller needs to work out the speed: 26\n"
     "means 26 inches. Pick 700C for 700C road and trekking wheels. A size\n"
     "too small reads the speed too low, and the limits come too late.",
     "16 to 30 inches, and 700C", Inches, nullptr},

    {FieldId::PASPedalSensType,
     "The pedal sensor fitted to the bicycle; the number is the sensor's\n"
     "signals per crank turn. None switches pedal assist off.",
     "None, DH-Sensor-12, BB-Sensor-32, DoubleSignal-24", NoUnit, nullptr},
    {FieldId::PASDesigAssist,
     "The assist level of pedal assist. By Display's Command follows the\n"
     "level chosen on the display; a number fixes the level, whatever the\n"
     "display shows.",
     "By Display's Command, 0 to 9", NoUnit, nullptr},
    {FieldId::PASSpdLim,
     "The speed above which pedal assist stops. By Display's Command takes\n"
     "the limit set on the display.",
     "By Display's Command, 15km/h to 40km/h", NoUnit, nullptr},
    {FieldId::PASStartCurr,
     "The current with which assistance starts, as a share of Current Limit\n"
     "[A]: 10 means a tenth of it. 1 starts softly, 20 with a firm push.",
     "1 to 20 %", Percent, nullptr},
    {FieldId::PASSlowStartMode,
     "How gently assistance builds up when the rider starts pedalling: 1 is\n"
     "the quickest, 8 the gentlest.",
     "1 to 8", NoUnit, nullptr},
    {FieldId::PASStartDeg,
     "How many pedal sensor signals must come in before assistance starts:\n"
     "1 starts at the first signal, a higher number waits for more of a\n"
     "crank turn (a DH-Sensor-12 gives 12 signals per turn).",
     "1 to 100", NoUnit, nullptr},
    {FieldId::PASWorkMode,
     "The ratio of pedal speed to wheel speed, times ten, that the\n"
     "assistance is tuned to: 25 means a ratio of 2.5. Undeterminated leaves\n"
     "it to the controller.",
     "Undeterminated, 10 to 80", NoUnit, nullptr},
    {FieldId::PASStopDelay,
     "How long the motor goes on assisting after the pedals stop, in steps\n"
     "of 10 ms: 25 means 250 ms, a quarter of a second. 0 stops at once, 255\n"
     "runs on for 2.55 s.",
     "0 to 255 (0 to 2550 ms)", TensOfMs, nullptr},
    {FieldId::PASCurrDecay,
     "How fast the assist current falls as the cadence rises: 1 the least,\n"
     "8 the most.",
     "1 to 8", NoUnit, nullptr},
    {FieldId::PASStopDecay,
     "How long the current takes to run down to nothing once assistance\n"
     "stops, in steps of 10 ms: 25 means 250 ms. 0 cuts it at once, 255 lets\n"
     "it fade over 2.55 s.",
     "0 to 255 (0 to 2550 ms)", TensOfMs, nullptr},
    {FieldId::PASKeepCurr,
     "The share of the assist current that the motor keeps up while the\n"
     "rider pedals on steadily: 50 means half. 1 lets the assistance fade\n"
     "almost away, 100 keeps it whole.",
     "1 to 100 %", Percent, nullptr},

    {FieldId::ThrStartVolt,
     "The throttle signal voltage at which the motor starts to respond, in\n"
     "steps of 0.1 V: 11 means 1.1 V. Set it a little above the voltage of\n"
     "the throttle at rest.",
     "0 to 50 (0 to 5.0 V)", TenthsOfVolts, nullptr},
    {FieldId::ThrEndVolt,
     "The throttle signal voltage at which the throttle gives full power, in\n"
     "steps of 0.1 V: 42 means 4.2 V. Set it a little below the voltage of\n"
     "the fully turned throttle.",
     "0 to 50 (0 to 5.0 V)", TenthsOfVolts, nullptr},
    {FieldId::ThrMode,
     "Speed: the throttle sets the speed the motor aims for. Current: the\n"
     "throttle sets the motor current, and with it the pull.",
     "Speed, Current", NoUnit, nullptr},
    {FieldId::ThrAssistLvl,
     "The assist level the throttle works with. By Display's Command follows\n"
     "the display; a number fixes the level.",
     "By Display's Command, 0 to 9", NoUnit, nullptr},
    {FieldId::ThrSpeedLim,
     "The speed above which the throttle stops driving. By Display's Command\n"
     "takes the display's limit.",
     "By Display's Command, 15km/h to 40km/h", NoUnit, nullptr},
    {FieldId::ThrStartCurr,
     "The current with which the motor starts when the throttle is turned,\n"
     "as a share of Current Limit [A]: 30 means 30 % of it. 1 starts gently,\n"
     "100 pulls away with the full current.",
     "1 to 100 %", Percent, nullptr},
}};
// clang-format on
#undef LEVEL
#undef LEVEL_SPEED

// Every field has its explanation, at the place of its id.
constexpr bool ExplanationsInOrder() {
    for (std::size_t i = 0; i < Explanations.size(); ++i)
        if (Index(Explanations[i].id) != i)
            return false;
    return true;
}
static_assert(ExplanationsInOrder(), "one explanation per field, in FieldId order");

const FieldExplanation &of(FieldId id) {
    return Explanations[Index(id)];
}
} // namespace

QString Meaning(FieldId id) {
    return QString::fromUtf8(of(id).meaning).replace(u'\n', u' ');
}

QString RangeText(FieldId id) {
    return QString::fromUtf8(of(id).range);
}

QString Explanation(FieldId id) {
    return QString::fromUtf8(of(id).meaning) + QStringLiteral("\nRange: ") + RangeText(id) + u'.';
}

QString GuideGroup(FieldId id) {
    return of(id).group ? QString::fromUtf8(of(id).group) : QString();
}

QString WithUnit(FieldId id, const QString &shown) {
    const RealUnit &unit = of(id).unit;
    bool number = false;
    const int value = shown.toInt(&number);
    if (!number || !*unit.unit)
        return shown;
    const QString name = QString::fromUtf8(unit.unit);
    if (unit.factor == 1 && unit.decimals == 0)
        return shown + u' ' + name;
    double real = double(value) * unit.factor;
    for (int i = 0; i < unit.decimals; ++i)
        real /= 10;
    return QStringLiteral("%1 (%2 %3)").arg(shown, QString::number(real, 'f', unit.decimals), name);
}
