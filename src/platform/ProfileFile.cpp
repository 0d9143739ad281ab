/*
 * Reads a profile file into hash tables for lookup and collects written keys in an ordered list
 * for saving. Read() fills only the tables, and Save() puts out only the list that Write() builds,
 * so keys that were merely read are not saved again. Write() also enters its value in the table,
 * where GetString() finds it at once. Read() empties the list too, so it has to come before the
 * writes that are to be saved.
 */
#include "platform/ProfileFile.h"

#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"
#include "platform/MessageFormatter.h"
#include "platform/TextLookup.h"

#include <QFile>
#include <QStringDecoder>
#include <cerrno>

namespace
{
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// The line feed cannot occur in a name read from a line, so section "a" with key "bc" and section
// "ab" with key "c" get different lookup keys.
QString LookupKey(const QString& section, const QString& key)
{
    return section.trimmed().toLower() + QLatin1Char('\n') + key.trimmed().toLower();
}

QString TrimBlanks(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && IsBlank(text.at(b)))
        ++b;
    while (e > b && IsBlank(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

// The reading drops blanks around a value and one pair of quotes enclosing
// it; a value it would change that way is written inside one more pair of
// quotes, which the reading removes again.
QString FileForm(const QString& value)
{
    if (value.isEmpty())
        return value;
    const bool edged = IsBlank(value.front()) || IsBlank(value.back());
    // A single quote character is no pair, here as in Read(), so it is saved bare; the two sizes
    // have to agree.
    const bool quoted = value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
    return edged || quoted ? QLatin1Char('"') + value + QLatin1Char('"') : value;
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
    // Stateless makes a sequence cut off at the end count as an error too. Bytes that are not
    // valid UTF-8 fall through to Latin-1, which has a character for every byte.
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}
[[noreturn]] void ThrowTooLarge(const QString& path)
{
    // The inserts are the path, the limit in bytes (2097152) and the limit in megabytes (2).
    // Without a language text the system's words for EFBIG serve instead.
    const qint64 limit = CProfileFile::kMaxFileSize;
    const QString pattern = LookupText(QStringLiteral("IDS_MSG_FILE_TOO_LARGE"));
    throw CPrivateException(pattern.isEmpty()
                                ? path + QStringLiteral(": ") + CMessageFormatter(EFBIG).m_strMessage
                                : FormatMessageText(pattern, {path, static_cast<long long>(limit),
                                                              static_cast<long long>(limit / (1024 * 1024))}));
}
} // namespace

void CProfileFile::Read(const QString& path)
{
    // Cleared before the file is opened, so a failed open leaves an empty profile and not the
    // previous one.
    m_sections.clear();
    m_values.clear();
    m_lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The size a regular file reports is refused before any byte is read;
    // what reports none (a pipe, a device) is read up to the limit only.
    if (file.size() > kMaxFileSize)
        ThrowTooLarge(path);
    QByteArray bytes;
    // Asking for one byte more than the limit tells a file of exactly the limit, which passes,
    // from a larger one. One read may bring less than asked for, hence the loop.
    while (bytes.size() <= kMaxFileSize) {
        const QByteArray part = file.read(kMaxFileSize + 1 - bytes.size());
        if (part.isEmpty())
            break;
        bytes += part;
    }
    if (bytes.size() > kMaxFileSize)
        ThrowTooLarge(path);
    const QString text = DecodeFile(bytes);
    QString section;
    bool inSection = false;
    int lineNumber = 0;
    // The last line needs no line break: end then becomes the text size and start one more, which
    // ends the loop.
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = TrimBlanks(line.toString());
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            // For "[abc]" close is 4 and three characters are taken; without the bracket, -1 takes
            // the rest of the line.
            section = TrimBlanks(trimmed.mid(1, close < 0 ? -1 : close - 1));
            inSection = true;
            continue;
        }
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (!inSection || eq < 0)
            continue;
        QString value = TrimBlanks(trimmed.mid(eq + 1));
        if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        const QString key = LookupKey(section, TrimBlanks(trimmed.left(eq)));
        // Value and line number are entered together, so LineOf() names the line whose value won,
        // also when a section heading appears twice.
        if (!m_values.contains(key)) {
            m_values.insert(key, value);
            m_lines.insert(key, lineNumber);
        }
    }
}

int CProfileFile::LineOf(const QString& section, const QString& key) const
{
    // Write() does not touch the line numbers: a key it adds gives 0, one it overrides keeps its
    // line in the file.
    return m_lines.value(LookupKey(section, key), 0);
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
    // Only the last section is compared, so writing to A, B and A again produces three headings.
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
            bytes += key.toLatin1() + '=' + FileForm(value).toLatin1() + "\r\n";
    }
    return WriteFileAtomically(path, bytes, error);
}
