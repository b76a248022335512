#include "common/Profiles.h"

#include "common/ProfileKeys.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/IntConv.h"

ProfileNumbers ReadProfileNumbers(const QString &path, const QByteArray &content) {
    const TIniFile ini(path, content);
    ProfileNumbers numbers;
    for (FieldId field : ProfileKeys)
        numbers[Index(field)] = ReadProfileValue(ini, field);
    return numbers;
}

FieldSet ApplyProfileNumbers(const ProfileNumbers &numbers, Settings &settings) {
    FieldSet defaulted;
    for (FieldId field : ProfileKeys) {
        const std::optional<qint32> &value = numbers[Index(field)];
        if (!value)
            defaulted.set(Index(field));
        // A number is limited to its range, a list index that names no item selects
        // nothing, and the low-battery number is taken as its text, outside the choices.
        settings.set(field, value.value_or(Info(field).profileDefault));
    }
    return defaulted;
}

FieldSet LoadSettings(const QString &path, Settings &settings) {
    const TIniFile ini(path);
    return ApplyProfileNumbers(ReadProfileNumbers(path, ini.Content()), settings);
}

namespace {
// The 42 keys of settings into ini. A box text that is no number raises before
// any key is written.
void writeKeys(TIniFile &ini, const Settings &settings) {
    const std::optional<qint32> lowBattery = TryStrToInt(settings.lowBattery());
    if (!lowBattery)
        throw EConvertError(QStringLiteral("The profile was not saved: \"%1\" holds \"%2\", which "
                                           "is not a whole number")
                                .arg(LabelName(FieldId::BasLowBat), settings.lowBattery()));
    for (FieldId field : ProfileKeys) {
        const FieldInfo &f = Info(field);
        WriteProfileNumber(ini, field,
                           f.kind == FieldKind::LowBattery ? *lowBattery : settings.number(field));
    }
}
} // namespace

void SaveSettings(const QString &path, const Settings &settings) {
    // The keys are written into the file's content in memory and the file is
    // replaced in one step, so that a failure cannot leave half a profile.
    TIniFile ini(path);
    writeKeys(ini, settings);
    ini.UpdateFile();
}

QByteArray NewProfileContent(const Settings &settings, const QStringList &comments) {
    QByteArray top;
    for (const QString &line : comments)
        top += "; " + line.toUtf8() + "\r\n";
    TIniFile ini(QString(), top);
    writeKeys(ini, settings);
    return ini.Content();
}
