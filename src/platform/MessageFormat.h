#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>

// One insert argument of a message pattern: a text or an integer.
class CFormatArg
{
public:
    CFormatArg(const QString& text) : m_text(text) {}
    CFormatArg(const char* text) : m_text(QString::fromUtf8(text)) {}
    CFormatArg(int number) : m_number(number), m_bNumber(true) {}
    CFormatArg(long number) : m_number(number), m_bNumber(true) {}
    CFormatArg(long long number) : m_number(number), m_bNumber(true) {}
    CFormatArg(unsigned number) : m_number(number), m_bNumber(true) {}

    bool IsNumber() const { return m_bNumber; }
    const QString& Text() const { return m_text; }
    int64_t Number() const { return m_number; }

private:
    QString m_text;
    int64_t m_number = 0;
    bool m_bNumber = false;
};

// Fills a message pattern with the platform's insert rules: %1 .. %99 with
// an optional printf form between exclamation marks (%1!s!, %2!d!, %3!04x!),
// %n a line break, %% a percent sign, %0 ends the message.
//
// Patterns come from the language files, which are outside input: an insert
// whose number has no argument, or whose form is not one of s, c, d, i, u,
// x, X with the usual flags, width and precision, stays in the text as it
// stands. A text argument given to a number form (or the other way round) is
// inserted in its own form, never reinterpreted.
QString FormatMessageText(const QString& pattern, std::initializer_list<CFormatArg> args);
QString FormatMessageText(const QString& pattern, const CFormatArg* args, int count);
