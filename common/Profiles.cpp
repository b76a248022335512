#include "common/Profiles.h"

#include "common/ProfileKeys.h"
#include "platform/IniFile.h"
#include "platform/IntConv.h"

FieldSet LoadSettings(const QString &path, Settings &settings) {
    const TIniFile ini(path);
    FieldSet defaulted;
    for (FieldId field : ProfileKeys) {
        const std::optional<qint32> value = ReadProfileValue(ini, field);
        if (!value)
            defaulted.set(Index(field));
        // A number is limited to its range, a list index that names no item selects
        // nothing, and the low-battery number is taken as its text, outside the choices.
        settings.set(field, value.value_or(Info(field).profileDefault));
    }
    return defaulted;
}

void SaveSettings(const QString &path, const Settings &settings) {
    // A box text that is no number stops the save before the file is touched.
    const qint32 lowBattery = StrToInt(settings.lowBattery());

    // The keys are written into the file's content in memory and the file is
    // replaced in one step, so that a failure cannot leave half a profile.
    TIniFile ini(path);
    for (FieldId field : ProfileKeys) {
        const FieldInfo &f = Info(field);
        WriteProfileNumber(ini, field,
                           f.kind == FieldKind::LowBattery ? lowBattery : settings.number(field));
    }
    ini.UpdateFile();
}
