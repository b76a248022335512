#include "profiles/IniFile.h"

#include "system/Exceptions.h"
#include "profiles/WholeFile.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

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

constexpr char asciiLower(char c) {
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

// FNV-1a over the name in lower case, started from the section it belongs to,
// so that one table holds the keys of every section.
quint32 hashStart(int section) {
    return 2166136261u ^ (quint32(section + 1) * 0x9E3779B9u);
}
quint32 hashOf(int section, QByteArrayView name) {
    quint32 hash = hashStart(section);
    for (char c : name)
        hash = (hash ^ uchar(asciiLower(c))) * 16777619u;
    return hash;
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

TIniFile::Parsed TIniFile::parse(QByteArrayView text) {
    text = trimmed(text);
    // "[" opens a section only with a "]" after it: "[WD=1" is a key line.
    if (text.startsWith('[')) {
        if (const qsizetype close = text.indexOf(']'); close >= 0)
            return {Parsed::Header, trimmed(text.sliced(1, close - 1))};
    }
    if (text.startsWith(';') || text.startsWith('#'))
        return {Parsed::Other, {}};
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return {Parsed::Other, {}};
    return {Parsed::Key, trimmed(text.first(eq))};
}

void TIniFile::ensureIndex() const {
    if (!indexed_)
        buildIndex();
}

void TIniFile::dropIndex() const {
    indexed_ = false;
    lines_.clear();
    sections_.clear();
    written_.clear();
    slots_.clear();
}

// What the pass over the lines looks for in a byte, and the byte in lower case.
enum ByteClass : uchar { Blank = 1, LineFeed = 2, Equals = 4 };
constexpr std::array<uchar, 256> ByteClasses = [] {
    std::array<uchar, 256> classes{};
    classes[uchar(' ')] = classes[uchar('\t')] = classes[uchar('\r')] = Blank;
    classes[uchar('\n')] = LineFeed;
    classes[uchar('=')] = Equals;
    return classes;
}();
constexpr std::array<uchar, 256> LowerCase = [] {
    std::array<uchar, 256> lower{};
    for (int c = 0; c < 256; ++c)
        lower[size_t(c)] = uchar(asciiLower(char(c)));
    return lower;
}();

// How many times the n bytes before p stand again from p on, one after the other.
qsizetype repeats(const char *p, qsizetype n, const char *end) {
    const char *const model = p - n;
    const char *from = p;
    if (n <= 8 && end - model >= 8) {
        // A short line: one 8-byte word, masked to the line, at a time.
        const quint64 mask = qFromLittleEndian(n == 8 ? ~quint64(0) : (quint64(1) << (8 * n)) - 1);
        const quint64 line = qFromUnaligned<quint64>(model) & mask;
        while (end - from >= 8 && (qFromUnaligned<quint64>(from) & mask) == line)
            from += n;
    }
    while (end - from >= n && std::memcmp(from, model, size_t(n)) == 0)
        from += n;
    return (from - p) / n;
}

// One pass over the lines, each looked at once: the work per line is finding
// its end, and for a key of a section that counts, one look into the table.
// Key lines are read in one walk over their bytes; headers, which are few, by
// parse.
void TIniFile::buildIndex() const {
    dropIndex();
    slots_.assign(64, {});
    indexed_ = true;
    const char *const data = content_.constData();
    const char *const end = data + content_.size();
    // Whether name (in content_) is known already: every name is in content_
    // while the index is made.
    const auto known = [&](int section, const char *name, qsizetype count, quint32 hash) {
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot slot = slots_[i];
            if (slot.line == 0)
                return false;
            if (slot.hash != hash)
                continue;
            const Line &line = lines_[size_t(slot.line - 1)];
            if (line.section == section && line.nameSize == count) {
                const uchar *other = reinterpret_cast<const uchar *>(data + line.nameBegin);
                const uchar *mine = reinterpret_cast<const uchar *>(name);
                qsizetype same = 0;
                while (same < count && (other[same] == mine[same] ||
                                        LowerCase[other[same]] == LowerCase[mine[same]]))
                    ++same;
                if (same == count)
                    return true;
            }
        }
    };
    // The LF that ends the line holding p, or end.
    const auto lineFeed = [end](const char *p) {
        // Most lines are short: a look at a few bytes before the library's search.
        for (const char *near = std::min(end, p + 16); p < near; ++p)
            if (*p == '\n')
                return p;
        const void *lf = std::memchr(p, '\n', size_t(end - p));
        return lf ? static_cast<const char *>(lf) : end;
    };
    const auto add = [&](const char *line, const char *lf, const char *name, qsizetype count,
                         quint32 hash, int section, int opens) {
        const char *textEnd = lf > line && lf[-1] == '\r' ? lf - 1 : lf;
        lines_.push_back(
            {line - data, textEnd - data, name - data, count, hash, section, opens, -1});
        insert(int(lines_.size()) - 1);
    };

    const char *p = data + (content_.startsWith(Utf8Bom) ? Utf8Bom.size() : 0);
    int section = -1;      // the section whose keys count here, -1 for none
    const char *addAt = p; // where keys added to it would go
    const auto closeSection = [&] {
        if (section >= 0)
            sections_[size_t(section)].addAt = addAt - data;
    };
    // The line before, when a line of the same bytes would change nothing but
    // addAt: a key of the section (known by then) or a line that holds none.
    // Files padded with one line repeated are read at the speed of a compare.
    qsizetype repeatSize = 0;
    bool repeatIsKey = false;
    while (p < end) {
        if (repeatSize > 0) {
            if (const qsizetype count = repeats(p, repeatSize, end); count > 0) {
                p += count * repeatSize;
                if (repeatIsKey)
                    addAt = p;
                if (p == end)
                    break;
            }
        }
        const char *const line = p;
        repeatSize = 0;
        while (p < end && ByteClasses[uchar(*p)] & Blank)
            ++p;
        if (p == end)
            break;
        const char first = *p;
        if (first == '[') {
            const char *const lf = lineFeed(p);
            const char *const next = lf < end ? lf + 1 : end;
            const Parsed parsed = parse(QByteArrayView(p, lf - p));
            if (parsed.kind == Parsed::Header) {
                // A section's first header opens it; a later one opens one whose
                // keys never count.
                closeSection();
                section = -1;
                const quint32 hash = hashOf(-1, parsed.name);
                if (!known(-1, parsed.name.data(), parsed.name.size(), hash)) {
                    section = int(sections_.size());
                    add(line, lf, parsed.name.data(), parsed.name.size(), hash, -1, section);
                    sections_.push_back({int(lines_.size()) - 1, -1, {}});
                    addAt = next;
                }
            } else if (parsed.kind == Parsed::Key && section >= 0) {
                // "[" without "]", holding "=".
                const quint32 hash = hashOf(section, parsed.name);
                if (!known(section, parsed.name.data(), parsed.name.size(), hash))
                    add(line, lf, parsed.name.data(), parsed.name.size(), hash, section, -1);
                addAt = next;
            }
            p = next;
            continue;
        }
        if (section >= 0 && first != ';' && first != '#') {
            // A key's name ends at the first "=", blanks around it removed.
            quint32 hash = hashStart(section), hashAtNameEnd = hash;
            const char *scan = p, *nameEnd = p;
            for (; scan < end; ++scan) {
                const uchar c = uchar(*scan), kind = ByteClasses[c];
                if (kind & (Equals | LineFeed))
                    break;
                hash = (hash ^ LowerCase[c]) * 16777619u;
                if (!(kind & Blank))
                    nameEnd = scan + 1, hashAtNameEnd = hash;
            }
            if (scan < end && *scan == '=') {
                const char *const lf = lineFeed(scan + 1);
                if (!known(section, p, nameEnd - p, hashAtNameEnd))
                    add(line, lf, p, nameEnd - p, hashAtNameEnd, section, -1);
                p = addAt = lf < end ? lf + 1 : end;
                repeatSize = lf < end ? p - line : 0;
                repeatIsKey = true;
                continue;
            }
            p = scan;
        }
        const char *const lf = lineFeed(p);
        p = lf < end ? lf + 1 : end;
        repeatSize = lf < end ? p - line : 0;
        repeatIsKey = false;
    }
    closeSection();
}

int TIniFile::find(int section, QByteArrayView name, quint32 hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot slot = slots_[i];
        if (slot.line == 0)
            return -1;
        const Line &line = lines_[size_t(slot.line - 1)];
        if (slot.hash == hash && line.section == section && sameName(nameOf(line), name))
            return slot.line - 1;
    }
}

void TIniFile::insert(int line) const {
    if (2 * (lines_.size() + 1) > slots_.size()) {
        slots_.assign(2 * slots_.size(), {});
        for (int i = 0; i < int(lines_.size()); ++i)
            if (i != line)
                insert(i);
    }
    const size_t mask = slots_.size() - 1;
    size_t i = lines_[size_t(line)].hash & mask;
    while (slots_[i].line != 0)
        i = (i + 1) & mask;
    slots_[i] = {lines_[size_t(line)].hash, line + 1};
}

QByteArrayView TIniFile::textOf(const Line &line) const {
    if (line.written >= 0)
        return written_[size_t(line.written)];
    return QByteArrayView(content_).sliced(line.begin, line.end - line.begin);
}

QByteArrayView TIniFile::nameOf(const Line &line) const {
    if (line.written >= 0)
        return QByteArrayView(written_[size_t(line.written)]).sliced(line.nameBegin, line.nameSize);
    return QByteArrayView(content_).sliced(line.nameBegin, line.nameSize);
}

int TIniFile::addLine(int section, int opens, QByteArray text, qsizetype nameBegin,
                      QByteArrayView name) const {
    written_.push_back(std::move(text));
    lines_.push_back({-1, -1, nameBegin, name.size(), hashOf(section, name), section, opens,
                      int(written_.size()) - 1});
    insert(int(lines_.size()) - 1);
    return int(lines_.size()) - 1;
}

int TIniFile::findSection(QByteArrayView name) const {
    const int header = find(-1, name, hashOf(-1, name));
    return header < 0 ? -1 : lines_[size_t(header)].opens;
}

QString TIniFile::ReadString(const QString &section, const QString &key) const {
    ensureIndex();
    const QByteArray sectionName = section.toLatin1(), keyName = key.toLatin1();
    const int owner = findSection(sectionName);
    const int line = owner < 0 ? -1 : find(owner, keyName, hashOf(owner, keyName));
    if (line < 0)
        return {};
    const QByteArrayView text = textOf(lines_[size_t(line)]);
    const QByteArrayView value = trimmed(text.sliced(text.indexOf('=') + 1));
    return QString::fromLatin1(value.first(std::min(value.size(), MaxValueLength)));
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value) {
    ensureIndex();
    const QByteArray sectionName = section.toLatin1(), keyName = key.toLatin1();
    QByteArray keyLine = keyName + '=' + value.toLatin1();
    // Does each new line read back as what was written? A name with "=", "]" or
    // blanks around it, say, does not: then the text is put together at once and
    // indexed anew when next needed, as it now stands.
    const Parsed parsedKey = parse(keyLine);
    bool plain = parsedKey.kind == Parsed::Key && sameName(parsedKey.name, keyName);

    int owner = findSection(sectionName);
    if (owner >= 0) {
        if (const int line = find(owner, keyName, hashOf(owner, keyName)); line >= 0) {
            Line &old = lines_[size_t(line)];
            if (old.written < 0) {
                written_.emplace_back();
                old.written = int(written_.size()) - 1;
            }
            written_[size_t(old.written)] = std::move(keyLine);
            old.nameBegin = 0; // the same name, in the same size, at the start
        } else {
            sections_[size_t(owner)].added.push_back(
                addLine(owner, -1, std::move(keyLine), 0, keyName));
        }
    } else {
        const QByteArray headerLine = '[' + sectionName + ']';
        const Parsed parsedHeader = parse(headerLine);
        plain = plain && parsedHeader.kind == Parsed::Header &&
                sameName(parsedHeader.name, sectionName);
        owner = int(sections_.size());
        sections_.push_back({addLine(-1, owner, headerLine, 1, sectionName), -1, {}});
        sections_.back().added.push_back(addLine(owner, -1, std::move(keyLine), 0, keyName));
    }
    if (!plain)
        putTogether();
}

void TIniFile::putTogether() const {
    if (written_.empty())
        return;
    // What goes where in content_: the written lines in place of their old text,
    // and the keys added to a section after its last key.
    struct Piece {
        qsizetype at;
        int order; // added keys come before a line that begins where they go
        int index; // into sections_ or lines_
    };
    std::vector<Piece> pieces;
    for (int s = 0; s < int(sections_.size()); ++s)
        if (sections_[size_t(s)].addAt >= 0 && !sections_[size_t(s)].added.empty())
            pieces.push_back({sections_[size_t(s)].addAt, 0, s});
    for (int l = 0; l < int(lines_.size()); ++l)
        if (lines_[size_t(l)].written >= 0 && lines_[size_t(l)].begin >= 0)
            pieces.push_back({lines_[size_t(l)].begin, 1, l});
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });

    QByteArray out;
    qsizetype extra = 0;
    for (const QByteArray &text : written_)
        extra += text.size() + LineEnd.size();
    out.reserve(content_.size() + extra + 2);
    qsizetype copied = 0;
    const auto addLines = [&](const std::vector<int> &added) {
        for (int l : added)
            out.append(written_[size_t(lines_[size_t(l)].written)]).append(LineEnd);
    };
    for (const Piece &piece : pieces) {
        out.append(QByteArrayView(content_).sliced(copied, piece.at - copied));
        copied = piece.at;
        if (piece.order == 0) {
            // After a last line without its line end, the text gets one first.
            if (piece.at == content_.size())
                out.append(lineBreakBeforeAppend(out));
            addLines(sections_[size_t(piece.index)].added);
        } else {
            const Line &line = lines_[size_t(piece.index)];
            out.append(written_[size_t(line.written)]);
            copied = line.end;
        }
    }
    out.append(QByteArrayView(content_).sliced(copied));
    for (const Section &section : sections_) {
        if (section.addAt >= 0)
            continue;
        out.append(lineBreakBeforeAppend(out));
        out.append(written_[size_t(lines_[size_t(section.header)].written)]).append(LineEnd);
        addLines(section.added);
    }
    content_ = std::move(out);
    dropIndex();
}

const QByteArray &TIniFile::Content() const {
    putTogether();
    return content_;
}

void TIniFile::UpdateFile() {
    if (!refusal_.isEmpty())
        throw ENotProfileFile(refusal_);
    if (unreadable_)
        throw EIniFileError(QStringLiteral("Unable to write to %1").arg(path_));
    putTogether();
    SaveWholeFile(path_, content_);
}
