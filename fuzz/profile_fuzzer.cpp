// Feeds arbitrary bytes as a profile file and as number texts. Besides crashes
// and sanitizer findings it checks:
// - the number parser agrees with an independent reading of the grammar;
// - every file, once read, saves back to content that reads the same, and a
//   second save of the same values changes nothing.
#include "common/ProfileKeys.h"
#include "platform/IniFile.h"
#include "platform/IntConv.h"

#include <QString>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {
[[noreturn]] void fail(const char *what, const QByteArray &detail) {
    std::fprintf(stderr, "property broken: %s: [%s]\n", what, detail.constData());
    std::abort();
}

bool isDecimal(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The grammar read a second way: blanks, sign, marker, digits, nothing else.
std::optional<qint32> referenceNumber(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    bool hex = false;
    for (std::string_view marker : {"0x", "0X", "$", "x", "X"}) {
        if (s.starts_with(marker)) {
            hex = true;
            s.remove_prefix(marker.size());
            break;
        }
    }
    if (s.empty())
        return std::nullopt;
    for (char c : s)
        if (!(hex ? isHex(c) : isDecimal(c)))
            return std::nullopt;
    while (s.size() > 1 && s.front() == '0')
        s.remove_prefix(1);
    if (hex) {
        std::uint32_t pattern = 0;
        if (s.size() > 8 ||
            std::from_chars(s.data(), s.data() + s.size(), pattern, 16).ec != std::errc())
            return std::nullopt;
        return qint32(negative ? 0u - pattern : pattern);
    }
    std::int64_t value = 0;
    if (s.size() > 10 || std::from_chars(s.data(), s.data() + s.size(), value).ec != std::errc())
        return std::nullopt;
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return qint32(value);
}

void checkNumber(const QByteArray &text) {
    const std::optional<qint32> parsed = TryStrToInt(QString::fromLatin1(text));
    if (parsed != referenceNumber(std::string_view(text.constData(), size_t(text.size()))))
        fail("number parser and grammar differ", text);
    if (parsed && TryStrToInt(QString::number(*parsed)) != parsed)
        fail("decimal text does not read back", text);
}

std::array<qint32, 42> readAll(const TIniFile &ini) {
    std::array<qint32, 42> values{};
    for (size_t i = 0; i < ProfileKeys.size(); ++i)
        values[i] = ReadProfileNumber(ini, ProfileKeys[i]);
    return values;
}

void writeAll(TIniFile &ini, const std::array<qint32, 42> &values) {
    for (size_t i = 0; i < ProfileKeys.size(); ++i)
        WriteProfileNumber(ini, ProfileKeys[i], values[i]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = QStringLiteral("fuzz.el");

    // A short input is also a number text as the low-battery box may hold it.
    if (input.size() <= 64)
        checkNumber(input);

    const TIniFile file(path, input);
    for (FieldId key : ProfileKeys)
        checkNumber(file.ReadString(QLatin1String(Info(key).section), QLatin1String(Info(key).key))
                        .toLatin1());
    const std::array<qint32, 42> values = readAll(file);

    TIniFile saved(path, input);
    writeAll(saved, values);
    if (readAll(saved) != values)
        fail("a saved file reads differently", input.toPercentEncoding());

    TIniFile savedAgain(path, saved.Content());
    writeAll(savedAgain, values);
    if (savedAgain.Content() != saved.Content())
        fail("saving the same values again changed the file", input.toPercentEncoding());
    return 0;
}
