/*
 * Parses in one pass from left to right: blanks, sign, hexadecimal marker, digits. TryStrToInt
 * reports a bad text as an empty result, and StrToInt turns that into an exception.
 */
#include "system/IntConv.h"

#include "system/Exceptions.h"

namespace {
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
} // namespace

std::optional<qint32> TryStrToInt(const QString &text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Stops an empty text, blanks alone or a lone sign before text[i] is read.
    if (i >= n)
        return std::nullopt;

    bool hex = false;
    if (text[i] == u'$' || text[i] == u'x' || text[i] == u'X') {
        hex = true;
        ++i;
    } else if (text[i] == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;

    if (hex) {
        quint64 pattern = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                return std::nullopt;
            // Leading zeros do not count, so "$0000000001" is accepted as 1 despite its ten
            // digits.
            if (significant > 0 || d != 0)
                ++significant;
            if (significant > 8)
                return std::nullopt;
            pattern = (pattern << 4) | quint64(d);
        }
        // The top bit becomes the sign: "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives 1.
        const auto value = qint32(quint32(pattern));
        // Negating the pattern wraps like the 32-bit arithmetic it stands for.
        return negative ? qint32(0u - quint32(value)) : value;
    }

    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        value = value * 10 + (u - '0');
        // Testing after each digit keeps value far from overflowing 64 bits. 2147483648 itself
        // must pass here, because with a minus sign it is the lowest 32-bit number; the range test
        // below refuses it without one.
        if (value > qint64(2147483648))
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647 || value < -qint64(2147483648))
        return std::nullopt;
    return qint32(value);
}

qint32 StrToInt(const QString &text) {
    if (const auto v = TryStrToInt(text))
        return *v;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}
