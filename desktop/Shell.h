#pragma once
// Opens a document or a web address with the program the desktop has for it.
#include <QString>
#include <functional>

// Whether the desktop took the document: false when it has no program for it
// (or a local file is not there). What the program then does with it is the
// desktop's business.
bool ShellOpen(const QString &fileOrUrl);

// Replaces the desktop, for tests: the handler answers whether it opened.
void SetShellHandler(std::function<bool(const QString &)> handler);
