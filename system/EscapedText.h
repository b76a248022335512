#pragma once
// Text from outside the tool (the controller's identity) as a person is shown
// it: a terminal or a label must not take its bytes for commands.
#include <QString>

// The text with every character that is not printable (control characters,
// among them ESC and the C1 controls 0x80 to 0x9F, and any other the system
// does not print) written as \x1b (two lowercase hex digits; \u200b for one
// above 0xff), and a backslash as \\, so that what is shown tells the bytes
// apart. Printable characters, 'é' among them, stay as they are.
QString EscapedText(const QString &text);
