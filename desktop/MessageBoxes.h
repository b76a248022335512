#pragma once
// Every message box of the tool goes through ShowMessage, so that tests can see
// and answer them without a person.
#include <QString>
#include <functional>

class QWidget;

enum class MsgIcon { None, Information, Warning, Error, Question };
// OkOpenBackups: Ok, and "Open Backups Folder" beside it.
enum class MsgButtons { Ok, YesNo, Close, SaveDiscardCancel, WriteCancel, OkOpenBackups };
enum class MsgResult { Ok, Yes, No, Close, Save, Discard, Cancel, Write, OpenBackups };

struct MessageRequest {
    QWidget *owner = nullptr;
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgResult defaultButton = MsgResult::Ok;
    // A line to type into under the text, with its caption: it starts with
    // what input holds, and input holds what was typed once the box closes.
    // None for most boxes.
    QString *input = nullptr;
    QString inputCaption = {};
};

// Shows a modal box (its event loop keeps dispatching) and returns the button chosen.
MsgResult ShowMessage(const MessageRequest &request);

// Replaces the real boxes, for tests; an empty handler restores them.
using MessageHandler = std::function<MsgResult(const MessageRequest &)>;
void SetMessageHandler(MessageHandler handler);
