/*
 * Runs file dialogs through one handler shared by the whole process; without a handler, Execute
 * behaves as if the user had cancelled.
 */
#include "platform/FileDialogs.h"

namespace {
FileDialogHandler &handlerSlot() {
    static FileDialogHandler handler;
    return handler;
}
} // namespace

void SetFileDialogHandler(FileDialogHandler handler) {
    handlerSlot() = std::move(handler);
}

bool TFileDialog::Execute(QWidget *) {
    if (!handlerSlot())
        return false;
    const std::optional<QString> name = handlerSlot()(*this);
    if (!name)
        return false;
    // Set before OnCanClose runs, so the callback sees the new name; a veto does not restore the
    // old one.
    FileName = *name;
    bool canClose = true;
    if (OnCanClose)
        OnCanClose(*this, canClose);
    return canClose;
}
