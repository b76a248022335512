#include "record/JsonLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <array>
#include <cctype>
#include <cstring>

namespace {
// As deep as the JSON reader goes.
constexpr int DeepestNesting = 1024;

// The bytes a string's plain run stops at: its end, an escape, and the bytes
// of a character beyond ASCII, whose UTF-8 is checked.
constexpr std::array<bool, 256> StringStops = [] {
    std::array<bool, 256> stops{};
    stops['"'] = stops['\\'] = true;
    for (int c = 0x80; c < 0x100; ++c)
        stops[std::size_t(c)] = true;
    return stops;
}();

class Reader {
public:
    explicit Reader(QByteArrayView text) : at_(text.data()), begin_(at_), end_(at_ + text.size()) {}

    void read(JsonLine &line) {
        line.members.clear();
        line.error.clear();
        line.errorAt = 0;
        blanks();
        if (!object(0, &line.members) ||
            (blanks(), at_ != end_ && !fail("text after the object"))) {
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
            while (at_ != end_ && !StringStops[static_cast<unsigned char>(*at_)])
                ++at_;
            if (at_ == end_)
                break;
            const auto c = static_cast<unsigned char>(*at_);
            if (c >= 0x80) {
                if (!character())
                    return fail("a string that is no UTF-8");
                continue;
            }
            if (*at_++ == '"')
                return true;
            // An escape: four hex digits after \u, any other character after
            // the backslash as the JSON reader takes it.
            if (at_ == end_)
                break;
            if (*at_++ == 'u')
                for (int i = 0; i < 4; ++i, ++at_)
                    if (at_ == end_ || !std::isxdigit(static_cast<unsigned char>(*at_)))
                        return fail("a bad \\u escape");
        }
        return fail("the string does not end");
    }

    // One character beyond ASCII in UTF-8: no overlong form, no surrogate,
    // nothing beyond U+10FFFF.
    bool character() {
        const auto byte = [this](qsizetype i) {
            return end_ - at_ > i ? static_cast<unsigned char>(at_[i]) : 0u;
        };
        const unsigned lead = byte(0);
        const auto follows = [&](qsizetype i, unsigned low = 0x80, unsigned high = 0xBF) {
            return byte(i) >= low && byte(i) <= high;
        };
        int length = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = follows(1) ? 2 : 0;
        else if (lead == 0xE0)
            length = follows(1, 0xA0) && follows(2) ? 3 : 0;
        else if (lead == 0xED)
            length = follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
        else if (lead >= 0xE1 && lead <= 0xEF)
            length = follows(1) && follows(2) ? 3 : 0;
        else if (lead == 0xF0)
            length = follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
        else if (lead >= 0xF1 && lead <= 0xF3)
            length = follows(1) && follows(2) && follows(3) ? 4 : 0;
        else if (lead == 0xF4)
            length = follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
        at_ += length;
        return length > 0;
    }

    // A number as the JSON reader reads one: a sign, digits (one zero alone),
    // a fraction and an exponent, each of them optional, whose text must then
    // read as a whole number or a double within range.
    bool number() {
        const char *from = at_;
        const auto digits = [this] {
            while (at_ != end_ && *at_ >= '0' && *at_ <= '9')
                ++at_;
        };
        take('-');
        if (!take('0'))
            digits();
        if (take('.'))
            digits();
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (!take('+'))
                take('-');
            digits();
        }
        const QByteArrayView text(from, at_ - from);
        bool whole = false, real = false;
        (void)text.toLongLong(&whole);
        if (!whole)
            (void)text.toDouble(&real);
        return whole || real || fail("no number");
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
