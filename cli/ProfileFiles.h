#pragma once
// Profiles as the commands take and give them: loaded as the window's Load does,
// refused where the window would refuse or where no profile stands, and saved
// as a new file.
#include "profiles/Profiles.h"
#include "settings/Settings.h"

#include <QString>
#include <QStringList>

struct LoadedProfile {
    Settings settings;      // as loaded with no controller connected
    ProfileNumbers numbers; // as the file holds them
    FieldSet defaulted;     // the keys that were missing or no number
};

// Loads the profile at path, reading the file once. Raises EError with the
// message when nothing, or something else than a profile file, stands at path,
// when the file cannot be read, and when it holds none of the profile's keys (a
// file picked by mistake would write the defaults).
LoadedProfile LoadProfile(const QString &path);

// The profile as loaded for the controller of identity (whose maximum current
// bounds the current limit, as in the window once connected), from the numbers
// read before: the file is not read again.
Settings ForController(const LoadedProfile &profile, const ControllerIdentity &identity);

// One warning per key that took its default.
QStringList DefaultedKeyWarnings(const QString &path, const LoadedProfile &profile);

// One warning per value that the connected controller's bounds changed: the
// profile as in the file (asFile), and as loaded for the controller (bound).
QStringList BoundWarnings(const QString &path, const Settings &asFile, const Settings &bound);

// Saves settings into path as the window's Save does into a new file: a file
// already there is replaced in one step, and nothing of its old content stays.
// Raises EError with the window's message when it cannot be saved.
void SaveNewProfile(const QString &path, const Settings &settings);
