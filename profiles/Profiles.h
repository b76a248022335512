#pragma once
// Settings to and from profile files.
#include "settings/Settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The numbers a profile holds for the 42 keys, as the file gives them: nothing
// where a key is missing or its text is no number.
using ProfileNumbers = std::array<std::optional<qint32>, FieldCount>;

// The numbers of the profile content (the file at path holding content).
// Raises ENotProfileFile naming the encoding when the content is text of
// two or four bytes a character (UTF-16, UTF-32), which holds no key a profile
// reader can find.
ProfileNumbers ReadProfileNumbers(const QString &path, const QByteArray &content);

// True when numbers hold a number for any of the profile's keys. A file that
// holds none is no profile (a file picked by mistake): loading it would only
// give every field its default, and writing it would send those.
bool HoldsProfileKey(const ProfileNumbers &numbers);
// The refusal of the file at path that holds none of the keys.
QString NoProfileKeyRefusal(const QString &path);

// Sets the 42 fields of settings from numbers, each as its field takes it and
// within the bounds of settings.identity (the current limit within the
// controller's maximum current); a key without a number gives its default.
// Returns the fields that took their default.
FieldSet ApplyProfileNumbers(const ProfileNumbers &numbers, Settings &settings);

// Reads the 42 profile keys from the file at path into settings, each as its
// field takes it; a missing file, section or key, or a value that is no number,
// gives the key's default. Returns the fields that took their default. Raises
// ENotProfileFile as ReadProfileNumbers does.
FieldSet LoadSettings(const QString &path, Settings &settings);

// Why settings cannot be saved: the field to show and the message.
struct SaveRefusal {
    FieldId field;
    QString message;
};
// The first field, in catalogue order, whose text is no whole number (the
// low-battery box, a number field): "The profile was not saved: "Current Limit
// [A]" holds "12.5", which is not a whole number"; nothing when every field
// holds a number.
std::optional<SaveRefusal> RefuseSave(const Settings &settings);

// Writes the 42 profile keys of settings into the file at path and replaces the
// file in one step. Raises EConvertError with RefuseSave's message when a field
// holds no number (the file is not touched) and EIniFileError when the file cannot be written
// (the old file stays as it was, no new file is created).
void SaveSettings(const QString &path, const Settings &settings);

// The content of a new profile file holding settings, opened by comment lines
// ("; " and each comment, which holds no line break). Raises EConvertError as
// SaveSettings does.
QByteArray NewProfileContent(const Settings &settings, const QStringList &comments);
