#include "demo/FieldLimits.h"

namespace sim {

namespace {

// The Basic block numbers the assist levels' current and speed limits level by
// level, while its bytes hold the ten current limits before the ten speed limits.
const FieldLimit BasicRows[] = {
    {0, 0, "low battery protection", Check::LowBattery, 0, 0},
    {1, 1, "current limit", Check::CurrentLimit, 0, 0},
    {2, 2, "assist 0 current", Check::Range, 0, 100},
    {3, 12, "assist 0 speed", Check::Range, 0, 100},
    {4, 3, "assist 1 current", Check::Range, 0, 100},
    {5, 13, "assist 1 speed", Check::Range, 0, 100},
    {6, 4, "assist 2 current", Check::Range, 0, 100},
    {7, 14, "assist 2 speed", Check::Range, 0, 100},
    {8, 5, "assist 3 current", Check::Range, 0, 100},
    {9, 15, "assist 3 speed", Check::Range, 0, 100},
    {10, 6, "assist 4 current", Check::Range, 0, 100},
    {11, 16, "assist 4 speed", Check::Range, 0, 100},
    {12, 7, "assist 5 current", Check::Range, 0, 100},
    {13, 17, "assist 5 speed", Check::Range, 0, 100},
    {14, 8, "assist 6 current", Check::Range, 0, 100},
    {15, 18, "assist 6 speed", Check::Range, 0, 100},
    {16, 9, "assist 7 current", Check::Range, 0, 100},
    {17, 19, "assist 7 speed", Check::Range, 0, 100},
    {18, 10, "assist 8 current", Check::Range, 0, 100},
    {19, 20, "assist 8 speed", Check::Range, 0, 100},
    {20, 11, "assist 9 current", Check::Range, 0, 100},
    {21, 21, "assist 9 speed", Check::Range, 0, 100},
    {22, 22, "wheel size in half inches", Check::Range, 32, 60},
    {23, 23, "speed meter", Check::SpeedMeter, 1, 36},
};

const FieldLimit PASRows[] = {
    {0, 0, "pedal sensor type", Check::Range, 0, 3},
    {1, 1, "designated assist level", Check::RangeOrUnset, 0, 9},
    {2, 2, "speed limit km/h", Check::RangeOrUnset, 15, 40},
    {3, 3, "start current %", Check::Range, 1, 20},
    {4, 4, "slow-start mode", Check::Range, 1, 8},
    {5, 5, "start degree", Check::Range, 1, 100},
    {6, 6, "work mode", Check::RangeOrUnset, 10, 80},
    {7, 7, "stop delay x10 ms", Check::Range, 0, 255},
    {8, 8, "current decay", Check::Range, 1, 8},
    {9, 9, "stop decay x10 ms", Check::Range, 0, 255},
    {10, 10, "keep current %", Check::Range, 1, 100},
};

const FieldLimit ThrottleRows[] = {
    {0, 0, "start voltage x100 mV", Check::Range, 0, 50},
    {1, 1, "end voltage x100 mV", Check::Range, 0, 50},
    {2, 2, "mode", Check::Range, 0, 1},
    {3, 3, "designated assist level", Check::RangeOrUnset, 0, 9},
    {4, 4, "speed limit km/h", Check::RangeOrUnset, 15, 40},
    {5, 5, "start current %", Check::Range, 1, 100},
};

// Cut-off voltages a controller of each voltage class takes.
struct VoltageRange {
    int min, max;
};
VoltageRange LowBatteryRange(std::uint8_t voltageClass) {
    switch (voltageClass) {
    case 0:
        return {18, 22}; // 24 V
    case 1:
        return {28, 32}; // 36 V
    case 2:
        return {38, 43}; // 48 V
    case 3:
        return {48, 55}; // 60 V
    case 4:
        return {18, 43}; // 24 V to 48 V
    default:
        return {18, 55}; // 24 V to 60 V
    }
}

template <std::size_t N> QList<FieldLimit> Rows(const FieldLimit (&rows)[N]) {
    return QList<FieldLimit>(std::begin(rows), std::end(rows));
}

} // namespace

QList<FieldLimit> DefaultLimits(std::uint8_t block) {
    switch (block) {
    case BlkBasic:
        return Rows(BasicRows);
    case BlkPAS:
        return Rows(PASRows);
    case BlkThrottle:
        return Rows(ThrottleRows);
    default:
        return {};
    }
}

int SuccessIndex(std::uint8_t block) {
    return int(DefaultLimits(block).size());
}

bool Accepts(const FieldLimit &row, std::uint8_t value, const ControllerState &state) {
    const int v = value;
    switch (row.check) {
    case Check::Range:
        return v >= row.min && v <= row.max;
    case Check::RangeOrUnset:
        return v == 0xFF || (v >= row.min && v <= row.max);
    case Check::LowBattery: {
        const VoltageRange r = LowBatteryRange(std::uint8_t(state.info.at(InfoVoltageClass)));
        return v >= r.min && v <= r.max;
    }
    case Check::CurrentLimit:
        return v >= 1 && v <= std::uint8_t(state.info.at(InfoMaxCurrent));
    case Check::SpeedMeter: {
        const int type = v >> 6, signalCount = v & 0x3F;
        return type != 2 && signalCount >= row.min && signalCount <= row.max;
    }
    }
    return false;
}

const FieldLimit *FirstRejected(const QList<FieldLimit> &rows, const QByteArray &data,
                                const ControllerState &state) {
    for (const FieldLimit &row : rows)
        if (row.k >= data.size() || !Accepts(row, std::uint8_t(data.at(row.k)), state))
            return &row;
    return nullptr;
}

} // namespace sim
