#include "desktop/MessageBoxes.h"

#include "desktop/Pictures.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace {
// Created on first use, so it can be set even while other static objects are still being
// constructed.
MessageHandler &handlerSlot() {
    static MessageHandler handler;
    return handler;
}

// Null means that the box shows no icon.
const char *iconPath(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return ":/images/messages/information.png";
    case MsgIcon::Warning:
        return ":/images/messages/warning.png";
    case MsgIcon::Error:
        return ":/images/messages/error.png";
    case MsgIcon::Question:
        return ":/images/messages/question.png";
    case MsgIcon::None:
        break;
    }
    return nullptr;
}

QMessageBox::StandardButton toStandard(MsgResult r) {
    switch (r) {
    case MsgResult::Yes:
        return QMessageBox::Yes;
    case MsgResult::No:
        return QMessageBox::No;
    case MsgResult::Close:
        return QMessageBox::Close;
    case MsgResult::Save:
        return QMessageBox::Save;
    case MsgResult::Discard:
        return QMessageBox::Discard;
    case MsgResult::Cancel:
        return QMessageBox::Cancel;
    case MsgResult::Write:
        // The box's own Apply button, worded for the write.
        return QMessageBox::Apply;
    case MsgResult::Ok:
    case MsgResult::OpenBackups:
        break;
    }
    return QMessageBox::Ok;
}

// A line to type into between the text and the buttons, where the box's own
// layout has the buttons.
QLineEdit *addInput(QMessageBox &box, const MessageRequest &request) {
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    auto *buttons = box.findChild<QDialogButtonBox *>();
    const int at = grid && buttons ? grid->indexOf(buttons) : -1;
    if (at < 0)
        return nullptr;
    int row, column, rows, columns;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    auto *line = new QWidget(&box);
    auto *caption = new QLabel(request.inputCaption, line);
    auto *edit = new QLineEdit(*request.input, line);
    edit->setObjectName(QStringLiteral("edMessageInput"));
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 36);
    edit->setAccessibleName(request.inputCaption);
    caption->setBuddy(edit);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(edit, 1);
    grid->removeWidget(buttons);
    // Under the text and the icon, as wide as the box.
    grid->addWidget(line, row, 0, 1, std::max(1, grid->columnCount()));
    grid->addWidget(buttons, row + 1, column, rows, columns);
    return edit;
}
} // namespace

// An empty handler brings the real boxes back.
void SetMessageHandler(MessageHandler handler) {
    handlerSlot() = std::move(handler);
}

MsgResult ShowMessage(const MessageRequest &request) {
    if (handlerSlot())
        return handlerSlot()(request);

    QMessageBox box(request.owner);
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    // Our own icons, in the look of the window's other pictures; the box's
    // accessible description carries the text, so a screen reader reads it out
    // when the box announces itself.
    if (const char *icon = iconPath(request.icon))
        box.setIconPixmap(RenderedPicture(QLatin1String(icon), box.devicePixelRatioF()));
    box.setAccessibleName(request.caption);
    box.setAccessibleDescription(request.text);
    QAbstractButton *openBackups = nullptr;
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
    case MsgButtons::SaveDiscardCancel:
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Each within reach of the keyboard, as on every system.
        box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MsgButtons::WriteCancel:
        box.setStandardButtons(QMessageBox::Apply | QMessageBox::Cancel);
        box.button(QMessageBox::Apply)->setText(QStringLiteral("&Write"));
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MsgButtons::OkOpenBackups:
        box.setStandardButtons(QMessageBox::Ok);
        openBackups =
            box.addButton(QStringLiteral("Open &Backups Folder"), QMessageBox::ActionRole);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    box.setDefaultButton(toStandard(request.defaultButton));
    QLineEdit *input = request.input ? addInput(box, request) : nullptr;
    const int chosen = box.exec();
    if (input)
        *request.input = input->text();
    if (openBackups && box.clickedButton() == openBackups)
        return MsgResult::OpenBackups;
    switch (chosen) {
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Close:
        return MsgResult::Close;
    case QMessageBox::Save:
        return MsgResult::Save;
    case QMessageBox::Discard:
        return MsgResult::Discard;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Apply:
        return MsgResult::Write;
    default:
        return MsgResult::Ok;
    }
}
