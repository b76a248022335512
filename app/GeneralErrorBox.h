#pragma once
// The box that shows every failure no handler catches, and the guard that every
// event handler of the window runs in: no exception crosses Qt's event dispatch.
#include <QString>

// The message with a full stop appended when its last character's code is above
// that of the full stop ("Error opening serial port" gains one, "done!" does not).
QString WithFullStop(const QString &message);

// Caption the application title, the error icon, one OK button.
void ShowGeneralError(const QString &message);

// Runs f; a failure it raises is shown in the general error box and goes no further.
template <class F> void Guarded(F &&f) noexcept;

#include "system/Exceptions.h"
#include <exception>

template <class F> void Guarded(F &&f) noexcept {
    try {
        f();
    } catch (const EError &e) {
        ShowGeneralError(e.message());
    } catch (const std::exception &e) {
        ShowGeneralError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowGeneralError(QStringLiteral("Unknown failure"));
    }
}
