/*
 * Keeps a failure as a list of message keys with their inserts and puts it into words only in
 * MessageText(). The constructor adds the first part and AddLine() appends further ones, so Key()
 * finds a front element from construction on.
 */
#include "platform/KeyedException.h"

#include "platform/TextLookup.h"

CKeyedException::CKeyedException(const QString& key, std::initializer_list<CFormatArg> args)
    : CPrivateException(QString())
{
    m_parts.push_back(PART{key, std::vector<CFormatArg>(args)});
}

CKeyedException& CKeyedException::AddLine(const QString& key, std::initializer_list<CFormatArg> args)
{
    m_parts.push_back(PART{key, std::vector<CFormatArg>(args)});
    return *this;
}

bool CKeyedException::HasLine(const QString& key) const
{
    for (const PART& part : m_parts)
        if (part.strKey == key)
            return true;
    return false;
}

QString CKeyedException::MessageText() const
{
    QString text;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        const PART& part = m_parts[i];
        const QString pattern = LookupText(part.strKey);
        const QString line = part.args.empty()
                                 ? pattern
                                 : FormatMessageText(pattern, part.args.data(), static_cast<int>(part.args.size()));
        // The first line is taken even when empty; a later one brings its own line break, so
        // skipping it leaves no blank line.
        if (i == 0)
            text = line;
        else if (!line.isEmpty())
            text += QLatin1Char('\n') + line;
    }
    return text;
}
