/*
 * Ties each profile key to the form field it belongs to and converts single values between ini
 * text and numbers. A table row names a member of TMainForm, not a field of one particular form,
 * so it has to be applied to a form before a field can be reached. Reading and writing take a row
 * for its section, key and default; moving the number into or out of the field is left to the
 * caller.
 */
#include "common/ProfileKeys.h"

#include "app/Main.h"
#include "platform/IniFile.h"
#include "platform/IntConv.h"

namespace {
// These names are looked up in the profile files, so changing one would make the keys of existing
// profiles read as missing and give their defaults.
constexpr const char *Basic = "Basic";
constexpr const char *PedalAssist = "Pedal Assist";
// DA, SL and SC stand both here and under Pedal Assist, so a key is unique only together with its
// section.
constexpr const char *Throttle = "Throttle Handle";
} // namespace

// clang-format off
const std::array<ProfileKey, 42> ProfileKeys = {{
    {Basic,       "LBP",   &TMainForm::cbbBasLowBat,         10},
    {Basic,       "LC",    &TMainForm::speBasCurrLim,        10},
    {Basic,       "ALC0",  &TMainForm::speBasAssist0CurrLim, 10},
    {Basic,       "ALC1",  &TMainForm::speBasAssist1CurrLim, 10},
    {Basic,       "ALC2",  &TMainForm::speBasAssist2CurrLim, 10},
    {Basic,       "ALC3",  &TMainForm::speBasAssist3CurrLim, 10},
    {Basic,       "ALC4",  &TMainForm::speBasAssist4CurrLim, 10},
    {Basic,       "ALC5",  &TMainForm::speBasAssist5CurrLim, 10},
    {Basic,       "ALC6",  &TMainForm::speBasAssist6CurrLim, 10},
    {Basic,       "ALC7",  &TMainForm::speBasAssist7CurrLim, 10},
    {Basic,       "ALC8",  &TMainForm::speBasAssist8CurrLim, 10},
    {Basic,       "ALC9",  &TMainForm::speBasAssist9CurrLim, 10},
    {Basic,       "ALBP0", &TMainForm::speBasAssist0SpdLim,  10},
    {Basic,       "ALBP1", &TMainForm::speBasAssist1SpdLim,  10},
    {Basic,       "ALBP2", &TMainForm::speBasAssist2SpdLim,  10},
    {Basic,       "ALBP3", &TMainForm::speBasAssist3SpdLim,  10},
    {Basic,       "ALBP4", &TMainForm::speBasAssist4SpdLim,  10},
    {Basic,       "ALBP5", &TMainForm::speBasAssist5SpdLim,  10},
    {Basic,       "ALBP6", &TMainForm::speBasAssist6SpdLim,  10},
    {Basic,       "ALBP7", &TMainForm::speBasAssist7SpdLim,  10},
    {Basic,       "ALBP8", &TMainForm::speBasAssist8SpdLim,  10},
    {Basic,       "ALBP9", &TMainForm::speBasAssist9SpdLim,  10},
    {Basic,       "WD",    &TMainForm::cbbBasWheelDiam,      10},
    {Basic,       "SMM",   &TMainForm::cbbBasSpdMtrType,     0},
    {Basic,       "SMS",   &TMainForm::speBasSpdMtrSig,      10},
    {PedalAssist, "PT",    &TMainForm::cbbPASPedalSensType,  0},
    {PedalAssist, "DA",    &TMainForm::cbbPASDesigAssist,    0},
    {PedalAssist, "SL",    &TMainForm::cbbPASSpdLim,         0},
    {PedalAssist, "SSM",   &TMainForm::cbbPASSlowStartMode,  0},
    {PedalAssist, "WM",    &TMainForm::cbbPASWorkMode,       0},
    {PedalAssist, "SC",    &TMainForm::spePASStartCurr,      10},
    {PedalAssist, "SDN",   &TMainForm::spePASStartDeg,       10},
    {PedalAssist, "TS",    &TMainForm::spePASStopDelay,      10},
    {PedalAssist, "CD",    &TMainForm::spePASCurrDecay,      10},
    {PedalAssist, "SD",    &TMainForm::spePASStopDecay,      10},
    {PedalAssist, "KC",    &TMainForm::spePASKeepCurr,       10},
    {Throttle,    "SV",    &TMainForm::speThrStartVolt,      10},
    {Throttle,    "EV",    &TMainForm::speThrEndVolt,        10},
    {Throttle,    "MODE",  &TMainForm::cbbThrMode,           0},
    {Throttle,    "DA",    &TMainForm::cbbThrAssistLvl,      0},
    {Throttle,    "SL",    &TMainForm::edThrSpeedLim,        0},
    {Throttle,    "SC",    &TMainForm::speThrStartCurr,      10},
}};
// clang-format on

qint32 ReadProfileNumber(const TIniFile &ini, const ProfileKey &key) {
    // Missing and malformed keys are not told apart: for LC both give 10, and no error is raised.
    const QString text = ini.ReadString(QLatin1String(key.section), QLatin1String(key.key));
    // Only a failed conversion gives the default, so a stored 0 stays 0. The number is not checked
    // against the field's range here.
    return TryStrToInt(text).value_or(key.defaultValue);
}

void WriteProfileNumber(TIniFile &ini, const ProfileKey &key, qint32 value) {
    // This changes the ini object only; the file is replaced by a later UpdateFile. A list without
    // a selection is stored as "-1".
    ini.WriteString(QLatin1String(key.section), QLatin1String(key.key), QString::number(value));
}
