#pragma once
// The profiles last loaded or saved, as the File menu offers them again: the
// newest first, each file once, at most RecentProfileCount of them.
#include <QStringList>

constexpr qsizetype RecentProfileCount = 8;

// recent with path first (as an absolute path); an earlier entry of the same
// file goes, and so does the oldest beyond the count.
QStringList WithRecentProfile(const QStringList &recent, const QString &path);

// recent without the entries of path's file.
QStringList WithoutRecentProfile(const QStringList &recent, const QString &path);

// The menu's text of each entry: its file name, or its whole path where another
// entry has the same file name.
QStringList RecentProfileLabels(const QStringList &recent);
