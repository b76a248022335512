#pragma once
// What stands at a profile's path, told from the file system's entry alone. The
// check opens nothing, so a named pipe or a device at the path cannot block it.
// A profile is read and written only when a plain file stands there (a link
// counts as its target) and that file is no larger than MaxProfileSize.
#include <QString>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// A profile written by the tool is under 2 KB (42 short keys); comments and notes
// added by hand keep it far below this bound. A load or a save of a file of this
// size takes about a tenth of a second at worst (nothing but short key lines;
// bench_profile_files), so the window hardly waits on it. Anything larger is no
// profile (a log, a disk image, a video picked by mistake) and would hold the
// window for seconds while filling the memory.
constexpr qint64 MaxProfileSize = 1024 * 1024;

struct FileCheck {
    enum Verdict {
        Nothing,     // nothing stands at the path (a dangling link included)
        ProfileFile, // a plain file within the bound
        Refused,     // anything else: see refusal
    };
    Verdict verdict = Nothing;
    // Names the path and says why it is no profile file; empty unless Refused.
    QString refusal;
#ifdef Q_OS_UNIX
    // The file's status (of the link's target), when something stands there.
    struct stat status {};
#endif
};

// What stands at path.
FileCheck CheckProfileFile(const QString &path);
#ifdef Q_OS_UNIX
// The same for the file opened as fd from path: by the time it was opened, the
// path may name something else than what was checked.
FileCheck CheckOpenedProfileFile(const QString &path, int fd);
#endif

// The refusal of a file of size bytes at path; empty when the size is within the bound.
QString SizeRefusal(const QString &path, qint64 size);

// True when a profile file stands at path, false when nothing does. Raises
// ENotProfileFile with the refusal when something else stands there.
bool ProfileFileExists(const QString &path);
