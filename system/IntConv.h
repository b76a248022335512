#pragma once
// The whole-number conversion used for every text the user or a profile gives us:
// leading blanks, an optional sign, then decimal digits within 32 bits or a
// hexadecimal marker ("$", "x", "X", "0x", "0X") with up to eight significant
// digits taken as a 32-bit pattern. Nothing may follow the digits.
#include <QString>
#include <optional>

std::optional<qint32> TryStrToInt(const QString &text);

// As TryStrToInt, but a text that is no number raises EConvertError
// "'<text>' is not a valid integer value".
qint32 StrToInt(const QString &text);
