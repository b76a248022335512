#pragma once
// The 42 keys of a profile, in the order in which profiles are read and written.
// Each names a field of the catalogue, which gives its section, key and the value
// a missing or malformed key gives. The field's kind says how it is stored:
// - a number field as its value;
// - a fixed list as its selection index (-1 for none), never the item's text;
// - the low-battery box as the number its text stands for.
#include "settings/FieldCatalogue.h"

#include <QtGlobal>
#include <array>
#include <optional>

class TIniFile;

// clang-format off
inline constexpr std::array<FieldId, 42> ProfileKeys = {
    FieldId::BasLowBat, FieldId::BasCurrLim,
    FieldId::BasAssist0CurrLim, FieldId::BasAssist1CurrLim, FieldId::BasAssist2CurrLim, FieldId::BasAssist3CurrLim,
    FieldId::BasAssist4CurrLim, FieldId::BasAssist5CurrLim, FieldId::BasAssist6CurrLim, FieldId::BasAssist7CurrLim,
    FieldId::BasAssist8CurrLim, FieldId::BasAssist9CurrLim,
    FieldId::BasAssist0SpdLim, FieldId::BasAssist1SpdLim, FieldId::BasAssist2SpdLim, FieldId::BasAssist3SpdLim,
    FieldId::BasAssist4SpdLim, FieldId::BasAssist5SpdLim, FieldId::BasAssist6SpdLim, FieldId::BasAssist7SpdLim,
    FieldId::BasAssist8SpdLim, FieldId::BasAssist9SpdLim,
    FieldId::BasWheelDiam, FieldId::BasSpdMtrType, FieldId::BasSpdMtrSig,
    FieldId::PASPedalSensType, FieldId::PASDesigAssist, FieldId::PASSpdLim, FieldId::PASSlowStartMode, FieldId::PASWorkMode,
    FieldId::PASStartCurr, FieldId::PASStartDeg, FieldId::PASStopDelay, FieldId::PASCurrDecay, FieldId::PASStopDecay,
    FieldId::PASKeepCurr,
    FieldId::ThrStartVolt, FieldId::ThrEndVolt, FieldId::ThrMode, FieldId::ThrAssistLvl, FieldId::ThrSpeedLim, FieldId::ThrStartCurr,
};
// clang-format on
static_assert(EachFieldOnce(ProfileKeys), "a profile holds every field once");

// The key's number: its value text as a whole number, or nothing when the key
// is missing or its text is no number.
std::optional<qint32> ReadProfileValue(const TIniFile &ini, FieldId field);
// As ReadProfileValue, the default when there is nothing.
qint32 ReadProfileNumber(const TIniFile &ini, FieldId field);
// Stores value as its decimal text.
void WriteProfileNumber(TIniFile &ini, FieldId field, qint32 value);
