#include "platform/IniFile.h"

#include "platform/Exceptions.h"
#include "platform/WholeFile.h"

#include <optional>

namespace {
// The longest value text a read gives back.
constexpr qsizetype MaxValueLength = 2047;
// Notepad puts this mark before the first line of a UTF-8 file.
constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");
constexpr QByteArrayView LineEnd("\r\n");

// A CR counts as a blank, so that stray ones at the end of a line do no harm.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView v) {
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameName(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

struct Line {
    qsizetype begin; // first byte of the line
    qsizetype end;   // end of its text: before the LF and a CR in front of it
    qsizetype next;  // first byte of the following line
    bool terminated; // ends with an LF
};

// The line that begins at pos.
Line lineAt(const QByteArray &content, qsizetype pos) {
    const qsizetype lf = content.indexOf('\n', pos);
    const bool terminated = lf >= 0;
    const qsizetype next = terminated ? lf + 1 : content.size();
    qsizetype end = terminated ? lf : content.size();
    if (end > pos && content[end - 1] == '\r')
        --end;
    return {pos, end, next, terminated};
}

// The name of the section that a line opens: the text between "[" at its start
// and the first "]". A line without "]", such as "[WD=1", opens no section.
std::optional<QByteArrayView> sectionName(QByteArrayView text) {
    if (!text.startsWith('['))
        return std::nullopt;
    const qsizetype close = text.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return trimmed(text.sliced(1, close - 1));
}

// Where a key stands.
struct Place {
    std::optional<Line> header;  // the section's header
    std::optional<Line> key;     // the key's line
    std::optional<Line> lastKey; // the section's last key line
};

Place locate(const QByteArray &content, QByteArrayView section, QByteArrayView key) {
    Place place;
    qsizetype pos = content.startsWith(Utf8Bom) ? Utf8Bom.size() : 0;
    while (pos < content.size()) {
        const Line line = lineAt(content, pos);
        pos = line.next;
        const QByteArrayView text =
            trimmed(QByteArrayView(content).sliced(line.begin, line.end - line.begin));
        if (const std::optional<QByteArrayView> name = sectionName(text)) {
            if (place.header)
                break; // the next section begins
            if (sameName(*name, section))
                place.header = line;
            continue;
        }
        if (!place.header || text.startsWith(';') || text.startsWith('#'))
            continue;
        const qsizetype eq = text.indexOf('=');
        if (eq < 0)
            continue;
        place.lastKey = line;
        if (!place.key && sameName(trimmed(text.first(eq)), key))
            place.key = line;
    }
    return place;
}

// What must come before text appended at the end, so that it starts a line.
QByteArrayView lineBreakBeforeAppend(const QByteArray &content) {
    const qsizetype start = content.startsWith(Utf8Bom) ? Utf8Bom.size() : 0;
    if (content.size() == start || content.endsWith('\n'))
        return {};
    return content.endsWith('\r') ? QByteArrayView("\n") : LineEnd;
}
} // namespace

TIniFile::TIniFile(QString path) : path_(std::move(path)) {
    WholeFileRead file = ReadWholeFile(path_);
    content_ = std::move(file.content);
    unreadable_ = file.state == WholeFileRead::Unreadable;
    refusal_ = std::move(file.refusal);
}

TIniFile::TIniFile(QString path, QByteArray content)
    : path_(std::move(path)), content_(std::move(content)) {}

QString TIniFile::ReadString(const QString &section, const QString &key) const {
    const Place place = locate(content_, section.toLatin1(), key.toLatin1());
    if (!place.key)
        return {};
    const Line &line = *place.key;
    const QByteArrayView text = QByteArrayView(content_).sliced(line.begin, line.end - line.begin);
    const QByteArrayView value = trimmed(text.sliced(text.indexOf('=') + 1));
    return QString::fromLatin1(value.first(std::min(value.size(), MaxValueLength)));
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value) {
    const QByteArray keyLine = key.toLatin1() + '=' + value.toLatin1();
    const Place place = locate(content_, section.toLatin1(), key.toLatin1());
    if (place.key) {
        content_.replace(place.key->begin, place.key->end - place.key->begin, keyLine);
        return;
    }
    if (place.header) {
        const Line &after = place.lastKey ? *place.lastKey : *place.header;
        if (after.terminated)
            content_.insert(after.next, keyLine + LineEnd.toByteArray());
        else
            content_.append(lineBreakBeforeAppend(content_)).append(keyLine).append(LineEnd);
        return;
    }
    content_.append(lineBreakBeforeAppend(content_));
    content_.append('[').append(section.toLatin1()).append(']').append(LineEnd);
    content_.append(keyLine).append(LineEnd);
}

void TIniFile::UpdateFile() {
    if (!refusal_.isEmpty())
        throw ENotProfileFile(refusal_);
    if (unreadable_)
        throw EIniFileError(QStringLiteral("Unable to write to %1").arg(path_));
    SaveWholeFile(path_, content_);
}
