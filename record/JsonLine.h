#pragma once
// One line of the service record read without building it: whether it is one
// well-formed JSON object, and where the values of its members stand in the
// line. A record of years is read in a moment this way; a line is built as a
// QJsonObject only when it is shown.
#include <QByteArrayView>
#include <QList>
#include <QString>

struct JsonMember {
    QByteArrayView key;   // as written, without its quotes
    QByteArrayView value; // as written: a string with its quotes, an object with its braces
};

struct JsonLine {
    // The object's members, in the order written; empty when it is damaged.
    QList<JsonMember> members;
    // Why the line is no JSON object, and where (counted from 1); empty when it is one.
    QString error;
    qsizetype errorAt = 0;

    bool ok() const { return error.isEmpty(); }
    // The value of the member key; empty when there is none.
    QByteArrayView value(QByteArrayView key) const;
};

// Reads line (without its newline) as one JSON object, as the JSON reader of
// Qt takes it (RFC 8259, with its leniencies: a control character or an
// unknown escape in a string, "1."), blanks around it allowed.
JsonLine ReadJsonLine(QByteArrayView line);
// The same into line, whose room for members is used again.
void ReadJsonLine(QByteArrayView text, JsonLine &line);

// The text of a JSON string value as written (with its quotes, escapes
// resolved); empty for any other value.
QString JsonText(QByteArrayView value);
