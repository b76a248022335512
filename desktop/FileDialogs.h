#pragma once
// Open and save dialogs with a close query: when the user confirms a name, the
// dialog's FileName holds its full path and OnCanClose runs before it closes.
#include <QString>
#include <functional>
#include <optional>

class QWidget;

class TFileDialog {
public:
    enum Kind { Open, Save };
    explicit TFileDialog(Kind kind) : kind(kind) {}

    Kind kind;
    QString Title;
    // "Description|pattern" pairs separated by "|".
    QString Filter;
    QString DefaultExt;
    QString InitialDir;
    QString FileName;
    // Runs inside the dialog's event handling: it must not throw.
    std::function<void(TFileDialog &Sender, bool &CanClose)> OnCanClose;

    // Shows the dialog modally; true when a name was confirmed and accepted.
    bool Execute(QWidget *owner);
};

// Replaces the real dialogs, for tests: the handler answers the confirmed full
// path, or nothing for Cancel.
using FileDialogHandler = std::function<std::optional<QString>(const TFileDialog &)>;
void SetFileDialogHandler(FileDialogHandler handler);
