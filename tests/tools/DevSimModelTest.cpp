// The device model, the option parser and the trace format, without a port.
#include "devsim/DeviceModel.h"
#include "devsim/SimOptions.h"
#include "devsim/WireTrace.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Calls the model, the parsers and the trace escaping directly, so results are exact and no
// terminal or clock takes part. Commands go to Handle without their CR, together with a time in
// milliseconds that the test chooses. The model remembers the selected group and item between
// calls, so the order of Handle calls matters within a test. The option tests look at the filled
// CSimOptions or at the error text.
TEST(DevSimModel, CelsiusInEachUnit)
{
    // Values are ten-thousandths of a degree: 1000000 is 100 degC, and 1000000 x 1.8 + 320000
    // gives 2120000, or 212 degF. The inputs next to zero pin rounding to the nearest integer on
    // both sides, where a plain integer division would truncate.
    const struct
    {
        qint64 nCelsius;
        int nUnit;
        qint64 nShown;
    } cases[] = {
        {0, 0, 0},
        {-2700000, 0, -2700000},
        {0, 1, 320000},
        {1000000, 1, 2120000},
        {-2700000, 1, -4540000},
        {1, 1, 320002},         // 1.8 rounds up
        {-1, 1, 319998},        // -1.8 rounds away from zero
        {-3, 1, 319995},        // -5.4 rounds toward zero
        {6490000, 1, 12002000}, // 649 degC is 1200.2 degF
        {0, 2, 2731500},
        {-2700000, 2, 31500},
        {123, 7, 123}, // an unknown unit leaves the value
    };
    for (const auto& c : cases)
        EXPECT_EQ(CelsiusToUnit(c.nCelsius, c.nUnit), c.nShown) << c.nCelsius << " in unit " << c.nUnit;
}

TEST(DevSimModel, IntegersOfAValue)
{
    EXPECT_EQ(ParseIntegers("0 1000000", 2), (std::vector<qint64>{0, 1000000}));
    EXPECT_EQ(ParseIntegers("  -5   7 9", 2), (std::vector<qint64>{-5, 7}));
    // Parsing stops at the first text that is not a number and keeps what it has; with nothing to
    // keep, the result is empty rather than a zero.
    EXPECT_EQ(ParseIntegers("12 x", 2), (std::vector<qint64>{12}));
    EXPECT_TRUE(ParseIntegers("", 2).empty());
    EXPECT_TRUE(ParseIntegers(QByteArray(1, static_cast<char>(0xD0)), 1).empty());
}

TEST(DevSimModel, CommandsOutsideTheProtocol)
{
    CDeviceModel model('V', false);
    // The cases share one model and run in order. G7 must stay last and accepted, because the
    // checks after the loop expect group 7 to be selected.
    const struct
    {
        QByteArray command;
        QByteArray answer;
    } cases[] = {
        {"X", "E"}, {"G", "E"},   {"G123", "E"}, {"Gab", "E"},
        {"I", "E"}, {"I1x", "E"}, {"g01", "E"},  {"G7", "Denter item"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.Handle(c.command, 0), c.answer) << c.command.toStdString();
    // A refused selection keeps the previous one.
    EXPECT_EQ(model.CurrentGroup(), 7);
    model.Handle("G123", 0);
    EXPECT_EQ(model.CurrentGroup(), 7);
}

TEST(DevSimModel, TablePointsOutsideTheTableChangeNothing)
{
    CDeviceModel model('V', false);
    model.Handle("G01", 0);
    // Item 46 is the access item of the table enabled by item 45; with it selected, DX, DY, DZ and
    // DW act on the table instead of storing text.
    model.Handle("I46", 0);
    // Points run from 0 to 110, so 111 is the first index past the end. A refused point answers a
    // bare D, not E.
    EXPECT_EQ(model.Handle("DX111D5", 0), "D");
    EXPECT_EQ(model.Handle("DX-1D5", 0), "D");
    EXPECT_EQ(model.Handle("DY111", 0), "D");
    EXPECT_EQ(model.Handle("DXD5", 0), "D");
    // The store would carry a wrongly accepted point into the table that TableX and TableSize
    // report, so the checks come after it.
    model.Handle("DW", 0);
    EXPECT_EQ(model.TableX(1, 45, 0), -50000);
    EXPECT_EQ(model.TableSize(1, 45), 2);
    // The same commands on a register that is not a table are ordinary writes.
    model.Handle("I47", 0);
    EXPECT_EQ(model.Handle("DZ9", 0), "DZ9");
    EXPECT_EQ(model.Value(1, 47), "Z9");
    EXPECT_EQ(model.TableSize(1, 45), 2);
}

TEST(DevSimModel, InputMovesSlowlyWithinItsRange)
{
    CDeviceModel model('V', false);
    // Both start at the far end of the scale (1000000 is 100 %), so the first sample replaces
    // them.
    int nLowest = 1000000;
    int nHighest = 0;
    for (qint64 nMs = 0; nMs <= 120000; nMs += 1000) {
        const int nNow = model.InputPercent(nMs);
        nLowest = std::min(nLowest, nNow);
        nHighest = std::max(nHighest, nNow);
        // At most about 4.2 % per second.
        EXPECT_LE(std::abs(model.InputPercent(nMs + 1000) - nNow), 42000) << nMs;
    }
    EXPECT_GE(nLowest, 100000);
    EXPECT_LE(nHighest, 900000);
    // The range check alone would pass for a constant input; a span above 70 % shows that it
    // really moves.
    EXPECT_GT(nHighest - nLowest, 700000);

    model.HoldInput(123456);
    EXPECT_EQ(model.InputPercent(0), 123456);
    EXPECT_EQ(model.InputPercent(31000), 123456);
}

TEST(DevSimModel, ModeHistoryKeepsTimesAndEveryValue)
{
    CDeviceModel model('V', false);
    model.Handle("G00", 0);
    model.Handle("I00", 0);
    model.Handle("D3", 100);
    model.Handle("D9", 200); // not a mode: recorded, not applied
    model.Handle("Dx", 300); // not a number: neither
    model.Handle("D0", 1400);
    const std::vector<CModeChange> history = model.ModeHistory();
    // Stops the test on a wrong count, since the indexing below would otherwise run past the end.
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].m_nTimeMs, 100);
    EXPECT_EQ(history[0].m_nMode, 3);
    EXPECT_EQ(history[1].m_nMode, 9);
    EXPECT_EQ(history[2].m_nTimeMs, 1400);
    EXPECT_EQ(history[2].m_nMode, 0);
    EXPECT_EQ(model.OperatingMode(), 0);
}

TEST(DevSimTraceFormat, BytesAreEscaped)
{
    // Doubling the backslash keeps a real one apart from an escape. The explicit length 3 keeps
    // the leading zero byte, at which a length taken from the string would end.
    const struct
    {
        QByteArray bytes;
        QByteArray text;
    } cases[] = {
        {"G01\r", "G01\\r"},
        {"a\\b", "a\\\\b"},
        {QByteArray("D") + static_cast<char>(0xD0), "D\\xd0"},
        {QByteArray("\x80\x87\n", 3), "\\x80\\x87\\n"},
        {QByteArray("\x00\x1f\x7f", 3), "\\x00\\x1f\\x7f"},
        {"~ !", "~ !"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeWireBytes(c.bytes), c.text);
}

TEST(DevSimOptions, ValidCommandLines)
{
    CSimOptions options;
    QString error;
    ASSERT_TRUE(ParseSimOptions({}, &options, &error));
    EXPECT_EQ(options.m_chType, 'V');
    EXPECT_EQ(options.m_nBaud, 0);
    // Off is -1 here because 0 is a valid setting, accepted further down.
    EXPECT_EQ(options.m_nNoAnswerAfter, -1);
    EXPECT_EQ(options.m_nHangupAfter, -1);
    EXPECT_FALSE(options.m_bIdentitySet);

    // Mixes the two spellings, "--name value" and "--name=value", and uses 999, the largest split
    // pause accepted.
    ASSERT_TRUE(ParseSimOptions({"--type",
                                 "t",
                                 "--link",
                                 "/tmp/x",
                                 "--trace=/tmp/t",
                                 "--baud",
                                 "38400",
                                 "--turnaround",
                                 "5",
                                 "--no-answer-after",
                                 "0",
                                 "--drop-every",
                                 "7",
                                 "--garbage-every=9",
                                 "--lowercase-g",
                                 "--split-bytes",
                                 "999",
                                 "--hangup-after",
                                 "3",
                                 "--return-after",
                                 "0",
                                 "--identity",
                                 QString::fromUtf8("ZN4KX \u00e9"),
                                 "--locked"},
                                &options, &error))
        << error.toStdString();
    EXPECT_EQ(options.m_chType, 'T');
    EXPECT_EQ(options.m_strLink, QStringLiteral("/tmp/x"));
    EXPECT_EQ(options.m_strTrace, QStringLiteral("/tmp/t"));
    EXPECT_EQ(options.m_nBaud, 38400);
    EXPECT_EQ(options.m_nTurnaroundMs, 5);
    EXPECT_EQ(options.m_nNoAnswerAfter, 0);
    EXPECT_EQ(options.m_nDropEvery, 7);
    EXPECT_EQ(options.m_nGarbageEvery, 9);
    EXPECT_TRUE(options.m_bLowercaseG);
    EXPECT_EQ(options.m_nSplitBytesMs, 999);
    EXPECT_EQ(options.m_nHangupAfter, 3);
    EXPECT_EQ(options.m_nReturnAfterMs, 0);
    EXPECT_TRUE(options.m_bIdentitySet);
    // The identity is held as Latin-1, so U+00E9 becomes the single byte 0xE9 and not its two
    // UTF-8 bytes.
    EXPECT_EQ(options.m_baIdentity, QByteArray("ZN4KX \xe9"));
    EXPECT_TRUE(options.m_bLocked);
    EXPECT_FALSE(options.m_bHelp);

    ASSERT_TRUE(ParseSimOptions({"-h"}, &options, &error));
    EXPECT_TRUE(options.m_bHelp);
}

TEST(DevSimOptions, RefusedCommandLines)
{
    // Each line pairs the arguments with the text the error must contain. Some values are refused
    // for their context: --return-after needs a hang-up to return from, a CR inside the identity
    // would end the answer early, and the euro sign has no Latin-1 byte.
    const struct
    {
        QStringList args;
        const char* pszMentions;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"extra"}, "extra"},
        {{"--type"}, "--type"},
        {{"--type", "X"}, "--type"},
        {{"--type", "VT"}, "--type"},
        {{"--baud", "fast"}, "--baud"},
        {{"--baud", "-1"}, "--baud"},
        {{"--split-bytes", "1000"}, "--split-bytes"},
        {{"--drop-every", "0"}, "--drop-every"},
        {{"--garbage-every", "0"}, "--garbage-every"},
        {{"--hangup-after", "0"}, "--hangup-after"},
        {{"--no-answer-after", "-1"}, "--no-answer-after"},
        {{"--return-after", "100"}, "--return-after"},
        {{"--locked=1"}, "--locked"},
        {{"--link", ""}, "--link"},
        {{"--identity", "a\rb"}, "--identity"},
        {{"--identity", QString::fromUtf8("\u20ac")}, "--identity"},
    };
    for (const auto& c : cases) {
        CSimOptions options;
        QString error;
        EXPECT_FALSE(ParseSimOptions(c.args, &options, &error)) << c.args.join(' ').toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.pszMentions))) << error.toStdString();
    }
}
