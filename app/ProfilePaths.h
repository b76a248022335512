#pragma once
// The parts of a profile path that the File menu works with. The separators are
// the platform's: "/" here, "\", "/" and ":" on Windows.
#include <QString>
#include <functional>

// The text after the last separator, extension included.
QString FileNamePart(const QString &path);

// The name itself when its extension (from the last "." after the last
// separator) is ".el" in exactly that letter case; otherwise the name + ".el".
QString WithProfileExtension(const QString &name);

// The folder of the user's profiles, which Save As and Load open and where the
// default profile is read at start. It is the program's own Profiles folder
// (programProfiles) when the user may write there, as in a portable folder or a
// build; under /opt or Program Files it is the administrator's, and the user's
// profiles live in "Quorvel Profiles" in the user's documents instead, made on
// first use with a copy of the program's DefaultProfile.el. A folder the
// Windows installer put the program in counts as the administrator's even
// where this user could write in it. When the documents folder cannot be made
// either, the program's folder it stays.
QString UserProfilesFolder(const QString &programProfiles);

// The name of the user's profiles folder in the documents folder.
QString DocumentsProfilesName();

// Whether the user may write in a folder: found out once a run by creating a
// file there, until replaced. Root writes anywhere, so tests give the answer
// here.
void SetFolderWritableSource(std::function<bool(const QString &)> source);
// The user's documents folder: the system's until replaced, for tests.
void SetDocumentsFolderSource(std::function<QString()> source);
