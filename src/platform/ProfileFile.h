#pragma once

#include <QHash>
#include <QList>
#include <QString>

// A profile text file of the Windows kind: "[section]" lines and
// "key=value" lines. Read with the platform's rules: section and key names
// compared without regard to case, blanks around names and values dropped,
// one pair of quotes enclosing a whole value removed, blank and unknown
// lines ignored, the first of two equal keys wins. Written whole, with CRLF
// line ends, to a temporary file that replaces the target only when every
// byte was written.
class CProfileFile
{
public:
    // The most a file may hold: parameter files are a few tens of kilobytes,
    // and a larger file is refused before it is read, so that a wrong or
    // hostile file neither stalls the window nor fills the memory.
    static constexpr qint64 kMaxFileSize = 2 * 1024 * 1024;

    // Reads path; a missing or unreadable file reads as empty. A file larger
    // than kMaxFileSize throws CPrivateException naming the file and the
    // limit; no more than that is ever read (a device or a pipe included).
    void Read(const QString& path);

    // The value, cut to maxChars characters, or defaultValue when the key is
    // missing.
    QString GetString(const QString& section, const QString& key, const QString& defaultValue, int maxChars) const;

    // The line (from 1) that gave the value of the key, or 0 when the key
    // was not read from the file.
    int LineOf(const QString& section, const QString& key) const;

    // Appends a key (or a new section) in writing order. A value that the
    // reading would change (blanks at either end, a pair of enclosing quotes)
    // is saved inside one more pair of quotes, so every value reads back as
    // it was written.
    void Write(const QString& section, const QString& key, const QString& value);

    // Saves the written sections and keys. Returns false with a reason on
    // failure; the previous file at path is then left as it was.
    bool Save(const QString& path, QString* error) const;

private:
    struct Section
    {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    QList<Section> m_sections;
    QHash<QString, QString> m_values; // "section\nkey" in lower case -> value
    QHash<QString, int> m_lines;      // same keys -> line of the file
};
