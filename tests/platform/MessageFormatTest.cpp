/*
 * Feeds patterns with numbered inserts to the message formatter, and errno codes to the class that
 * fetches their system texts. Inserts the formatter can fill are replaced by arguments; the others
 * must come out unchanged. The errno tests also follow a code through ThrowIfFailed into the
 * exception's message.
 */
#include "platform/MessageFormat.h"
#include "platform/Exception.h"
#include "platform/MessageFormatter.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(MessageFormat, FillsInsertsByNumberAndForm)
{
    struct Case
    {
        const char* pattern;
        const char* expected;
    };
    // All patterns get the same four arguments, so %4 is 42: "05d" pads it to 00042, "-4d"
    // left-aligns it in four columns and "x" gives 2a. A bare %1 acts like a string insert, and %0
    // ends the text.
    const Case cases[] = {
        {"%1!s! must lie between %2!s! and %3!s!.", "Scale must lie between 0.000 and 19.000."},
        {"%3!s!/%2!s!/%1!s!", "19.000/0.000/Scale"},
        {"%4!d! differences", "42 differences"},
        {"%4!05d!|%4!-4d!|%4!x!|%4!X!", "00042|42  |2a|2A"},
        {"line one%nline two", "line one\nline two"},
        {"100%% done", "100% done"},
        {"%1", "Scale"},
        {"cut here%0 and not this", "cut here"},
        {"trailing %", "trailing %"},
        {"%1!.3s!", "Sca"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMessageText(QString::fromUtf8(c.pattern), {"Scale", "0.000", "19.000", 42}),
                  QString::fromUtf8(c.expected))
            << c.pattern;
}

TEST(MessageFormat, InsertsWithoutArgumentsOrUnknownFormsStayAsText)
{
    // A language file is outside input: more inserts than arguments, or a
    // form the formatter does not know, must never read past the arguments.
    EXPECT_EQ(FormatMessageText(QStringLiteral("%1!s! and %2!s! and %9!d!"), {"one"}),
              QStringLiteral("one and %2!s! and %9!d!"));
    // The first insert has an unknown form, the second lacks its closing exclamation mark.
    EXPECT_EQ(FormatMessageText(QStringLiteral("%1!n! %1!s"), {"x"}), QStringLiteral("%1!n! %1!s"));
    // An oversized width is refused rather than padded out.
    EXPECT_EQ(FormatMessageText(QStringLiteral("%1!99999999d!"), {5}), QStringLiteral("%1!99999999d!"));
    EXPECT_EQ(FormatMessageText(QStringLiteral("no inserts %q here"), {}), QStringLiteral("no inserts %q here"));
    EXPECT_EQ(FormatMessageText(QStringLiteral("%0"), {}), QString());
}

TEST(MessageFormat, ArgumentOfTheOtherKindIsShownInItsOwnForm)
{
    EXPECT_EQ(FormatMessageText(QStringLiteral("[%1!d!] [%2!s!]"), {"text", 12}), QStringLiteral("[text] [12]"));
}

TEST(MessageFormatter, GivesTheSystemTextOfAnErrnoCode)
{
    EXPECT_FALSE(CMessageFormatter(ENOENT).m_strMessage.isEmpty());
    EXPECT_NE(CMessageFormatter(ENOENT).m_strMessage, CMessageFormatter(EACCES).m_strMessage);
    try {
        // True means the operation failed, so this call must throw.
        ThrowIfFailed(true, ENOENT);
        FAIL() << "no exception";
    } catch (const CPrivateException& e) {
        EXPECT_EQ(e.m_strMessage, CMessageFormatter(ENOENT).m_strMessage);
    }
    EXPECT_NO_THROW(ThrowIfFailed(false, ENOENT));
}
