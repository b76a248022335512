/*
 * Turns part of a receive buffer into text, keeping zero bytes as characters.
 */
#include "serial/CommonFunctions.h"
#include "protocol/Frames.h"

QString BytesToText(const TRxBuffer &buf, int start, int count) {
    if (start < 0 || start >= TRxBuffer::Size)
        return QString();
    int available = TRxBuffer::Size - start;
    // A zero, negative or too large count leaves the whole rest of the buffer.
    if (count > 0 && count < available)
        available = count;
    QString text;
    text.reserve(available);
    for (int i = 0; i < available; ++i)
        text.append(QChar(char16_t(buf[start + i])));
    return text;
}
