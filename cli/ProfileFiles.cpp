#include "cli/ProfileFiles.h"

#include "cli/FieldTable.h"
#include "profiles/FileCheck.h"
#include "profiles/Profiles.h"
#include "profiles/WholeFile.h"
#include "settings/FieldCatalogue.h"
#include "system/Exceptions.h"

#include <QTemporaryDir>

LoadedProfile LoadProfile(const QString &path) {
    const WholeFileRead file = ReadWholeFile(path);
    switch (file.state) {
    case WholeFileRead::Missing:
        throw EError(QStringLiteral("File \"%1\" not found!").arg(path));
    case WholeFileRead::Refused:
        throw ENotProfileFile(file.refusal);
    case WholeFileRead::Unreadable:
        throw EError(QStringLiteral("\"%1\" cannot be read").arg(path));
    case WholeFileRead::Read:
        break;
    }
    LoadedProfile profile;
    // Parses the content already in memory; path is not opened a second time.
    profile.numbers = ReadProfileNumbers(path, file.content);
    // Checked before the numbers are applied, because afterwards defaults would fill the gaps and
    // the result would look like a real profile.
    if (!HoldsProfileKey(profile.numbers))
        throw EError(NoProfileKeyRefusal(path));
    profile.defaulted = ApplyProfileNumbers(profile.numbers, profile.settings);
    return profile;
}

Settings ForController(const LoadedProfile &profile, const ControllerIdentity &identity) {
    Settings settings;
    // Must precede ApplyProfileNumbers, which takes the bounds from the identity in settings. If
    // the file holds a current limit of 30 and the controller takes 18, the result is 18 and
    // BoundWarnings reports 30 taken as 18.
    settings.identity = identity;
    ApplyProfileNumbers(profile.numbers, settings);
    return settings;
}

QStringList DefaultedKeyWarnings(const QString &path, const LoadedProfile &profile) {
    QStringList warnings;
    for (const FieldInfo &f : Catalogue)
        if (profile.defaulted.test(Index(f.id)))
            warnings << QStringLiteral("%1: [%2] %3 is missing or no number: %4 takes %5")
                            .arg(path, QString::fromLatin1(f.section), QString::fromLatin1(f.key),
                                 FieldTitle(f.id), ShownValue(profile.settings, f.id));
    return warnings;
}

QStringList BoundWarnings(const QString &path, const Settings &asFile, const Settings &bound) {
    QStringList warnings;
    for (const FieldDifference &d : Differences(asFile, bound))
        warnings << QStringLiteral(
                        "%1: %2 holds %3, more than this controller takes; it is taken as %4")
                        .arg(path, FieldTitle(d.field), d.before, d.after);
    return warnings;
}

void SaveNewProfile(const QString &path, const Settings &settings) {
    if (!ProfileFileExists(path)) {
        SaveSettings(path, settings);
        return;
    }
    // The content the window's Save gives a new file, then the old file replaced
    // by it in one step.
    const QTemporaryDir dir;
    if (!dir.isValid())
        throw EIniFileError(QStringLiteral("Unable to write to %1").arg(path));
    // Written in a temporary folder that is removed when dir goes out of scope, so a failure in
    // this step leaves the file at path untouched.
    const QString fresh = dir.filePath(QStringLiteral("new.el"));
    SaveSettings(fresh, settings);
    SaveWholeFile(path, ReadWholeFile(fresh).content);
}
