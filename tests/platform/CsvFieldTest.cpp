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

TEST(CsvField, ARowJoinsQuotedFieldsWithoutALineEnd)
{
    EXPECT_EQ(CsvRow({}), QString());
    EXPECT_EQ(CsvRow({QStringLiteral("a"), QString(), QStringLiteral("b,c"), QStringLiteral("=x")}),
              QStringLiteral("a,,\"b,c\",'=x"));
}
