#pragma once
// Opens a document or a web address with the program the desktop has for it.
// Failures are the desktop's business: nothing is reported.
#include <QString>
#include <functional>

void ShellOpen(const QString &fileOrUrl);

// Replaces the desktop, for tests.
void SetShellHandler(std::function<void(const QString &)> handler);
