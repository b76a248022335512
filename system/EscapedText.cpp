#include "system/EscapedText.h"

QString EscapedText(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Doubling the backslash keeps texts distinct: a real ESC gives \x1b, while those four
        // characters typed out give \\x1b.
        if (code == u'\\')
            out += QStringLiteral("\\\\");
        else if (code < 0x20 || (code >= 0x7f && code < 0xa0) || !c.isPrint())
            out += (code > 0xff ? QStringLiteral("\\u%1") : QStringLiteral("\\x%1"))
                       .arg(code, code > 0xff ? 4 : 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
