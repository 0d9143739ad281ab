#include "platform/ProfileFile.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QStringDecoder>

namespace
{
QString LookupKey(const QString& section, const QString& key)
{
    return section.trimmed().toLower() + QLatin1Char('\n') + key.trimmed().toLower();
}

QString TrimBlanks(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(text.at(b)))
        ++b;
    while (e > b && blank(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

// The platform reads its single-byte code page or UTF-16 with a byte-order
// mark; files written elsewhere in UTF-8 are read as UTF-8.
QString DecodeFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder = QStringDecoder(QStringDecoder::Utf16);
        return decoder(bytes);
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}
} // namespace

void CProfileFile::Read(const QString& path)
{
    m_sections.clear();
    m_values.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = DecodeFile(file.readAll());
    QString section;
    bool inSection = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = TrimBlanks(line);
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            section = TrimBlanks(trimmed.mid(1, close < 0 ? -1 : close - 1));
            inSection = true;
            continue;
        }
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (!inSection || eq < 0)
            continue;
        QString value = TrimBlanks(trimmed.mid(eq + 1));
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        const QString key = LookupKey(section, TrimBlanks(trimmed.left(eq)));
        if (!m_values.contains(key))
            m_values.insert(key, value);
    }
}

QString CProfileFile::GetString(const QString& section, const QString& key, const QString& defaultValue,
                                int maxChars) const
{
    const auto it = m_values.constFind(LookupKey(section, key));
    if (it == m_values.constEnd())
        return defaultValue;
    return it->left(maxChars);
}

void CProfileFile::Write(const QString& section, const QString& key, const QString& value)
{
    if (m_sections.isEmpty() || m_sections.back().name.compare(section, Qt::CaseInsensitive) != 0)
        m_sections.append(Section{section, {}});
    m_sections.back().entries.append({key, value});
    m_values.insert(LookupKey(section, key), value);
}

bool CProfileFile::Save(const QString& path, QString* error) const
{
    QByteArray bytes;
    for (const Section& s : m_sections) {
        bytes += '[' + s.name.toLatin1() + "]\r\n";
        for (const auto& [key, value] : s.entries)
            bytes += key.toLatin1() + '=' + value.toLatin1() + "\r\n";
    }
    return WriteFileAtomically(path, bytes, error);
}
