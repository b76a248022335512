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
#include <optional>
#include <vector>

class TIniFile {
public:
    // Reads the file at path; a missing or unreadable file reads as empty, and so
    // does anything that is no profile file (see FileCheck.h), which is not opened.
    explicit TIniFile(QString path);
    // Works on content as if the file at path held it.
    TIniFile(QString path, QByteArray content);

    const QString &FileName() const { return path_; }
    const QByteArray &Content() const { return content_; }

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
    // A section header or a key line of the content. The lines are found once
    // and kept up to date by every write, so that finding a key goes through
    // them rather than through the whole text again: the 42 reads or writes of a
    // profile stay quick even in a file that holds many lines.
    struct Line {
        enum Kind : char { Other, Header, Key };
        qsizetype begin;     // first byte of the line
        qsizetype end;       // end of its text: before the LF and a CR in front of it
        qsizetype next;      // first byte of the following line
        qsizetype nameBegin; // the section's name or the key's name, blanks removed
        qsizetype nameSize;
        bool terminated; // ends with an LF
        Kind kind;
    };
    // Where a key stands, as indexes into lines_.
    struct Place {
        std::optional<size_t> header;  // the section's header
        std::optional<size_t> key;     // the key's line
        std::optional<size_t> lastKey; // the section's last key line
    };

    // The header and key lines of the whole content.
    void findLines();
    // The line of the content that begins at pos.
    Line lineAt(qsizetype pos) const;
    Place locate(QByteArrayView section, QByteArrayView key) const;
    QByteArrayView nameOf(const Line &line) const;
    // Moves the lines from index on by delta bytes.
    void shiftLines(size_t index, qsizetype delta);
    // Puts text as a line into the content at pos, which is where line index begins.
    void insertLine(size_t index, qsizetype pos, const QByteArray &text);
    // Ends the content's last line with a line break, if it has none.
    void endLastLine();

    QString path_;
    QByteArray content_;
    std::vector<Line> lines_;
    // The file exists but could not be read: writing it would lose its content.
    bool unreadable_ = false;
    // Why the path holds no profile file, when it holds something else.
    QString refusal_;
};
