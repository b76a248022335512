#pragma once
// The names of the controller's settings: one id per field of the three pages,
// and the pages. Most of the tool needs only these; what it knows of each field
// is in the catalogue (settings/FieldCatalogue.h).
#include <cstddef>

// The fields in page order: Basic, Pedal Assist, Throttle Handle, each from top
// to bottom (the ten current limits before the ten speed limits).
enum class FieldId : int {
    BasLowBat,
    BasCurrLim,
    BasAssist0CurrLim,
    BasAssist1CurrLim,
    BasAssist2CurrLim,
    BasAssist3CurrLim,
    BasAssist4CurrLim,
    BasAssist5CurrLim,
    BasAssist6CurrLim,
    BasAssist7CurrLim,
    BasAssist8CurrLim,
    BasAssist9CurrLim,
    BasAssist0SpdLim,
    BasAssist1SpdLim,
    BasAssist2SpdLim,
    BasAssist3SpdLim,
    BasAssist4SpdLim,
    BasAssist5SpdLim,
    BasAssist6SpdLim,
    BasAssist7SpdLim,
    BasAssist8SpdLim,
    BasAssist9SpdLim,
    BasSpdMtrType,
    BasSpdMtrSig,
    BasWheelDiam,
    PASPedalSensType,
    PASDesigAssist,
    PASSpdLim,
    PASStartCurr,
    PASSlowStartMode,
    PASStartDeg,
    PASWorkMode,
    PASStopDelay,
    PASCurrDecay,
    PASStopDecay,
    PASKeepCurr,
    ThrStartVolt,
    ThrEndVolt,
    ThrMode,
    ThrAssistLvl,
    ThrSpeedLim,
    ThrStartCurr,
};
constexpr std::size_t FieldCount = 42;

constexpr std::size_t Index(FieldId id) {
    return std::size_t(id);
}
constexpr FieldId FieldAt(std::size_t index) {
    return FieldId(int(index));
}

// The pages of the page control, by index.
enum class Page : int { Basic = 0, PedalAssist = 1, ThrottleHandle = 2 };
constexpr std::size_t PageCount = 3;
