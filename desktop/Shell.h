#pragma once
// Opens a document or a web address with the program the desktop has for it.
#include <QObject>
#include <QString>
#include <functional>

// Hands the document to the desktop. notTaken runs when the desktop has no
// program for it (or a local file is not there): at once, or on Linux up to
// a few seconds later, once the desktop's opener has given up, and then only
// while context lives. What a program that took it does is the desktop's
// business.
void ShellOpen(const QString &fileOrUrl, QObject *context = nullptr,
               std::function<void()> notTaken = {});

// Replaces the desktop, for tests: the handler answers whether it opened.
void SetShellHandler(std::function<bool(const QString &)> handler);
