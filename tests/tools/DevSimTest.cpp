// The simulated device over its real pseudo-terminal, as the program sees it.
#include "tools/DevSimLine.h"

#include "devsim/DeviceSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <thread>

namespace
{
// Drives a simulated device over a real pseudo-terminal and checks both what comes back on the
// wire and what the simulator object reports about itself. Most tests build a set of options,
// start a simulator, open a CDevSimLine on its port and send group, item and data commands. The
// chosen group and item stay selected between commands, so the order of calls within a test
// decides which register a bare "D" reaches. Fault and pacing tests change one or more options and
// watch how answers go missing, change or slow down. The last groups also run the simulator as a
// separate process and check its output, exit code and clean-up.
CSimOptions Options(char chType = 'V')
{
    CSimOptions options;
    options.m_chType = chType;
    return options;
}

// A failed start is recorded with the simulator's own error text, but the object is still
// returned, so the test body goes on. ASSERT_TRUE cannot be used here because it returns without a
// value, which a function with a result does not allow.
std::unique_ptr<CDeviceSimulator> StartSimulator(const CSimOptions& options)
{
    auto simulator = std::make_unique<CDeviceSimulator>(options);
    QString error;
    EXPECT_TRUE(simulator->Start(&error)) << error.toStdString();
    return simulator;
}

// One call of Read or Write sends three commands: group, item, data. Tests that count commands or
// set a fault after N of them depend on that number. The register stays selected afterwards, so a
// following Ask("D") reads the same one again.
const auto Read = &DevSimRead;
const auto Write = &DevSimWrite;

// The integer that sscanf("%d") finds in the answer from character nFrom on.
std::optional<int> ScanFrom(const QByteArray& answer, int nFrom)
{
    // The size check keeps the start of the scan inside the answer. "%d" skips leading blanks, so
    // "D -500" scanned from character 1 gives -500. The start matters when there is no blank:
    // "D1010000" scanned from character 2 would give 10000, not 1010000.
    int nValue = 0;
    if (answer.size() <= nFrom || std::sscanf(answer.constData() + nFrom, "%d", &nValue) != 1)
        return std::nullopt;
    return nValue;
}

// Looks for the program beside the test binary, so both must be built into the same directory. Qt
// needs the application object to exist before it can tell that directory.
QString DevSimExecutable()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orvanto-devsim");
}
} // namespace

TEST(DevSimWire, ReadingItem81ThenItem5OfGroup2)
{
    auto simulator = StartSimulator(Options());
    // Holding the input makes the live percentage exact. 250000 is 25 %, in steps of a
    // ten-thousandth of a percent.
    simulator->HoldInput(250000);
    CDevSimLine line(simulator->SlavePath());
    ASSERT_TRUE(line.IsOpen());

    EXPECT_EQ(line.Ask("G02"), "Denter item");
    EXPECT_EQ(line.Ask("I81"), "D");
    const QByteArray zeroSpan = line.Ask("D");
    // No new group command is sent, so this also checks that group 2 stays selected when only the
    // item changes.
    EXPECT_EQ(line.Ask("I05"), "D");
    const QByteArray percent = line.Ask("D");

    EXPECT_EQ(zeroSpan, "D 0 1000000");
    EXPECT_EQ(percent, "D250000");
    // Commands are recorded in order of arrival and without their CR.
    const std::vector<QByteArray> expected = {"G02", "I81", "D", "I05", "D"};
    EXPECT_EQ(simulator->Commands(), expected);
}

TEST(DevSimWire, AdjustmentAnswersSitWhereTheProgramReadsThem)
{
    auto simulator = StartSimulator(Options());
    CDevSimLine line(simulator->SlavePath());
    Write(line, 1, 81, "-1234 990000");
    Write(line, 3, 91, "-500");
    Write(line, 3, 92, "1010000");

    const QByteArray input = Read(line, 1, 81);
    EXPECT_EQ(input, "D -1234 990000");
    int nZero = 0;
    int nSpan = 0;
    // Skips the "D" and the blank after it, then reads both numbers in one scan, which works only
    // if a single register answer carries zero and span together.
    ASSERT_EQ(std::sscanf(input.constData() + 2, "%d %d", &nZero, &nSpan), 2);
    EXPECT_EQ(nZero, -1234);
    EXPECT_EQ(nSpan, 990000);
    // Zero from character 1, span from character 2.
    EXPECT_EQ(ScanFrom(Read(line, 3, 91), 1), -500);
    EXPECT_EQ(ScanFrom(Read(line, 3, 92), 2), 1010000);
    // The stored value keeps no blank.
    EXPECT_EQ(simulator->Value(3, 91), "-500");
}

TEST(DevSimWire, IdentityOfEachTypeBeginsWithItsModelCode)
{
    // The codes differ in the one letter that names the type, so an answer taken from another
    // type's identity fails the prefix check.
    const struct
    {
        char chType;
        const char* pszCode;
    } cases[] = {{'V', "ZN4KV-1"}, {'T', "ZN4KT-1"}, {'R', "ZN4KR-1"}, {'M', "ZN4KM-1"}, {'S', "ZN4KS-1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chType);
        auto simulator = StartSimulator(Options(c.chType));
        CDevSimLine line(simulator->SlavePath());
        EXPECT_EQ(line.Ask("G05"), "Denter item");
        EXPECT_EQ(line.Ask("I00"), "D");
        // On this register "D2" and "D0" have the form of a write but ask for two different texts.
        // Only the first may have blanks before the model code, hence the trim in its check and
        // none in the check of the second.
        const QByteArray identity = line.Ask("D2");
        const QByteArray model = line.Ask("D0");
        ASSERT_TRUE(identity.startsWith('D'));
        EXPECT_TRUE(identity.mid(1).trimmed().startsWith(c.pszCode)) << identity.toStdString();
        EXPECT_NE(identity, model);
        EXPECT_TRUE(model.mid(1).startsWith(c.pszCode)) << model.toStdString();
        // The requests are not stored as values.
        EXPECT_EQ(line.Ask("D"), "D0");
    }
}

TEST(DevSimWire, FreshDeviceHoldsTheDefaultsOfItsType)
{
    // The cast is needed because 0xD0 lies above the range of a signed char. The byte is appended
    // as raw data, so the comparison sees exactly one byte after the "D".
    const QByteArray emptyUnit = QByteArray("D") + static_cast<char>(0xD0);
    // The blank after "D" is part of the expected format: items 81, 91 and 92 answer with it,
    // while the scale in item 12 does not. Defaults also depend on the type, as item 81 shows with
    // a span of 1000000 for V and 0 for T and R.
    const struct
    {
        char chType;
        int nGroup;
        int nItem;
        QByteArray answer;
    } cases[] = {
        {'V', 1, 0, "D1"},
        {'V', 4, 0, "D1"},
        {'V', 1, 11, "D2"},
        {'V', 1, 12, "D40000 200000"},
        {'V', 1, 14, "D0 1000000"},
        {'V', 1, 16, "D2"},
        {'V', 1, 17, "D63"},
        {'V', 1, 19, emptyUnit},
        {'V', 1, 71, "D0"},
        {'V', 3, 61, "D2"},
        {'V', 4, 62, "D40000 200000"},
        {'V', 1, 81, "D 0 1000000"},
        {'V', 2, 91, "D 0"},
        {'V', 4, 92, "D 1000000"},
        {'V', 5, 1, "D0"},
        {'V', 5, 2, "D3"},
        {'V', 5, 4, "D4"},
        {'V', 5, 6, "D5"},
        {'V', 5, 8, "D6"},
        {'V', 5, 9, "D3"},
        {'V', 5, 10, "D4"},
        {'V', 5, 11, "D10"},
        {'V', 1, 45, "D0"},
        {'V', 3, 95, "D0"},
        {'V', 0, 0, "D0"},
        {'V', 0, 1, "D0"},
        {'V', 0, 2, "D0"},
        {'V', 7, 33, "D0"}, // a register the device does not have
        {'T', 1, 11, "D1"},
        {'T', 1, 9, "D0"},
        {'T', 1, 12, "D0 10000000"},
        {'T', 1, 16, "D1"},
        {'T', 1, 74, "D2"},
        {'T', 1, 77, "D0"},
        {'T', 1, 78, "D0"},
        {'T', 1, 81, "D 0 0"},
        {'T', 2, 62, "D40000 200000"},
        {'R', 1, 11, "D2"},
        {'R', 1, 12, "D0 1000000"},
        {'R', 1, 16, "D1"},
        {'R', 1, 74, "D2"},
        {'R', 1, 75, "D1"},
        {'R', 1, 76, "D0"},
        {'R', 1, 81, "D 0 0"},
        {'M', 1, 12, "D0 1000000"},
        {'M', 1, 19, emptyUnit},
        {'M', 2, 61, "D2"},
        {'M', 5, 1, "D2"},
        {'M', 5, 2, "D6"},
        {'S', 1, 6, "D0 2700000"},
        {'S', 1, 8, "D0"},
        {'S', 1, 28, "D-50000"},
        {'S', 2, 29, "D1050000"},
        {'S', 1, 12, "D40000 200000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chType << " group " << c.nGroup << " item " << c.nItem);
        // A new simulator for each row means no row can see a selection or a value left by the one
        // before.
        auto simulator = StartSimulator(Options(c.chType));
        CDevSimLine line(simulator->SlavePath());
        EXPECT_EQ(Read(line, c.nGroup, c.nItem), c.answer);
    }
}

TEST(DevSimWire, FreshTablesSpanTheWholeRange)
{
    for (const char chType : {'V', 'T'}) {
        auto simulator = StartSimulator(Options(chType));
        CDevSimLine line(simulator->SlavePath());
        for (const auto& [nGroup, nItem] : {std::pair{1, 45}, {1, 95}, {2, 95}, {3, 95}, {4, 95}}) {
            SCOPED_TRACE(testing::Message() << chType << " " << nGroup << "/" << nItem);
            EXPECT_EQ(Read(line, nGroup, nItem), "D0");
            // The item after the enable flag gives access to the table itself: 45 leads to I46 and
            // 95 to I96. Both numbers have two digits, so no padding is needed.
            EXPECT_EQ(line.Ask("I" + QByteArray::number(nItem + 1)), "D");
            // The stored table has to be fetched with "DR" before its size and points are asked
            // for.
            EXPECT_EQ(line.Ask("DR"), "D");
            EXPECT_EQ(line.Ask("DZ"), "D2");
            // The two default points lie at -5 % and 105 % on both axes, so the table maps a value
            // to itself and reaches beyond both ends of the scale. Points past the size answer 0,
            // up to index 110, the last of 111.
            EXPECT_EQ(line.Ask("DX0"), "D-50000");
            EXPECT_EQ(line.Ask("DY0"), "D-50000");
            EXPECT_EQ(line.Ask("DX1"), "D1050000");
            EXPECT_EQ(line.Ask("DY1"), "D1050000");
            EXPECT_EQ(line.Ask("DX2"), "D0");
            EXPECT_EQ(line.Ask("DY110"), "D0");
        }
    }
}

TEST(DevSimWire, WritesAreStoredByteForByte)
{
    auto simulator = StartSimulator(Options());
    CDevSimLine line(simulator->SlavePath());
    // Bytes above 0x7F check that the text passes the terminal and the store unchanged, with no
    // character set conversion on the way.
    const QByteArray specialUnit = QByteArray("m") + static_cast<char>(0x80) + static_cast<char>(0x87) + "/s";
    const struct
    {
        int nGroup;
        int nItem;
        QByteArray value;
        QByteArray answer;
    } cases[] = {
        {1, 11, "0", "D0"},
        {1, 12, "-100000 100000", "D-100000 100000"},
        {1, 14, "-99999 999999", "D-99999 999999"},
        {1, 19, specialUnit, "D" + specialUnit},
        {1, 19, QByteArray(1, static_cast<char>(0xD0)), QByteArray("D") + static_cast<char>(0xD0)},
        {2, 0, "0", "D0"},
        {4, 61, "1", "D1"},
        {4, 62, "-50000 50000", "D-50000 50000"},
        {5, 10, "1", "D1"},
        {5, 11, "60", "D60"},
        {3, 91, "50000", "D 50000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.nGroup << " item " << c.nItem);
        // A write is answered with the value exactly as sent, even where a later read adds a
        // blank: writing 50000 to group 3 item 91 answers "D50000", reading it back answers "D
        // 50000".
        EXPECT_EQ(Write(line, c.nGroup, c.nItem, c.value), "D" + c.value);
        EXPECT_EQ(Read(line, c.nGroup, c.nItem), c.answer);
        // Takes off the "D" and, where there is one, the blank: "D 50000" becomes "50000" and
        // "D-50000 50000" becomes "-50000 50000". The stored value must not contain the blank that
        // the answer shows.
        EXPECT_EQ(simulator->Value(c.nGroup, c.nItem), c.answer.mid(c.answer.startsWith("D ") ? 2 : 1));
    }
    // Other channels keep their own values.
    EXPECT_EQ(Read(line, 3, 61), "D2");
}

TEST(DevSimWire, TableIsStoredOnlyWhenWritten)
{
    auto simulator = StartSimulator(Options());
    CDevSimLine line(simulator->SlavePath());
    EXPECT_EQ(Write(line, 3, 95, "1"), "D1");
    EXPECT_EQ(line.Ask("I96"), "D");
    line.Ask("DZ4");
    // Sends all 111 points although the size is 4. The first four are X = -1, 249999, 499999,
    // 749999 with Y = 1000000, 750000, 500000, 250000, and the rest are 0. The falling Y and the
    // odd X values cannot be mistaken for the default table.
    for (int p = 0; p < 111; ++p) {
        line.Ask("DX" + QByteArray::number(p) + "D" + QByteArray::number(p < 4 ? p * 250000 - 1 : 0));
        line.Ask("DY" + QByteArray::number(p) + "D" + QByteArray::number(p < 4 ? 1000000 - p * 250000 : 0));
    }
    // Until the store, the device still reads the old table.
    EXPECT_EQ(line.Ask("DR"), "D");
    EXPECT_EQ(line.Ask("DZ"), "D2");
    EXPECT_EQ(line.Ask("DX1"), "D1050000");
    EXPECT_EQ(simulator->TableSize(3, 95), 2);

    // "DR" ran after the points were sent, yet this "DW" still stores them, as the size of 4 below
    // shows. What is being written and what has been fetched for reading are therefore kept apart,
    // and a fetch does not discard pending points.
    line.Ask("DW");
    EXPECT_EQ(line.Ask("DR"), "D");
    EXPECT_EQ(line.Ask("DZ"), "D4");
    EXPECT_EQ(line.Ask("DR"), "D");
    EXPECT_EQ(line.Ask("DX0"), "D-1");
    EXPECT_EQ(line.Ask("DY0"), "D1000000");
    EXPECT_EQ(line.Ask("DX3"), "D749999");
    EXPECT_EQ(line.Ask("DY3"), "D250000");
    EXPECT_EQ(line.Ask("DX4"), "D0");
    EXPECT_EQ(Read(line, 3, 95), "D1");

    EXPECT_EQ(simulator->TableEnable(3, 95), 1);
    EXPECT_EQ(simulator->TableSize(3, 95), 4);
    // For point 2, X is 2 x 250000 - 1 = 499999 and Y is 1000000 - 2 x 250000 = 500000.
    EXPECT_EQ(simulator->TableX(3, 95, 2), 499999);
    EXPECT_EQ(simulator->TableY(3, 95, 2), 500000);
    // Table 0 and the tables of the other channels are untouched.
    EXPECT_EQ(simulator->TableSize(1, 45), 2);
    EXPECT_EQ(simulator->TableSize(2, 95), 2);
    EXPECT_EQ(simulator->TableEnable(1, 45), 0);
}

TEST(DevSimWire, TemperaturesAreHeldInCelsiusAndShownInTheSelectedUnit)
{
    // Values are in ten-thousandths of a degree. Unit 1 shows C x 1.8 + 320000 and unit 2 shows C
    // + 2731500. The small inputs pin the rounding: -1 gives 319998.2, shown as 319998, and -3
    // gives 319994.6, shown as 319995, so truncation would fail.
    const struct
    {
        char chType;
        int nItem;
        QByteArray celsius;
        QByteArray unit;
        QByteArray shown;
    } cases[] = {
        {'T', 12, "0 10000000", "0", "D0 10000000"},
        {'T', 12, "0 10000000", "1", "D320000 18320000"},
        {'T', 12, "0 10000000", "2", "D2731500 12731500"},
        {'T', 12, "-2700000 1", "1", "D-4540000 320002"},
        {'T', 12, "-1 -2731500", "2", "D2731499 0"},
        {'T', 12, "-1 -3", "1", "D319998 319995"},
        {'T', 78, "-500000", "1", "D-580000"},
        {'T', 78, "1000000", "2", "D3731500"},
        {'R', 12, "-2000000 6490000", "1", "D-3280000 12002000"},
        {'R', 12, "0 1000000", "2", "D2731500 3731500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chType << " item " << c.nItem << " unit " << c.unit.toStdString());
        auto simulator = StartSimulator(Options(c.chType));
        CDevSimLine line(simulator->SlavePath());
        // The unit is selected before the value is written. The value must still be taken as
        // Celsius, so the unit affects only what a read shows, and the stored text checked below
        // equals what was sent.
        Write(line, 1, 9, c.unit);
        Write(line, 1, c.nItem, c.celsius);
        EXPECT_EQ(Read(line, 1, c.nItem), c.shown);
        EXPECT_EQ(simulator->Value(1, c.nItem), c.celsius);
    }
}

TEST(DevSimWire, OtherTypesDoNotConvertTheirInputScale)
{
    auto simulator = StartSimulator(Options('V'));
    CDevSimLine line(simulator->SlavePath());
    Write(line, 1, 9, "1");
    Write(line, 1, 12, "0 100000");
    // If type V converted like T and R, unit 1 would turn this into "D320000 500000".
    EXPECT_EQ(Read(line, 1, 12), "D0 100000");
}

TEST(DevSimWire, FixedOutputHoldsTheLoopTestValues)
{
    auto simulator = StartSimulator(Options());
    // The input is set before the mode changes, so there is a known output of 30 % for the device
    // to freeze.
    simulator->HoldInput(300000);
    CDevSimLine line(simulator->SlavePath());
    Write(line, 2, 62, "0 100000");

    EXPECT_EQ(Read(line, 2, 5), "D300000");
    EXPECT_EQ(Read(line, 0, 1), "D0");
    // Mode 2 fixes the outputs. The status word in group 0 item 1 then reads 4, and goes back to 0
    // when the mode is left.
    EXPECT_EQ(Write(line, 0, 0, "2"), "D2");
    EXPECT_EQ(simulator->OperatingMode(), 2);
    EXPECT_EQ(Read(line, 0, 0), "D2");
    EXPECT_EQ(Read(line, 0, 1), "D4");
    // Entering the mode keeps the outputs where they were.
    EXPECT_EQ(Read(line, 2, 5), "D300000");

    Write(line, 2, 5, "750000");
    // Moving the input to 90 % shows that the outputs no longer follow it: channel 2 keeps the 75
    // % just written, and channel 3, which was never written, keeps the 30 % from the moment the
    // mode was entered.
    simulator->HoldInput(900000);
    EXPECT_EQ(Read(line, 2, 5), "D750000");
    EXPECT_EQ(Read(line, 2, 4), "D75000"); // 75 % of 0 .. 10.0000
    EXPECT_EQ(Read(line, 3, 5), "D300000");

    Write(line, 0, 0, "0");
    EXPECT_EQ(Read(line, 0, 1), "D0");
    // Leaving the mode drops the fixed value, and the output goes straight to the present input of
    // 90 %.
    EXPECT_EQ(Read(line, 2, 5), "D900000");

    const std::vector<CModeChange> history = simulator->ModeHistory();
    // The size must be certain before the entries are indexed. The times may be equal, since both
    // changes can fall within the same millisecond.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].m_nMode, 2);
    EXPECT_EQ(history[1].m_nMode, 0);
    EXPECT_LE(history[0].m_nTimeMs, history[1].m_nTimeMs);
}

TEST(DevSimWire, LiveValuesFollowTheInputThroughEachScale)
{
    // Each live value is low + percent x (high - low). For type V that is 4 + 0.25 x 16 = 8 mA,
    // shown as 80000. For type S the default input range runs from 0 to 2700000, so 25 % gives
    // 675000.
    const struct
    {
        char chType;
        int nGroup;
        int nItem;
        QByteArray answer;
    } cases[] = {
        // Input at 25 %: type V input 4..20 mA, every output 4..20 mA.
        {'V', 1, 2, "D250000"},
        {'V', 1, 1, "D80000"},
        {'V', 4, 5, "D250000"},
        {'V', 4, 4, "D80000"},
        // Type M and S show the input in group 1 items 4 and 5, outputs in 2 and 3.
        {'M', 1, 5, "D250000"},
        {'M', 1, 4, "D250000"},
        {'M', 2, 3, "D250000"},
        {'M', 2, 2, "D80000"},
        {'M', 1, 0, "D0"},
        {'M', 2, 18, "D2"},
        {'M', 2, 19, "D40000 200000"},
        {'S', 1, 4, "D675000"},
        {'S', 1, 3, "D250000"},
        // Type R: 25 degC of 0..100 degC is 109.625 ohm.
        {'R', 1, 87, "D1096250"},
        {'R', 1, 1, "D250000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chType << " group " << c.nGroup << " item " << c.nItem);
        auto simulator = StartSimulator(Options(c.chType));
        simulator->HoldInput(250000);
        CDevSimLine line(simulator->SlavePath());
        EXPECT_EQ(Read(line, c.nGroup, c.nItem), c.answer);
    }
}

TEST(DevSimWire, OutputAdjustmentMovesTheOutput)
{
    auto simulator = StartSimulator(Options());
    simulator->HoldInput(500000);
    CDevSimLine line(simulator->SlavePath());
    Write(line, 2, 91, "10000");
    Write(line, 2, 92, "1020000");
    // The result fixes the order of the two steps: span first, then zero. Adding the zero first
    // would give (50 + 1) x 1.02 = 52.02 %, or "D520200".
    EXPECT_EQ(Read(line, 2, 5), "D520000"); // 50 % x 1.02 + 1 %
    // The adjustment of group 2 must not reach the value in group 1.
    EXPECT_EQ(Read(line, 1, 5), "D500000");
}

TEST(DevSimWire, ThermocoupleReadsColdJunctionAndVoltage)
{
    auto simulator = StartSimulator(Options('T'));
    simulator->HoldInput(0);
    CDevSimLine line(simulator->SlavePath());
    // The input is held at 0 %, which is the low end of the range, so a range starting at 25 degC
    // puts the measured temperature there.
    Write(line, 1, 12, "250000 1000000"); // input sits at 25 degC
    const auto coldJunction = ScanFrom(Read(line, 1, 26), 1);
    ASSERT_TRUE(coldJunction.has_value());
    EXPECT_GE(*coldJunction, 240000);
    EXPECT_LE(*coldJunction, 260000);
    // A thermocouple gives a voltage for the difference between its measuring point and its cold
    // junction. With both near 25 degC that voltage has to be close to zero.
    const auto voltage = ScanFrom(Read(line, 1, 25), 1);
    ASSERT_TRUE(voltage.has_value());
    EXPECT_LE(std::abs(*voltage), 500); // within 0.05 mV of nothing

    Write(line, 1, 9, "1");
    const auto fahrenheit = ScanFrom(Read(line, 1, 26), 1);
    ASSERT_TRUE(fahrenheit.has_value());
    // The same 24 to 26 degC window in Fahrenheit: 240000 x 1.8 + 320000 = 752000 and 260000 x 1.8
    // + 320000 = 788000.
    EXPECT_GE(*fahrenheit, 752000);
    EXPECT_LE(*fahrenheit, 788000);
}

TEST(DevSimWire, DeviceInformationOfTypesMAndS)
{
    for (const char chType : {'M', 'S'}) {
        auto simulator = StartSimulator(Options(chType));
        CDevSimLine line(simulator->SlavePath());
        // For types M and S the information texts are asked for at group 1 item 90. The second
        // request reuses the selected register, and neither may leave a stored value behind.
        const QByteArray info2 = Write(line, 1, 90, "2");
        const QByteArray info0 = line.Ask("D0");
        EXPECT_TRUE(info2.startsWith("DZN4K")) << info2.toStdString();
        EXPECT_TRUE(info0.startsWith("DZN4K")) << info0.toStdString();
        EXPECT_NE(info2, info0);
        EXPECT_TRUE(simulator->Value(1, 90).isEmpty());
    }
}

TEST(DevSimWire, StatusAndErrorWordsCanBeSet)
{
    auto simulator = StartSimulator(Options());
    CDevSimLine line(simulator->SlavePath());
    simulator->SetStatusBits(0x00400000);
    simulator->SetErrorWord(0x01000100);
    // The words are set in hexadecimal but answered in decimal: 0x00400000 is 4194304 and
    // 0x01000100 is 16777472.
    EXPECT_EQ(Read(line, 0, 1), "D4194304");
    EXPECT_EQ(Read(line, 0, 2), "D16777472");
}

TEST(DevSimWire, CountsCommandsAndBytes)
{
    auto simulator = StartSimulator(Options());
    CDevSimLine line(simulator->SlavePath());
    EXPECT_EQ(line.Ask("G01"), "Denter item");
    EXPECT_EQ(line.Ask("I00"), "D");
    // The answers are 12 and 2 bytes with their CR, 14 in all. The last bytes can reach the test
    // before the simulator has counted them, so the total is waited for. The two commands make 4 +
    // 4 = 8 bytes in, and 22 bytes at ten bits each give the wire time.
    ASSERT_TRUE(DevSimWaitFor([&] { return simulator->BytesOut() == 14; }));
    EXPECT_EQ(simulator->CommandCount(), 2u);
    EXPECT_EQ(simulator->BytesIn(), 8u);
    EXPECT_DOUBLE_EQ(simulator->WireSeconds(), 22 * 10.0 / 38400);
    simulator->ClearCommands();
    EXPECT_TRUE(simulator->Commands().empty());
    // Clearing the list of commands leaves the running count as it was.
    EXPECT_EQ(simulator->CommandCount(), 2u);
}

TEST(DevSimFaults, NoAnswerAfterNCommands)
{
    CSimOptions options = Options();
    options.m_nNoAnswerAfter = 2;
    auto simulator = StartSimulator(options);
    CDevSimLine line(simulator->SlavePath());
    EXPECT_EQ(line.Transact("G01"), QByteArray("Denter item"));
    EXPECT_EQ(line.Transact("I12"), QByteArray("D"));
    // Transact returns nullopt here after one second without a byte. The silent command is still
    // received and counted, which makes three.
    EXPECT_EQ(line.Transact("D"), std::nullopt);
    EXPECT_EQ(simulator->CommandCount(), 3u);
}

TEST(DevSimFaults, DropEveryNthCommand)
{
    CSimOptions options = Options();
    options.m_nDropEvery = 3;
    auto simulator = StartSimulator(options);
    CDevSimLine line(simulator->SlavePath());
    EXPECT_EQ(line.Transact("G05"), QByteArray("Denter item"));
    EXPECT_EQ(line.Transact("I11"), QByteArray("D"));
    EXPECT_EQ(line.Transact("D30"), std::nullopt);      // third: ignored, not applied
    EXPECT_EQ(line.Transact("D"), QByteArray("D10"));   // fourth
    EXPECT_EQ(line.Transact("D20"), QByteArray("D20")); // fifth
    EXPECT_EQ(line.Transact("D"), std::nullopt);        // sixth
    // Dropped commands are recorded too, so the list shows what the program sent and not what took
    // effect.
    EXPECT_EQ(simulator->Commands().size(), 6u);
}

TEST(DevSimFaults, GarbageEveryNthAnswer)
{
    CSimOptions options = Options();
    options.m_nGarbageEvery = 2;
    auto simulator = StartSimulator(options);
    CDevSimLine line(simulator->SlavePath());
    // Answers alternate between good and garbled. Since a garbled one still ends with CR, each
    // read stops at the right place and the next command starts in step.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(line.Transact("G01"), QByteArray("Denter item"));
        const auto garbage = line.Transact("I01");
        ASSERT_TRUE(garbage.has_value()) << "a garbled answer still ends with CR";
        EXPECT_FALSE(garbage->isEmpty());
        EXPECT_FALSE(garbage->startsWith('D') || garbage->startsWith('d'));
    }
}

TEST(DevSimFaults, LowerCaseGroupAnswer)
{
    CSimOptions options = Options();
    options.m_bLowercaseG = true;
    auto simulator = StartSimulator(options);
    CDevSimLine line(simulator->SlavePath());
    EXPECT_EQ(line.Ask("G01"), "denter item");
    // Only the answer to the group command changes its case; those to the item and data commands
    // keep the capital "D".
    EXPECT_EQ(line.Ask("I17"), "D");
    EXPECT_EQ(line.Ask("D"), "D63");
}

TEST(DevSimFaults, SplitBytesArriveCompleteAndSlowly)
{
    CSimOptions options = Options();
    options.m_nSplitBytesMs = 20;
    auto simulator = StartSimulator(options);
    CDevSimLine line(simulator->SlavePath());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(line.Ask("G01"), "Denter item");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Twelve bytes with eleven pauses between them.
    EXPECT_GE(elapsed, std::chrono::milliseconds(11 * 20));
    // The number of reads depends on scheduling, because bytes may collect before a read returns.
    // Two is enough to show that the answer did not come as one piece.
    EXPECT_GE(line.Reads(), 2);
    EXPECT_EQ(line.Ask("I12"), "D");
}

TEST(DevSimFaults, HangUpRemovesTheLinkAndReturnBringsANewPort)
{
    QTemporaryDir dir;
    CSimOptions options = Options();
    options.m_strLink = dir.filePath(QStringLiteral("orv0"));
    // Three is exactly the number of commands in one Write, so the hang-up follows that write,
    // whose answer must still arrive.
    options.m_nHangupAfter = 3;
    // The absence has to last well beyond the 10 ms polling step of DevSimWaitFor, otherwise the
    // link could vanish and return between two checks.
    options.m_nReturnAfterMs = 300;
    auto simulator = StartSimulator(options);
    EXPECT_EQ(simulator->PortPath(), options.m_strLink);
    EXPECT_EQ(QFileInfo(options.m_strLink).symLinkTarget(), simulator->SlavePath());
    const QString oldSlave = simulator->SlavePath();

    // Held by pointer so that the old port can be closed at a chosen moment, after the new one has
    // appeared.
    auto line = std::make_unique<CDevSimLine>(options.m_strLink);
    ASSERT_TRUE(line->IsOpen());
    EXPECT_EQ(Write(*line, 1, 17, "12"), "D12"); // three commands
    ASSERT_TRUE(DevSimWaitFor([&] { return !QFileInfo::exists(options.m_strLink); }));
    // QFileInfo::exists follows the link and is also false for a link whose target is gone. This
    // check shows that the link itself was removed.
    EXPECT_FALSE(QFileInfo(options.m_strLink).isSymLink());
    EXPECT_EQ(line->Transact("G01"), std::nullopt);

    // The old port stays open on this side, as a program that has not
    // noticed yet keeps it, so the new one cannot reuse its name.
    ASSERT_TRUE(DevSimWaitFor([&] { return QFileInfo(options.m_strLink).isSymLink(); }));
    EXPECT_TRUE(simulator->IsPresent());
    EXPECT_NE(simulator->SlavePath(), oldSlave);
    EXPECT_EQ(line->Transact("G01"), std::nullopt);
    line.reset();
    CDevSimLine again(options.m_strLink);
    ASSERT_TRUE(again.IsOpen());
    // The 12 written before the hang-up is still there, so settings outlast the change of port.
    EXPECT_EQ(Read(again, 1, 17), "D12");

    simulator->Stop();
    EXPECT_FALSE(QFileInfo(options.m_strLink).isSymLink());
}

TEST(DevSimFaults, HangUpAndComeBackOnDemand)
{
    QTemporaryDir dir;
    CSimOptions options = Options('R');
    options.m_strLink = dir.filePath(QStringLiteral("orv1"));
    auto simulator = StartSimulator(options);
    {
        CDevSimLine line(options.m_strLink);
        EXPECT_EQ(Write(line, 1, 76, "123"), "D123");
        // HangUp and ComeBack have done their work when they return, so the checks after them need
        // no waiting.
        simulator->HangUp();
        EXPECT_FALSE(simulator->IsPresent());
        EXPECT_FALSE(QFileInfo(options.m_strLink).isSymLink());
        EXPECT_EQ(line.Transact("D"), std::nullopt);
    }
    simulator->ComeBack();
    EXPECT_TRUE(simulator->IsPresent());
    ASSERT_TRUE(QFileInfo(options.m_strLink).isSymLink());
    CDevSimLine line(options.m_strLink);
    EXPECT_EQ(Read(line, 1, 76), "D123");
}

TEST(DevSimFaults, UnknownIdentity)
{
    CSimOptions options = Options();
    options.m_baIdentity = "ZN4KQ-1 Ver9.99";
    options.m_bIdentitySet = true;
    auto simulator = StartSimulator(options);
    CDevSimLine line(simulator->SlavePath());
    EXPECT_EQ(Write(line, 5, 0, "2"), "DZN4KQ-1 Ver9.99");
    // The set identity replaces only the text behind "D2"; "D0" still answers for the real type V.
    EXPECT_EQ(line.Ask("D0"), "DZN4KV-1-A11");
}

TEST(DevSimFaults, LockedDeviceAnswersButKeepsItsSettings)
{
    CSimOptions options = Options();
    options.m_bLocked = true;
    auto simulator = StartSimulator(options);
    CDevSimLine line(simulator->SlavePath());
    // The lock shows as 8 in the status word.
    EXPECT_EQ(Read(line, 0, 1), "D8");
    // A locked device echoes the write as if it had taken it, so only reading back shows that the
    // value is still the default 2.
    EXPECT_EQ(Write(line, 1, 16, "4"), "D4");
    EXPECT_EQ(Read(line, 1, 16), "D2");
    EXPECT_EQ(Write(line, 0, 0, "3"), "D3");
    EXPECT_EQ(Read(line, 0, 0), "D0");
    // Goes through the whole sequence for changing a table, including the final "DW", to show that
    // enable flag, size and points all keep their defaults.
    Write(line, 1, 45, "1");
    line.Ask("I46");
    line.Ask("DZ7");
    line.Ask("DX0D5");
    line.Ask("DW");
    EXPECT_EQ(simulator->TableEnable(1, 45), 0);
    EXPECT_EQ(simulator->TableSize(1, 45), 2);
    EXPECT_EQ(simulator->TableX(1, 45, 0), -50000);
    // Identity requests are not settings.
    EXPECT_EQ(Write(line, 5, 0, "2"), "DZN4KV-1 Ver1.05");
    // What the program tried is still on record.
    ASSERT_EQ(simulator->ModeHistory().size(), 1u);
    // The history records the attempted mode 3 although the mode read back above is still 0.
    EXPECT_EQ(simulator->ModeHistory()[0].m_nMode, 3);
}

TEST(DevSimPacing, BaudRateAndTurnaroundSlowTheAnswer)
{
    CSimOptions options = Options();
    options.m_nBaud = 1200;
    options.m_nTurnaroundMs = 100;
    auto simulator = StartSimulator(options);
    CDevSimLine line(simulator->SlavePath());
    // The lower limit is 16 x 1000 / 120 = 133 ms in whole numbers, plus 100 ms of turnaround, so
    // 233 ms. No upper limit is checked, since a busy machine may take longer.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(line.Ask("G01"), "Denter item");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // 4 bytes in and 12 out at 120 bytes/s, plus the turnaround.
    EXPECT_GE(elapsed, std::chrono::milliseconds(16 * 1000 / 120 + 100));
    // The simulator counts the last byte just after writing it.
    for (int i = 0; i < 100 && simulator->WireSeconds() < 16 * 10.0 / 1200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Wire time covers only the 16 bytes at ten bits each; the turnaround is not part of it.
    EXPECT_DOUBLE_EQ(simulator->WireSeconds(), 16 * 10.0 / 1200);
}

TEST(DevSimTrace, OneLinePerCommandAndAnswer)
{
    QTemporaryDir dir;
    CSimOptions options = Options();
    options.m_strTrace = dir.filePath(QStringLiteral("wire.trace"));
    // The fourth command is the second "D", so the expected trace ends with a command that has no
    // answer line.
    options.m_nDropEvery = 4;
    auto simulator = StartSimulator(options);
    {
        CDevSimLine line(simulator->SlavePath());
        line.Ask("G01");
        line.Ask("I19");
        line.Ask("D");
        line.Transact("D");
    }
    // The trace is read after the simulator has stopped, when no further lines can be added.
    simulator->Stop();
    QFile file(options.m_strTrace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList wire;
    // Captures the direction mark and the text after a time stamp with milliseconds. Lines marked
    // "#" must have the same form but are left out of the comparison, as they carry neither a
    // command nor an answer.
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ([<>#]) (.*)$"));
    for (const QString& text : lines) {
        const auto match = stamp.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        if (match.captured(1) != QLatin1String("#"))
            wire << match.captured(1) + QLatin1Char(' ') + match.captured(2);
    }
    // The trace writes control and high bytes as visible escapes, so "\\r" here stands for a
    // backslash and an "r", and 0xD0 appears as the four characters "\xd0".
    const QStringList expected = {
        QStringLiteral("> G01\\r"), QStringLiteral("< Denter item\\r"), QStringLiteral("> I19\\r"),
        QStringLiteral("< D\\r"),   QStringLiteral("> D\\r"),           QStringLiteral("< D\\xd0\\r"),
        QStringLiteral("> D\\r"),
    };
    EXPECT_EQ(wire, expected);
}

TEST(DevSimProgram, HelpNamesEveryOption)
{
    QProcess process;
    process.start(DevSimExecutable(), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(10000));
    // The exit status tells a normal end from a crash; the exit code alone would not be meaningful
    // after a crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    EXPECT_TRUE(help.startsWith(QLatin1String("Usage: orvanto-devsim")));
    // "Examples:" is not an option but a heading that the help text must also contain.
    for (const char* option :
         {"--type",       "--link",          "--trace",       "--baud",        "--turnaround",   "--no-answer-after",
          "--drop-every", "--garbage-every", "--lowercase-g", "--split-bytes", "--hangup-after", "--return-after",
          "--identity",   "--locked",        "--input",       "--input-error", "--control",      "--help",
          "--version",    "Examples:"}) {
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    }
}

TEST(DevSimProgram, VersionIsOneLineAndCodeZero)
{
    QProcess process;
    process.start(DevSimExecutable(), {QStringLiteral("--version")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QString version = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Without the multiline option "^" matches only at the very start, so nothing may be printed
    // before the version.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^orvanto-devsim \\d+\\.\\d+\\.\\d+\n$")).match(version).hasMatch())
        << version.toStdString();
    EXPECT_TRUE(process.readAllStandardError().isEmpty());
}

TEST(DevSimProgram, UnknownOptionGivesUsageAndCode2)
{
    QProcess process;
    process.start(DevSimExecutable(), {QStringLiteral("--bogus")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(error.contains(QLatin1String("--bogus")));
    EXPECT_TRUE(error.contains(QLatin1String("Usage: orvanto-devsim")));
    // The usage text goes to standard error when it follows a mistake, which leaves standard
    // output empty for a caller that reads it.
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

TEST(DevSimProgram, ServesUntilTerminatedThenCounts)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("orv2"));
    QProcess process;
    process.start(DevSimExecutable(), {QStringLiteral("--type"), QStringLiteral("S"), QStringLiteral("--link"), link});
    ASSERT_TRUE(process.waitForStarted(10000));
    // No event loop runs here, so waitForReadyRead has to be called for QProcess to take in
    // output. canReadLine turns true only once a complete line has arrived.
    ASSERT_TRUE(DevSimWaitFor(
        [&] {
            process.waitForReadyRead(50);
            return process.canReadLine();
        },
        10000));
    const QString first = QString::fromLocal8Bit(process.readLine()).trimmed();
    // The first line names the port and the link. Both are captured, so the link on disk can be
    // compared with the port that the program says it opened.
    const auto match =
        QRegularExpression(QStringLiteral("^orvanto-devsim: type S on (\\S+) \\(link (.+)\\)$")).match(first);
    ASSERT_TRUE(match.hasMatch()) << first.toStdString();
    EXPECT_EQ(match.captured(2), link);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), match.captured(1));
    {
        CDevSimLine line(link);
        EXPECT_EQ(Write(line, 5, 0, "2"), "DZN4KS-1 Ver1.05");
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(10000));
    // A normal exit with code 0 shows that the program handles SIGTERM and ends by itself;
    // otherwise the signal would be reported as a crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QString rest = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Commands of 4, 4 and 3 bytes make 11 in. Answers of 12, 2 and 17 bytes, each with its CR,
    // make 31 out.
    EXPECT_TRUE(rest.contains(QLatin1String("3 commands, 11 bytes in, 31 bytes out"))) << rest.toStdString();
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST(DevSimPacing, WholeAnswersArriveInOnePieceAtTheSameWireTime)
{
    struct Case
    {
        bool whole;
        bool onePiece;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        CSimOptions options = Options();
        // Slow enough that byte by byte means one read per byte.
        options.m_nBaud = 1200;
        // At 1200 baud a byte takes about 8.3 ms. Sent singly, bytes are picked up in several
        // reads; as a whole answer they must all arrive in one.
        options.m_bWholeAnswers = c.whole;
        auto simulator = StartSimulator(options);
        CDevSimLine line(simulator->SlavePath());
        EXPECT_EQ(line.Ask("G01"), "Denter item") << c.whole;
        if (c.onePiece) {
            EXPECT_EQ(line.Reads(), 1);
        } else {
            EXPECT_GT(line.Reads(), 1);
        }
        // Waits until the last byte has been counted before the exact comparison. Both ways of
        // sending must come to the same 16 bytes of wire time.
        EXPECT_TRUE(DevSimWaitFor([&] { return simulator->WireSeconds() >= 16 * 10.0 / 1200; }));
        EXPECT_DOUBLE_EQ(simulator->WireSeconds(), 16 * 10.0 / 1200) << c.whole;
    }
}

TEST(DevSimProgram, WholeAnswersNeedAPacedLine)
{
    CSimOptions options;
    QString error;
    // Whole answers are refused unless a baud rate is given, and the message has to name the
    // option that is needed.
    EXPECT_FALSE(ParseSimOptions({QStringLiteral("--whole-answers")}, &options, &error));
    EXPECT_TRUE(error.contains(QLatin1String("--baud"))) << error.toStdString();
    ASSERT_TRUE(ParseSimOptions({QStringLiteral("--baud"), QStringLiteral("38400"), QStringLiteral("--whole-answers")},
                                &options, &error));
    EXPECT_TRUE(options.m_bWholeAnswers);
    EXPECT_TRUE(SimUsageText().contains(QLatin1String("--whole-answers")));
}
