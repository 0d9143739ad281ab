#include "platform/MessageFormatter.h"

#include "platform/Exception.h"

#include <cstring>

CMessageFormatter::CMessageFormatter(int code)
{
    char buffer[512];
    // GNU strerror_r may return a static string instead of filling buffer.
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    m_strMessage = text ? QString::fromLocal8Bit(text) : QString();
}

CMessageFormatter::~CMessageFormatter() = default;

void ThrowIfFailed(bool failed, int code)
{
    if (failed)
        throw CPrivateException(CMessageFormatter(code).m_strMessage);
}
