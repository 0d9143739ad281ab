/*
 * Gives exceptions their text through the virtual MessageText, which GetErrorText, what and
 * CPrivateException's buffer copy all read.
 */
#include "platform/Exception.h"

CException::~CException() = default;

bool CException::GetErrorMessage(char16_t* buffer, unsigned size, unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (buffer && size > 0)
        buffer[0] = 0;
    return false;
}

QString CException::GetErrorText() const
{
    return MessageText();
}

const char* CException::what() const noexcept
{
    // The returned pointer must stay valid after the call, so the UTF-8 bytes live in the object;
    // a non-empty text is converted once and then kept.
    if (m_whatCache.isEmpty())
        m_whatCache = MessageText().toUtf8();
    return m_whatCache.constData();
}

QString CException::MessageText() const
{
    return {};
}

CPrivateException::CPrivateException(QString message) : m_strMessage(std::move(message))
{
}

bool CPrivateException::GetErrorMessage(char16_t* buffer, unsigned size, unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || size == 0)
        return false;
    const QString text = MessageText();
    // One place is left for the terminator: "Hello" with size 4 gives n = 3, so "Hel" and a 0 are
    // stored.
    const unsigned n = std::min<unsigned>(size - 1, static_cast<unsigned>(text.size()));
    for (unsigned i = 0; i < n; ++i)
        buffer[i] = text.at(i).unicode();
    buffer[n] = 0;
    return true;
}

QString CPrivateException::MessageText() const
{
    return m_strMessage;
}
