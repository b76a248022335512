// Feeds arbitrary bytes as a profile file and as number texts. Besides crashes
// and sanitizer findings it checks:
// - the number parser agrees with an independent reading of the grammar;
// - every file, once read, saves back to content that reads the same, and a
//   second save of the same values changes nothing;
// - a line that starts with "[" and holds no "]", put in where a line may begin,
//   changes none of the values read: it opens no section.
// Once per run, before the inputs: a named pipe, a link to /dev/zero and a folder
// at a profile's path are refused without being opened (their refusal does not
// depend on any input).
#include "profiles/ProfileKeys.h"
#include "system/Exceptions.h"
#include "profiles/IniFile.h"
#include "system/IntConv.h"
#include "profiles/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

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

// The input with a line "[" + some of its own bytes (no "]", no line end) put in
// at one of the places where a line begins, both chosen by the input.
QByteArray withStrayBracketLine(const QByteArray &input) {
    QByteArray stray = "[";
    for (char c : input.first(std::min<qsizetype>(input.size(), 12)))
        if (c != ']' && c != '\n' && c != '\r')
            stray += c;
    stray += "\r\n";
    // After a UTF-8 mark, which only counts before the first line.
    QList<qsizetype> lineStarts{input.startsWith("\xEF\xBB\xBF") ? 3 : 0};
    for (qsizetype i = input.indexOf('\n'); i >= 0; i = input.indexOf('\n', i + 1))
        lineStarts << i + 1;
    const qsizetype at = lineStarts[qsizetype(size_t(input.size()) % size_t(lineStarts.size()))];
    return QByteArray(input).insert(at, stray);
}

void expectRefused(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    if (ReadWholeFile(path).state != WholeFileRead::Refused)
        fail("read, not refused", name);
    TIniFile ini(path);
    try {
        ini.UpdateFile();
        fail("written, not refused", name);
    } catch (const ENotProfileFile &) {
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.el"));
    const QString zero = dir.filePath(QStringLiteral("zero.el"));
    const QString folder = dir.filePath(QStringLiteral("folder.el"));
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0666) != 0 ||
        !QFile::link(QStringLiteral("/dev/zero"), zero) || !QDir().mkdir(folder))
        fail("cannot make the odd files in", QFile::encodeName(dir.path()));
    for (const QString &path : {fifo, zero, folder})
        expectRefused(path);
    return 0;
}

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

    if (readAll(TIniFile(path, withStrayBracketLine(input))) != values)
        fail("a line with [ alone changed what is read", input.toPercentEncoding());
    return 0;
}
