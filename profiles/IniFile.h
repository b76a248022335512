#pragma once
// An INI text file: read one key, write one key. The file is read once; key
// writes change its content in memory, and UpdateFile puts the whole new
// content in place in one step, so that a failure never leaves half a file.
//
// The text layout:
// - a line whose first non-blank character is "[" and that holds a "]" opens a
//   section; its name is the text between them, blanks removed. A line without
//   "]", such as "[WD=1", opens none: read and write alike go on in the section
//   above it;
// - a line holding "=" (and not starting with ";" or "#") is a key of the
//   section above it; the name is the text before the first "=", the value the
//   text after it, both with surrounding blanks removed;
// - section and key names match without regard to ASCII letter case; when a
//   hand-edited file holds a section or a key twice, the first one counts, for
//   reading and writing alike;
// - every other line (comments, blank lines, text before the first section) is
//   kept as it is. Lines end with CR LF; a file with bare LF is read as well.
// Content is handled as bytes, so that whatever the file holds besides the keys
// written comes back byte for byte; names and values are ASCII.
#include <QByteArray>
#include <QString>
#include <vector>

class TIniFile {
public:
    // Reads the file at path; a missing or unreadable file reads as empty, and so
    // does anything that is no profile file (see FileCheck.h), which is not opened.
    explicit TIniFile(QString path);
    // Works on content as if the file at path held it.
    TIniFile(QString path, QByteArray content);

    const QString &FileName() const { return path_; }
    const QByteArray &Content() const;

    // The value of key in section, without surrounding blanks and at most 2047
    // characters long; empty when the section or the key is missing.
    QString ReadString(const QString &section, const QString &key) const;

    // Gives key in section the value: an existing key is changed in place, a
    // missing key is added after the last key of its section, a missing section
    // is added at the end. Everything else of the content stays as it was. Names
    // and value hold no line break.
    void WriteString(const QString &section, const QString &key, const QString &value);

    // Puts the content into the file in one step, as SaveWholeFile does.
    // Raises ENotProfileFile when the path holds no profile file, and
    // EIniFileError "Unable to write to <path>" when the file cannot be written;
    // the old file is then unchanged and no new file is created.
    void UpdateFile();

private:
    // The index, made in one pass over the content the first time a key is read
    // or written: the first header of each section name, and the first line of
    // each key name in such a section, in one hash table. A section repeated
    // further down is not indexed, nor are its keys: neither ever counts.
    //
    // Writes leave content_ as it is and keep the lines written beside it, so a
    // write costs no more in a large file than in a small one; the content is
    // put together once, when it is asked for (Content, UpdateFile). A written
    // line that reads back as something else than the key written (a name with
    // "=", "]" or blanks around it, say) puts the content together at once and
    // lets the next read or write index it anew, as the text now stands.
    struct Line {
        qsizetype begin;     // in content_: the first byte of the line; -1 for a new line
        qsizetype end;       // in content_: the end of its text, before the CR LF
        qsizetype nameBegin; // the name, blanks removed: in content_, or in its written text
        qsizetype nameSize;
        quint32 hash; // of the section (-1 for a header) and the name in lower case
        int section;  // the section of a key, into sections_; -1 for a header
        int opens;    // the section a header opens, into sections_
        int written;  // its text in written_, once written; -1 before
    };
    struct Section {
        int header; // into lines_
        // Where keys added to the section go: in content_, after its last key line
        // (or its header); -1 for a section added at the end.
        qsizetype addAt;
        std::vector<int> added; // the keys added, in lines_, in their order
    };
    // A line of text, parsed as the layout above says.
    struct Parsed {
        enum Kind { Other, Header, Key };
        Kind kind;
        QByteArrayView name;
    };
    static Parsed parse(QByteArrayView text);

    void ensureIndex() const;
    void buildIndex() const;
    void dropIndex() const;
    // The line of a name (section -1: a header's), or -1.
    int find(int section, QByteArrayView name, quint32 hash) const;
    void insert(int line) const;
    QByteArrayView textOf(const Line &line) const;
    QByteArrayView nameOf(const Line &line) const;
    // A new line of the section (-1: a header opening section opens) named name.
    int addLine(int section, int opens, QByteArray text, qsizetype nameBegin,
                QByteArrayView name) const;
    // The section whose first header has the name, or -1.
    int findSection(QByteArrayView name) const;
    // Puts the written lines into content_; the index is made anew when next needed.
    void putTogether() const;

    QString path_;
    mutable QByteArray content_;
    mutable bool indexed_ = false;
    mutable std::vector<Line> lines_;
    mutable std::vector<Section> sections_;
    mutable std::vector<QByteArray> written_;
    struct Slot {
        quint32 hash; // the line's, so that most misses need not look at the line
        qint32 line;  // into lines_, plus 1; 0 when free
    };
    mutable std::vector<Slot> slots_; // open addressing
    // The file exists but could not be read: writing it would lose its content.
    bool unreadable_ = false;
    // Why the path holds no profile file, when it holds something else.
    QString refusal_;
};
