/*
 * Ends a failure message with a full stop where needed and shows it in an error box.
 */
#include "app/GeneralErrorBox.h"

#include "desktop/MessageBoxes.h"

#include <QCoreApplication>

QString WithFullStop(const QString &message) {
    // The empty test comes first, as back() needs a character.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void ShowGeneralError(const QString &message) {
    // A failure inside the box itself must not escape either.
    try {
        ShowMessage({nullptr, QCoreApplication::applicationName(), WithFullStop(message),
                     MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok});
    } catch (...) {
    }
}
