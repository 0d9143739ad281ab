#pragma once

#include <QString>

// Text of an errno-style code in the system's words (empty when unknown).
class CMessageFormatter
{
public:
    explicit CMessageFormatter(int code);
    virtual ~CMessageFormatter();

    QString m_strMessage;
};

// Throws a CPrivateException with the system's text of code when failed is set.
void ThrowIfFailed(bool failed, int code);
