#pragma once
// The keys of the commands beyond the menu's own (Ctrl+S Save, Ctrl+L Load,
// Alt+X Exit, F1 Help File, F5 the port rescan). None clashes with those five,
// with Undo and Redo, or with the keys a field takes while it is typed in
// (Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z). Ctrl+R and Ctrl+H mean Refresh and
// Replace in some programs; a window without documents has neither.
#include <QKeySequence>

class QWidget;

namespace CommandKeys {
// One key for both: only one of Connect and Disconnect is offered at a time.
inline const QKeySequence ConnectOrDisconnect{Qt::CTRL | Qt::Key_K};
inline const QKeySequence ReadFlash{Qt::CTRL | Qt::Key_R};
// A write changes the controller: it takes Shift as well, and Ctrl+W, which
// closes a window on most desktops, does nothing here.
inline const QKeySequence WriteFlash{Qt::CTRL | Qt::SHIFT | Qt::Key_W};
inline const QKeySequence Compare{Qt::CTRL | Qt::Key_D};
inline const QKeySequence History{Qt::CTRL | Qt::Key_H};
} // namespace CommandKeys

// The tooltip of w as it shows: its hint followed by key, "Read all settings
// from controller (Ctrl+R)".
void ShowKeyInTip(QWidget *w, const QKeySequence &key);

// The tooltip of a number field says that Tab, not Enter, moves on.
void ShowTabInTip(QWidget *numberField);

// The line a number field's tooltip ends with.
QString TabMovesOnText();
