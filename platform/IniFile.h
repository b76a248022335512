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
    // is added at the end. Everything else of the content stays as it was.
    void WriteString(const QString &section, const QString &key, const QString &value);

    // Puts the content into the file in one step, as SaveWholeFile does.
    // Raises ENotProfileFile when the path holds no profile file, and
    // EIniFileError "Unable to write to <path>" when the file cannot be written;
    // the old file is then unchanged and no new file is created.
    void UpdateFile();

private:
    QString path_;
    QByteArray content_;
    // The file exists but could not be read: writing it would lose its content.
    bool unreadable_ = false;
    // Why the path holds no profile file, when it holds something else.
    QString refusal_;
};
