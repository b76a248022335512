/*
 * Maps catalogue fields to their INI keys, converting between stored text and numbers.
 */
#include "profiles/ProfileKeys.h"

#include "profiles/IniFile.h"
#include "system/IntConv.h"

std::optional<qint32> ReadProfileValue(const TIniFile &ini, FieldId field) {
    const FieldInfo &f = Info(field);
    // A missing key reads as empty text, so it too gives nothing.
    return TryStrToInt(ini.ReadString(QLatin1String(f.section), QLatin1String(f.key)));
}

qint32 ReadProfileNumber(const TIniFile &ini, FieldId field) {
    return ReadProfileValue(ini, field).value_or(Info(field).profileDefault);
}

void WriteProfileNumber(TIniFile &ini, FieldId field, qint32 value) {
    const FieldInfo &f = Info(field);
    // Changes the content in memory only; UpdateFile writes the file.
    ini.WriteString(QLatin1String(f.section), QLatin1String(f.key), QString::number(value));
}
