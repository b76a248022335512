#pragma once
#include <QString>

// The application title: the task-bar name and the caption of the general error box.
inline QString ApplicationTitle() {
    return QStringLiteral("Tamsel - Quorvel Configuration Tool");
}
