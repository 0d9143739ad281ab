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
    // Reads path; a missing or unreadable file reads as empty.
    void Read(const QString& path);

    // The value, cut to maxChars characters, or defaultValue when the key is
    // missing.
    QString GetString(const QString& section, const QString& key, const QString& defaultValue, int maxChars) const;

    // Appends a key (or a new section) in writing order.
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
};
