#pragma once
// The 42 keys of a profile, in the order in which profiles are read and written:
// where each key stands, which field it holds and the value a missing or
// malformed key gives. The field's kind says how its content is stored:
// - a number field as its value;
// - a fixed list as its selection index (-1 for none), never the item's text;
// - the low-battery box as the number its text stands for.
#include <QtGlobal>
#include <array>
#include <variant>

class TFixedList;
class TIniFile;
class TLowBatteryBox;
class TMainForm;
class TNumberField;

using ProfileField = std::variant<TNumberField * TMainForm::*, TFixedList * TMainForm::*,
                                  TLowBatteryBox * TMainForm::*>;

struct ProfileKey {
    const char *section;
    const char *key;
    ProfileField field;
    qint32 defaultValue;
};

extern const std::array<ProfileKey, 42> ProfileKeys;

// The key's number: its value text as a whole number, the default when the key
// is missing or its text is no number.
qint32 ReadProfileNumber(const TIniFile &ini, const ProfileKey &key);
// Stores value as its decimal text.
void WriteProfileNumber(TIniFile &ini, const ProfileKey &key, qint32 value);
