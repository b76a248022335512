#include "profiles/Profiles.h"

#include "profiles/IniFile.h"
#include "profiles/ProfileKeys.h"
#include "system/Exceptions.h"
#include "system/IntConv.h"

#include <algorithm>

namespace {
// The encoding of text whose characters take two or four bytes, by its byte
// order mark or, without one, by the zero bytes an ASCII character leaves in
// them; nullptr for text of single bytes (ASCII, UTF-8, Latin-1).
const char *wideEncoding(const QByteArray &content) {
    const QByteArrayView head =
        QByteArrayView(content).first(std::min<qsizetype>(content.size(), 64));
    const auto marked = [&head](const char *mark, qsizetype size) {
        return head.startsWith(QByteArrayView(mark, size));
    };
    if (marked("\xFF\xFE\0\0", 4))
        return "UTF-32 (little-endian)";
    if (marked("\0\0\xFE\xFF", 4))
        return "UTF-32 (big-endian)";
    if (marked("\xFF\xFE", 2))
        return "UTF-16 (little-endian)";
    if (marked("\xFE\xFF", 2))
        return "UTF-16 (big-endian)";
    // Without a mark: no character of the head leaves its low byte zero, and
    // most leave all others zero, as ASCII characters do.
    const auto wide = [&head](qsizetype width, bool littleEndian) {
        const qsizetype count = head.size() / width;
        const qsizetype low = littleEndian ? 0 : width - 1;
        qsizetype ascii = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const QByteArrayView unit = head.sliced(i * width, width);
            if (unit[low] == 0)
                return false;
            bool highZero = true;
            for (qsizetype b = 0; b < width; ++b)
                highZero = highZero && (b == low || unit[b] == 0);
            ascii += highZero ? 1 : 0;
        }
        return count > 0 && 2 * ascii > count;
    };
    if (wide(4, true))
        return "UTF-32 (little-endian)";
    if (wide(4, false))
        return "UTF-32 (big-endian)";
    if (wide(2, true))
        return "UTF-16 (little-endian)";
    if (wide(2, false))
        return "UTF-16 (big-endian)";
    return nullptr;
}
} // namespace

ProfileNumbers ReadProfileNumbers(const QString &path, const QByteArray &content) {
    if (const char *encoding = wideEncoding(content))
        throw ENotProfileFile(
            QStringLiteral("\"%1\" is not a profile: it is text in %2, and a profile is text "
                           "in ASCII or UTF-8")
                .arg(path, QLatin1String(encoding)));
    const TIniFile ini(path, content);
    ProfileNumbers numbers;
    for (FieldId field : ProfileKeys)
        numbers[Index(field)] = ReadProfileValue(ini, field);
    return numbers;
}

bool HoldsProfileKey(const ProfileNumbers &numbers) {
    return std::any_of(ProfileKeys.begin(), ProfileKeys.end(),
                       [&numbers](FieldId field) { return numbers[Index(field)].has_value(); });
}

QString NoProfileKeyRefusal(const QString &path) {
    return QStringLiteral("\"%1\" is not a profile: it holds none of a profile's keys").arg(path);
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

std::optional<SaveRefusal> RefuseSave(const Settings &settings) {
    const FieldSet nonNumbers = settings.nonNumberFields();
    for (const FieldInfo &f : Catalogue) {
        std::optional<QString> text;
        if (f.kind == FieldKind::LowBattery && !TryStrToInt(settings.lowBattery()))
            text = settings.lowBattery();
        else if (nonNumbers.test(Index(f.id)))
            text = settings.nonNumberText(f.id);
        if (text)
            return SaveRefusal{f.id, QStringLiteral("The profile was not saved: ") +
                                         NotWholeNumberText(f.id, *text)};
    }
    return std::nullopt;
}

namespace {
// The 42 keys of settings into ini. A field that holds no number raises before
// any key is written.
void writeKeys(TIniFile &ini, const Settings &settings) {
    if (const std::optional<SaveRefusal> refusal = RefuseSave(settings))
        throw EConvertError(refusal->message);
    for (FieldId field : ProfileKeys) {
        const FieldInfo &f = Info(field);
        WriteProfileNumber(ini, field,
                           f.kind == FieldKind::LowBattery ? StrToInt(settings.lowBattery())
                                                           : settings.number(field));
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
