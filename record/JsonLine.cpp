#include "record/JsonLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <cctype>
#include <cstring>

namespace {
constexpr int DeepestNesting = 64;

class Reader {
public:
    explicit Reader(QByteArrayView text) : at_(text.data()), begin_(at_), end_(at_ + text.size()) {}

    void read(JsonLine &line) {
        line.members.clear();
        line.error.clear();
        line.errorAt = 0;
        blanks();
        if (!object(0, &line.members) || (blanks(), at_ != end_ && fail("text after the object"))) {
            line.members.clear();
            line.error = error_.isEmpty() ? QStringLiteral("no JSON object") : error_;
            line.errorAt = errorAt_;
        }
    }

private:
    bool fail(const char *why) {
        if (error_.isEmpty()) {
            error_ = QString::fromLatin1(why);
            errorAt_ = at_ - begin_ + 1;
        }
        return false;
    }

    void blanks() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\r' || *at_ == '\n'))
            ++at_;
    }

    bool take(char c) {
        if (at_ == end_ || *at_ != c)
            return false;
        ++at_;
        return true;
    }

    bool string() {
        if (!take('"'))
            return fail("a string was expected");
        while (at_ != end_) {
            const auto c = static_cast<unsigned char>(*at_++);
            if (c == '"')
                return true;
            if (c < 0x20)
                return fail("a control character in a string");
            if (c != '\\')
                continue;
            if (at_ == end_)
                break;
            const char escaped = *at_++;
            if (escaped == 'u') {
                for (int i = 0; i < 4; ++i, ++at_)
                    if (at_ == end_ || !std::isxdigit(static_cast<unsigned char>(*at_)))
                        return fail("a bad \\u escape");
            } else if (!std::strchr("\"\\/bfnrt", escaped) || escaped == 0) {
                return fail("a bad escape");
            }
        }
        return fail("the string does not end");
    }

    bool digits() {
        const char *from = at_;
        while (at_ != end_ && *at_ >= '0' && *at_ <= '9')
            ++at_;
        return at_ != from || fail("a digit was expected");
    }

    bool number() {
        take('-');
        if (take('0')) {
            // A leading zero stands alone.
        } else if (!digits()) {
            return false;
        }
        if (take('.') && !digits())
            return false;
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (!take('+'))
                take('-');
            if (!digits())
                return false;
        }
        return true;
    }

    bool literal(const char *word) {
        const qsizetype length = qsizetype(std::strlen(word));
        if (end_ - at_ < length || std::memcmp(at_, word, std::size_t(length)) != 0)
            return fail("a value was expected");
        at_ += length;
        return true;
    }

    bool value(int depth) {
        if (at_ == end_)
            return fail("a value was expected");
        switch (*at_) {
        case '{':
            return object(depth + 1, nullptr);
        case '[':
            return array(depth + 1);
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    bool array(int depth) {
        if (depth > DeepestNesting)
            return fail("nested too deep");
        take('[');
        blanks();
        if (take(']'))
            return true;
        for (;;) {
            blanks();
            if (!value(depth))
                return false;
            blanks();
            if (take(']'))
                return true;
            if (!take(','))
                return fail("',' or ']' was expected");
        }
    }

    // An object; its members go into members when it is the line's own.
    bool object(int depth, QList<JsonMember> *members) {
        if (depth > DeepestNesting)
            return fail("nested too deep");
        if (!take('{'))
            return fail("an object was expected");
        blanks();
        if (take('}'))
            return true;
        for (;;) {
            blanks();
            const char *key = at_;
            if (!string())
                return false;
            const char *keyEnd = at_;
            blanks();
            if (!take(':'))
                return fail("':' was expected");
            blanks();
            const char *from = at_;
            if (!value(depth))
                return false;
            if (members)
                members->append(
                    {QByteArrayView(key + 1, keyEnd - key - 2), QByteArrayView(from, at_ - from)});
            blanks();
            if (take('}'))
                return true;
            if (!take(','))
                return fail("',' or '}' was expected");
        }
    }

    const char *at_;
    const char *begin_;
    const char *end_;
    QString error_;
    qsizetype errorAt_ = 0;
};

bool plain(QByteArrayView text) {
    for (char c : text)
        if (c == '\\')
            return false;
    return true;
}
} // namespace

QByteArrayView JsonLine::value(QByteArrayView key) const {
    for (const JsonMember &m : members)
        if (m.key == key)
            return m.value;
    return {};
}

JsonLine ReadJsonLine(QByteArrayView text) {
    JsonLine line;
    Reader(text).read(line);
    return line;
}

void ReadJsonLine(QByteArrayView text, JsonLine &line) {
    Reader(text).read(line);
}

QString JsonText(QByteArrayView value) {
    if (value.size() < 2 || value.front() != '"')
        return QString();
    const QByteArrayView inner = value.sliced(1, value.size() - 2);
    if (plain(inner))
        return QString::fromUtf8(inner);
    // Escapes are rare: the JSON reader resolves them.
    const QByteArray array = QByteArray("[") + value.toByteArray() + ']';
    return QJsonDocument::fromJson(array).array().at(0).toString();
}
