// The CSV quoting every file the program writes as CSV goes through.
#include "platform/CsvField.h"

#include <gtest/gtest.h>

TEST(CsvField, QuotesWhatNeedsItAndKeepsFormulasFromRunning)
{
    struct Case
    {
        const char* text;
        const char* field;
    };
    const Case cases[] = {
        {"", ""},
        {"12.50mA", "12.50mA"},
        {"-12.5", "-12.5"},
        {"+.5", "+.5"},
        {"-.5", "-.5"},
        {"13.600mA, 60.00%", "\"13.600mA, 60.00%\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"=1+1", "'=1+1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"+cmd", "'+cmd"},
        {"-cmd", "'-cmd"},
        {"-", "'-"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"a=b", "a=b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvField(QString::fromUtf8(c.text)), QString::fromUtf8(c.field)) << c.text;
}

// A field that begins with a sign is left as it is only when the whole
// field is a number in the forms the program writes; a number followed by
// anything is run by a spreadsheet as a formula and so is kept as text.
TEST(CsvField, ASignedFieldStaysUnquotedOnlyWhenItIsWhollyANumber)
{
    struct Case
    {
        const char* text;
        bool number;
    };
    const Case cases[] = {
        {"-12.5", true},    {"+12.5", true},   {"-0", true},        {"+.5", true},     {"-.5", true},
        {"-5.", true},      {"-1.5e-3", true}, {"+2E+10", true},    {"-1e5", true},    {"-1+cmd|' /C calc'!A0", false},
        {"+1-1", false},    {"-1-1", false},   {"-12.50mA", false}, {"-1.2.3", false}, {"-1e", false},
        {"-1e+", false},    {"-.", false},     {"-.e5", false},     {"--1", false},    {"+-1", false},
        {"- 1", false},     {"-1 ", false},    {"-1\n", false},     {"-0x10", false},  {"-inf", false},
        {"-\u0661", false}, // a digit of another script
        {"+", false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString field = CsvField(text);
        if (c.number) {
            EXPECT_EQ(field.toStdString(), text.toStdString());
        } else {
            // Text: the apostrophe first (inside the quotes where the field
            // needs them), the rest as it was.
            const QString unquoted = field.startsWith(QLatin1Char('"')) ? field.mid(1).chopped(1) : field;
            EXPECT_EQ(unquoted.toStdString(), (QLatin1Char('\'') + text).toStdString());
        }
    }
}

TEST(CsvField, ARowJoinsQuotedFieldsWithoutALineEnd)
{
    EXPECT_EQ(CsvRow({}), QString());
    EXPECT_EQ(CsvRow({QStringLiteral("a"), QString(), QStringLiteral("b,c"), QStringLiteral("=x")}),
              QStringLiteral("a,,\"b,c\",'=x"));
}
