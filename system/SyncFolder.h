#pragma once
// Puts a folder's list of names on the disk, so that a file just made or named
// there survives a power cut. Where a file system cannot, the file is still
// there, only not yet surely on the disk: nothing more can be done about it.
#include <QString>

void SyncFolder(const QString &folder);
