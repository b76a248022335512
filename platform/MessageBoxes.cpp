/*
 * Puts a message request to the user and returns the answer as a MsgResult. A handler installed
 * through SetMessageHandler takes every request in place of the Qt box; otherwise ShowMessage
 * builds a modal box, runs it and maps the pressed button back.
 */
#include "platform/MessageBoxes.h"

#include <QMessageBox>

namespace {
// The local static is built on first use, so a handler can be installed even during static
// initialisation.
MessageHandler &handlerSlot() {
    static MessageHandler handler;
    return handler;
}

QMessageBox::StandardButton toStandard(MsgResult r) {
    switch (r) {
    case MsgResult::Yes:
        return QMessageBox::Yes;
    case MsgResult::No:
        return QMessageBox::No;
    case MsgResult::Close:
        return QMessageBox::Close;
    case MsgResult::Ok:
        break;
    }
    return QMessageBox::Ok;
}
} // namespace

// An empty handler brings the Qt box back.
void SetMessageHandler(MessageHandler handler) {
    handlerSlot() = std::move(handler);
}

MsgResult ShowMessage(const MessageRequest &request) {
    if (handlerSlot())
        return handlerSlot()(request);

    QMessageBox box(request.owner);
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    switch (request.icon) {
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    switch (request.buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MsgButtons::Close:
        box.setStandardButtons(QMessageBox::Close);
        break;
    }
    // This has to follow setStandardButtons: Qt ignores a default button that the box does not
    // hold.
    box.setDefaultButton(toStandard(request.defaultButton));
    // Escape counts as the box's escape button, so a Yes/No box gives No.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Close:
        return MsgResult::Close;
    default:
        return MsgResult::Ok;
    }
}
