/*
 * Pins down how numbers are turned into text and back, mostly through tables of input and expected
 * result. Scaled values are 32-bit integers with four implied decimals, so 123456 means 12.3456.
 * The parsers take a strict flag: strict calls fail with a message, while lenient ones mostly
 * return zero, a leading part or a clamped value. The last tests cover scanning several integers
 * from one text and converting scaled temperatures between units.
 */
#include "parameters/ValueConversion.h"
#include "platform/Exception.h"
#include "support/TestSupport.h"

#include <climits>
#include <gtest/gtest.h>

using TestSupport::FailureOf;

TEST(FormatScaled, CutsFractionsAndPlacesTheSign)
{
    struct Case
    {
        int32_t value;
        int decimals;
        const char* text;
    };
    // Digits are cut, never rounded: 99 is 0.0099 and shows as 0.00 with two decimals. A negative
    // value cut to zero loses its sign in -40 with two decimals but keeps it with none. Seven
    // decimals behave like none. INT32_MIN is included because its magnitude does not fit in 32
    // bits.
    const Case cases[] = {
        {-5000, 1, "-0.5"},
        {-5000, 0, "-0"},
        {-40, 2, "0.00"},
        {123456, 4, "12.3456"},
        {123456, 2, "12.34"},
        {123456, 3, "12.345"},
        {123456, 1, "12.3"},
        {123456, 0, "12"},
        {123456, 7, "12"},
        {40000, 3, "4.000"},
        {-100000, 3, "-10.000"},
        {0, 2, "0.00"},
        {-1, 0, "-0"},
        {-10000, 0, "-1"},
        {99, 2, "0.00"},
        {-99, 4, "-0.0099"},
        {INT32_MIN, 4, "-214748.3648"},
        {INT32_MAX, 3, "214748.364"},
        {INT32_MIN, 0, "-214748"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatScaled(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value << "/" << c.decimals;
}

TEST(ParseFixed, ReadsDigitsToTheGivenDecimals)
{
    struct Case
    {
        const char* text;
        int decimals;
        int32_t value;
    };
    // Missing decimals are filled with zeros, so 1.2 gives 120, and surplus ones are cut, so 1.239
    // gives 123.
    const Case cases[] = {
        {"12.34", 2, 1234}, {"1.239", 2, 123}, {"1.2", 2, 120}, {"5", 2, 500}, {"-0.5", 3, -500},
        {"  7", 0, 7},      {"-1.5", 2, -150}, {".5", 1, 5},    {"007", 0, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFixed(QString::fromLatin1(c.text), c.decimals, true), c.value) << c.text;
}

TEST(ParseFixed, RestPointsBehindTheStoppingBlank)
{
    const QString text = QStringLiteral("  -1.5 7");
    // Starts at -2 because -1 is the failure mark, so an untouched variable cannot pass for either
    // result.
    qsizetype rest = -2;
    EXPECT_EQ(ParseFixed(text, 2, true, &rest), -150);
    // The blank that ends -1.5 is at index 6, so the rest begins at 7, ready for the next call.
    ASSERT_EQ(rest, 7);
    EXPECT_EQ(text.mid(rest), QStringLiteral("7"));
    EXPECT_EQ(ParseFixed(text.mid(rest), 0, true, &rest), 7);
    // When the number reaches the end of the text, the rest equals the text length, here 1, and
    // not -1.
    EXPECT_EQ(rest, 1);
}

TEST(ParseFixed, MalformedTextFailsOnlyWhenStrict)
{
    struct Case
    {
        const char* text;
        int decimals;
    };
    // A text without any digit is no number, whatever the decimals.
    const Case bad[] = {{"1.", 2},  {"1.2x", 2}, {"abc", 2}, {"-", 0},           {"1,5", 2},
                        {"--1", 2}, {"1e3", 2},  {"+1", 2},  {"99999999999", 2}, {"2147483648", 0},
                        {"", 2},    {"", 0},     {"-", 2},   {" ", 3},           {"-.", 2}};
    for (const Case& c : bad) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(FailureOf([&] { ParseFixed(text, c.decimals, true); }),
                  TestSupport::Message("IDS_ERROR_INVALID_INPUT_VALUE"))
            << c.text;
        // Set to 0 before each call so that the -1 below must have been written by it.
        qsizetype rest = 0;
        EXPECT_EQ(ParseFixed(text, c.decimals, false, &rest), 0) << c.text;
        EXPECT_EQ(rest, -1) << c.text;
    }
}

TEST(ParseFixedTimes, ScalingBeyondThirtyTwoBitsIsAFailureNotAWrap)
{
    EXPECT_EQ(ParseFixedTimes(QStringLiteral("12.34"), 2, 100, true), 123400);
    // The largest value that fits: 214748.3647 with four decimals is exactly 2147483647.
    EXPECT_EQ(ParseFixedTimes(QStringLiteral("214748.3647"), 4, 1, true), INT32_MAX);
    // 429492 with two decimals is 42949200, which still fits, but times 100 it is 4294920000.
    // Wrapped to 32 bits that would be -47296, a believable but wrong number.
    EXPECT_EQ(FailureOf([] { ParseFixedTimes(QStringLiteral("429492"), 2, 100, true); }),
              TestSupport::Message("IDS_ERROR_INVALID_INPUT_VALUE"));
    EXPECT_EQ(ParseFixedTimes(QStringLiteral("429492"), 2, 100, false), 0);
}

TEST(ParseReal, AllowsOnlyDigitsPointsAndMinus)
{
    EXPECT_DOUBLE_EQ(ParseReal(QStringLiteral("-12.5"), true), -12.5);
    EXPECT_DOUBLE_EQ(ParseReal(QStringLiteral(" 3.25"), true), 3.25);
    // A letter fails whatever the strict flag says.
    for (bool strict : {true, false}) {
        EXPECT_EQ(FailureOf([&] { ParseReal(QStringLiteral("1e3"), strict); }),
                  TestSupport::Message("IDS_ERROR_INVALID_INPUT_VALUE"));
        EXPECT_EQ(FailureOf([&] { ParseReal(QStringLiteral("+1"), strict); }),
                  TestSupport::Message("IDS_ERROR_INVALID_INPUT_VALUE"));
    }
}

TEST(ParseReal, StrictRefusesEmptyPartialAndTrailingBlanks)
{
    // These texts hold only permitted characters, so it is their form that strict mode rejects.
    // Lenient mode must accept each one without throwing.
    const char* const strictFailures[] = {"", "3.25 ", "1-2", "1..2", "-", "."};
    for (const char* text : strictFailures) {
        EXPECT_EQ(FailureOf([&] { ParseReal(QString::fromLatin1(text), true); }),
                  TestSupport::Message("IDS_ERROR_INVALID_INPUT_VALUE"))
            << text;
        EXPECT_NO_THROW(ParseReal(QString::fromLatin1(text), false)) << text;
    }
    // Lenient parsing keeps the leading number and drops what follows it.
    EXPECT_DOUBLE_EQ(ParseReal(QStringLiteral("1-2"), false), 1.0);
    EXPECT_DOUBLE_EQ(ParseReal(QStringLiteral("3.25 "), false), 3.25);
}

TEST(ParseReal, RangeErrorFailsWhenStrict)
{
    // A one with 400 zeros exceeds the double range of about 1.8e308 while using digits only, so
    // neither the character check nor the form can cause the failure.
    const QString huge = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    EXPECT_EQ(FailureOf([&] { ParseReal(huge, true); }), TestSupport::Message("IDS_ERROR_INVALID_INPUT_VALUE"));
}

TEST(ParseScaled, RoundsHalfAwayFromZeroAtTheFourthDecimal)
{
    struct Case
    {
        const char* text;
        int32_t value;
    };
    // Rounding happens once on the full value: 0.123449 is 1234.49 and gives 1234, whereas
    // rounding digit by digit would reach 1235.
    const Case cases[] = {{"0.00005", 1}, {"-0.00005", -1}, {"0.00004", 0},    {"12.3456", 123456},
                          {"-5", -50000}, {"105", 1050000}, {"0.123449", 1234}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseScaled(QString::fromLatin1(c.text), true), c.value) << c.text;
    // 300000 scales to 3000000000, above the 32-bit limit of 2147483647; the lenient call returns
    // 0 and does not clamp.
    EXPECT_EQ(FailureOf([] { ParseScaled(QStringLiteral("300000"), true); }),
              TestSupport::Message("IDS_ERROR_INVALID_INPUT_VALUE"));
    EXPECT_EQ(ParseScaled(QStringLiteral("300000"), false), 0);
    EXPECT_EQ(ParseScaled(QStringLiteral(""), false), 0);
}

TEST(ParseInteger, FollowsTheCLibraryRules)
{
    EXPECT_EQ(ParseInteger(QStringLiteral("42"), true), 42);
    EXPECT_EQ(ParseInteger(QStringLiteral(" -7"), true), -7);
    EXPECT_EQ(ParseInteger(QStringLiteral("+3"), true), 3);
    // Includes the first values outside the 32-bit range on both sides. Integer failures carry
    // their own message, different from the one for decimal input.
    const char* const strictFailures[] = {"", "4 ", "4x", "x", "2147483648", "-2147483649", "1.5"};
    for (const char* text : strictFailures)
        EXPECT_EQ(FailureOf([&] { ParseInteger(QString::fromLatin1(text), true); }),
                  TestSupport::Message("IDS_ERROR_INVALID_INPUT_INT_VALUE"))
            << text;
    EXPECT_EQ(ParseInteger(QStringLiteral("4x"), false), 4);
    EXPECT_EQ(ParseInteger(QStringLiteral("x"), false), 0);
    // Unlike ParseScaled, a lenient integer out of range is clamped to the nearest limit.
    EXPECT_EQ(ParseInteger(QStringLiteral("2147483648"), false), INT32_MAX);
    EXPECT_EQ(ParseInteger(QStringLiteral("-99999999999"), false), INT32_MIN);
}

TEST(ScanIntegers, ReadsLikeAScanfPair)
{
    int32_t v[2] = {11, 22};
    EXPECT_EQ(ScanIntegers(QStringLiteral(" -5 300"), 2, v), 2);
    EXPECT_EQ(v[0], -5);
    EXPECT_EQ(v[1], 300);
    v[0] = v[1] = 0;
    EXPECT_EQ(ScanIntegers(QStringLiteral("17"), 2, v), 1);
    EXPECT_EQ(v[0], 17);
    EXPECT_EQ(ScanIntegers(QStringLiteral("x17"), 2, v), 0);
    // 4294967296 is 2 to the power of 32 and would wrap to 0. The scan stops there, stores nothing
    // and never reaches the 1, so the 17 from the earlier call must survive.
    EXPECT_EQ(ScanIntegers(QStringLiteral("4294967296 1"), 2, v), 0);
    EXPECT_EQ(v[0], 17);
}

TEST(Temperature, ConvertsScaledValuesBetweenUnits)
{
    // Unit 1 is Fahrenheit: 212.0000 less 32 is 180, and divided by 1.8 gives 100.0000. Unit 2 is
    // Kelvin, offset by 273.15.
    EXPECT_EQ(CelsiusFromUnit(2120000, 1), 1000000);
    EXPECT_EQ(UnitFromCelsius(0, 2), 2731500);
    EXPECT_EQ(UnitFromCelsius(-2700000, 1), -4540000);
    EXPECT_EQ(UnitFromCelsius(-2700000, 2), 31500);
    EXPECT_EQ(UnitFromCelsius(6490000, 1), 12002000);
    EXPECT_EQ(CelsiusFromUnit(2731500, 2), 0);
    EXPECT_EQ(CelsiusFromUnit(123, 0), 123);
    // An unknown unit such as 7 leaves the value unchanged, just as unit 0 does.
    EXPECT_EQ(UnitFromCelsius(123, 7), 123);
    // Half away from zero: (-1 - 320000) / 1.8 = -177778.33 and 1 / 1.8 rounds up at .5.
    EXPECT_EQ(CelsiusFromUnit(-1, 1), -177778);
    // Nine steps either side of 32 °F give exactly 5 and -5, so the sign is handled alike around
    // the freezing point.
    EXPECT_EQ(CelsiusFromUnit(320009, 1), 5);
    EXPECT_EQ(CelsiusFromUnit(319991, 1), -5);
}
