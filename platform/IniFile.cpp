/*
 * Keeps an INI text as one byte array plus an index of its header and key lines. A read uses the
 * index to find the line and cuts the value out of the bytes. A write edits the bytes and then
 * repairs the index by shifting the offsets behind the edit, so the two must change together.
 * Nothing reaches the disk before UpdateFile, which relies on what the constructor noted about the
 * file.
 */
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

// Folds A to Z only, whatever the locale; other bytes must match exactly.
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

// The line that begins at pos: where its text ends, where the next one begins,
// and whether it ends with an LF.
struct Bounds {
    qsizetype end;
    qsizetype next;
    bool terminated;
};
// For "A=1\r\n" at 0 the LF is at 4, so next is 5 and end is 3. A last line without an LF runs to
// the end of the content.
Bounds boundsAt(const QByteArray &content, qsizetype pos) {
    const qsizetype lf = content.indexOf('\n', pos);
    const bool terminated = lf >= 0;
    const qsizetype next = terminated ? lf + 1 : content.size();
    qsizetype end = terminated ? lf : content.size();
    // The test against pos keeps an empty line from looking at the byte before it, which at 0
    // would be outside the content.
    if (end > pos && content[end - 1] == '\r')
        --end;
    return {end, next, terminated};
}

// The name of the section that a line opens: the text between "[" at its start
// and the first "]". A line without "]", such as "[WD=1", opens no section.
std::optional<QByteArrayView> sectionName(QByteArrayView text) {
    if (!text.startsWith('['))
        return std::nullopt;
    const qsizetype close = text.indexOf(']');
    if (close < 0)
        return std::nullopt;
    // The "[" is at 0, so close is at least 1 and the length cannot be negative; "[]" gives an
    // empty name.
    return trimmed(text.sliced(1, close - 1));
}

// The name of the key that a line holds, when it is no comment and holds "=".
std::optional<QByteArrayView> keyName(QByteArrayView text) {
    if (text.startsWith(';') || text.startsWith('#'))
        return std::nullopt;
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return trimmed(text.first(eq));
}

// What must come before text appended at the end, so that it starts a line.
QByteArrayView lineBreakBeforeAppend(const QByteArray &content) {
    const qsizetype start = content.startsWith(Utf8Bom) ? Utf8Bom.size() : 0;
    // Empty content, or a lone byte order mark, needs no break. A trailing CR gets just the LF,
    // which completes the pair instead of making CR CR LF.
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
    findLines();
}

TIniFile::TIniFile(QString path, QByteArray content)
    : path_(std::move(path)), content_(std::move(content)) {
    findLines();
}

TIniFile::Line TIniFile::lineAt(qsizetype pos) const {
    const Bounds bounds = boundsAt(content_, pos);
    Line line{pos, bounds.end, bounds.next, 0, 0, bounds.terminated, Line::Other};
    const QByteArrayView whole = QByteArrayView(content_).sliced(pos, bounds.end - pos);
    const QByteArrayView text = trimmed(whole);
    std::optional<QByteArrayView> name = sectionName(text);
    // The header test comes first, so "[a]=1" opens a section, while "[WD=1" falls through and
    // becomes a key named "[WD".
    if (name) {
        line.kind = Line::Header;
    } else if ((name = keyName(text))) {
        line.kind = Line::Key;
    }
    if (name) {
        // The name is a view into the content, so the pointer difference is its offset in the
        // line: for " WD = 1" at 100, nameBegin is 101 and nameSize 2.
        line.nameBegin = pos + (name->data() - whole.data());
        line.nameSize = name->size();
    }
    return line;
}

void TIniFile::findLines() {
    // With the mark left in, a "[" on the first line would not be at its start and the section
    // would be missed.
    qsizetype pos = content_.startsWith(Utf8Bom) ? Utf8Bom.size() : 0;
    while (pos < content_.size()) {
        const Line line = lineAt(pos);
        // Other lines stay in the content alone; no lookup needs them.
        if (line.kind != Line::Other)
            lines_.push_back(line);
        pos = line.next;
    }
}

// The view points into content_ and is valid only until the next change to it.
QByteArrayView TIniFile::nameOf(const Line &line) const {
    return QByteArrayView(content_).sliced(line.nameBegin, line.nameSize);
}

TIniFile::Place TIniFile::locate(QByteArrayView section, QByteArrayView key) const {
    Place place;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line &line = lines_[i];
        if (line.kind == Line::Header) {
            if (place.header)
                break; // the next section begins
            if (sameName(nameOf(line), section))
                place.header = i;
            continue;
        }
        if (!place.header)
            continue;
        // Moves on for every key line of the section, matching or not, because a missing key is
        // inserted behind the last one.
        place.lastKey = i;
        if (!place.key && sameName(nameOf(line), key))
            place.key = i;
    }
    return place;
}

// delta is negative when a line became shorter.
void TIniFile::shiftLines(size_t index, qsizetype delta) {
    for (size_t i = index; i < lines_.size(); ++i) {
        lines_[i].begin += delta;
        lines_[i].end += delta;
        lines_[i].next += delta;
        lines_[i].nameBegin += delta;
    }
}

void TIniFile::insertLine(size_t index, qsizetype pos, const QByteArray &text) {
    content_.insert(pos, text + LineEnd.toByteArray());
    // The later lines move before the new one joins the index, since lineAt measures the new line
    // at its final place and it must not be shifted.
    shiftLines(index, text.size() + LineEnd.size());
    if (const Line line = lineAt(pos); line.kind != Line::Other)
        lines_.insert(lines_.begin() + qsizetype(index), line);
}

void TIniFile::endLastLine() {
    const QByteArrayView lineBreak = lineBreakBeforeAppend(content_);
    content_.append(lineBreak);
    // Only the content's last line can lack its LF.
    if (!lineBreak.isEmpty() && !lines_.empty() && !lines_.back().terminated) {
        // The index entry has to follow the added break; otherwise a line inserted at its next
        // would land in front of the LF.
        lines_.back().terminated = true;
        lines_.back().next = content_.size();
    }
}

QString TIniFile::ReadString(const QString &section, const QString &key) const {
    const Place place = locate(section.toLatin1(), key.toLatin1());
    if (!place.key)
        return {};
    const Line &line = lines_[*place.key];
    const QByteArrayView text = QByteArrayView(content_).sliced(line.begin, line.end - line.begin);
    // A key line is sure to hold "=". Only the first one splits it, so "A=b=c" gives "b=c".
    const QByteArrayView value = trimmed(text.sliced(text.indexOf('=') + 1));
    return QString::fromLatin1(value.first(std::min(value.size(), MaxValueLength)));
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value) {
    const QByteArray keyLine = key.toLatin1() + '=' + value.toLatin1();
    const Place place = locate(section.toLatin1(), key.toLatin1());
    if (place.key) {
        const Line old = lines_[*place.key];
        // Only the text up to end is replaced, so the line keeps its own line break. Turning "WD =
        // 5" into "WD=12" saves one byte, and the lines behind it move by -1.
        content_.replace(old.begin, old.end - old.begin, keyLine);
        const Line changed = lineAt(old.begin);
        shiftLines(*place.key + 1, changed.next - old.next);
        if (changed.kind == Line::Other)
            lines_.erase(lines_.begin() + qsizetype(*place.key));
        else
            lines_[*place.key] = changed;
        return;
    }
    if (place.header) {
        // A section without keys gets its first one directly below the header. Comments that
        // follow the last key end up below the new line.
        const size_t after = place.lastKey ? *place.lastKey : *place.header;
        if (!lines_[after].terminated)
            endLastLine();
        // next is read here, after endLastLine may have moved it.
        insertLine(after + 1, lines_[after].next, keyLine);
        return;
    }
    // The break must come first, or the new header would be glued to an unfinished last line. Both
    // insertions go at the end of content and index, so no offsets need shifting.
    endLastLine();
    insertLine(lines_.size(), content_.size(), '[' + section.toLatin1() + ']');
    insertLine(lines_.size(), content_.size(), keyLine);
}

void TIniFile::UpdateFile() {
    // Both checks come before saving because the content in memory does not stand for what such a
    // path holds, and writing it would replace that. An object built from given content has
    // neither flag set and goes straight to SaveWholeFile.
    if (!refusal_.isEmpty())
        throw ENotProfileFile(refusal_);
    if (unreadable_)
        throw EIniFileError(QStringLiteral("Unable to write to %1").arg(path_));
    SaveWholeFile(path_, content_);
}
