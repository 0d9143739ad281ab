#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Root of the program's exceptions. A catcher asks for the text with
// GetErrorMessage (bounded buffer) or GetErrorText.
class CException : public std::exception
{
public:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
    ~CException() override;

    // Copies the message into buffer: at most size - 1 characters, always
    // terminated. Returns false when there is no message (or no room at all).
    virtual bool GetErrorMessage(char16_t* buffer, unsigned size, unsigned* helpContext = nullptr) const;

    // The whole message.
    QString GetErrorText() const;

    const char* what() const noexcept override;

protected:
    virtual QString MessageText() const;

private:
    mutable QByteArray m_whatCache;
};

// The program's one exception type: it carries the complete user-visible
// message, already looked up in the current language and formatted.
class CPrivateException : public CException
{
public:
    explicit CPrivateException(QString message);

    bool GetErrorMessage(char16_t* buffer, unsigned size, unsigned* helpContext = nullptr) const override;

    QString m_strMessage;

protected:
    QString MessageText() const override;
};
