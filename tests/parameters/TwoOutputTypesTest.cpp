/*
 * Checks the limits, texts and unit conversions of the T, R, M and S sets, the lookup of a type by
 * its model code, and transfers with a simulated device. Most tests edit a fresh set and compare
 * the texts it then shows; where raw integers appear beside them, 10000 stands for one unit shown,
 * so 253000 reads 25.30. The transfer tests share a helper that holds the link's mutex and checks
 * the progress count. The round trip goes from a seeded simulator through a file to a second
 * simulator and back, comparing texts on the way.
 */
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParTypeM.h"
#include "parameters/ParTypeR.h"
#include "parameters/ParTypeS.h"
#include "parameters/ParTypeT.h"
#include "parameters/TemperatureTables.h"
#include "parameters/TransferProgress.h"
#include "parameters/ValueConversion.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"
#include "support/SimLink.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>

using TestSupport::FailureOf;

namespace
{
// The limits are passed as the texts the set would show, so a comparison with FailureOf checks the
// caption, both limits and their decimals at once.
QString OverRange(const CParBase& set, int item, const QString& low, const QString& high)
{
    return FormatMessageText(TestSupport::Message("IDS_MSG_OVER_RANGE"), {set.GetItemCaption(item), low, high});
}

// Unit 0 is degC, 1 degF and 2 kelvin, the same numbers that row 250 takes.
QString TempUnit(int unit)
{
    return LangParameterListText(QStringLiteral("TEMPSENSOR"), QStringLiteral("UNIT"), unit);
}
} // namespace

TEST(TemperatureTables, OtherUnitsAreTheCelsiusValuesConverted)
{
    struct Tables
    {
        const CTemperatureRange* c;
        const CTemperatureRange* f;
        const CTemperatureRange* k;
        int count;
    };
    // Thermocouples and RTDs have tables of the same shape but different lengths, so the count
    // travels with the three pointers.
    for (const Tables& t : {Tables{g_aThermocoupleC, g_aThermocoupleF, g_aThermocoupleK, kThermocoupleTypes},
                            Tables{g_aRtdC, g_aRtdF, g_aRtdK, kRtdTypes}}) {
        for (int i = 0; i < t.count; ++i) {
            for (int unit : {1, 2}) {
                const CTemperatureRange& r = unit == 1 ? t.f[i] : t.k[i];
                EXPECT_EQ(r.nMin, UnitFromCelsius(t.c[i].nMin, unit)) << i;
                EXPECT_EQ(r.nMax, UnitFromCelsius(t.c[i].nMax, unit)) << i;
                EXPECT_EQ(r.nDefault0, UnitFromCelsius(t.c[i].nDefault0, unit)) << i;
                EXPECT_EQ(r.nDefault100, UnitFromCelsius(t.c[i].nDefault100, unit)) << i;
                // A span is a width, so it is scaled but not shifted: 20 degrees C are 20 K, raw
                // 200000, and 20 * 1.8 = 36 degF, raw 360000. UnitFromCelsius would be wrong here,
                // since it also moves the zero point.
                EXPECT_EQ(r.nMinSpan, unit == 1 ? 360000 : 200000);
            }
        }
    }
    // The loop only holds the tables against the converter. These two fixed values would still
    // catch a mistake that both had in common.
    EXPECT_EQ(g_aThermocoupleF[1].nMin, -4540000); // -270 degC is -454.0 degF
    EXPECT_EQ(g_aRtdF[3].nMax, 12002000);          // 649 degC is 1200.2 degF
}

TEST(ParTypeT, UnitChangeOnTheFileSideResetsTheRangeInTheNewUnit)
{
    CParTypeT set;
    // The range of 0 to 1000 degC becomes 32.0 to 1832.0 degF, and the temperature in row 255 goes
    // from 0 to 32.00. The adjustments in rows 10000 and 10001 are differences, so they stay at
    // zero without the 32.
    set.SetItemValue(250, 1, true);
    EXPECT_EQ(set.GetItemString(51), QStringLiteral("32.0"));
    EXPECT_EQ(set.GetItemString(52), QStringLiteral("1832.0"));
    EXPECT_EQ(set.GetItemString(255), QStringLiteral("32.00"));
    EXPECT_EQ(set.GetItemString(10000), QStringLiteral("0.00"));
    EXPECT_EQ(set.GetItemString(10001), QStringLiteral("0.00"));

    CParTypeT device;
    // On the device side the scale keeps its number, 1000.0, when the unit changes. The limit does
    // move: raw 24980000 is 2498.0 degF, which is 1370 degC.
    device.m_bDeviceSide = true;
    device.SetItemValue(250, 1, true);
    EXPECT_EQ(device.GetItemString(52), QStringLiteral("1000.0")); // only the limits follow
    EXPECT_EQ(device.m_mapRangeMax[1], 24980000);
}

TEST(ParTypeT, KelvinWithoutDecimalsCutsTheLowestScaleToWholeDegrees)
{
    CParTypeT set;
    set.SetItemValue(250, 2, true);
    // The lowest point of -270 degC is 3.15 K. With no decimals the limit is cut to 3, so 3 is
    // taken and 2 refused.
    set.SetItemValue(55, 0, true);
    EXPECT_NO_THROW(set.SetItemString(51, QStringLiteral("3"), true));
    // The upper limit in the message isn't fixed: it is the present high end less the smallest
    // span, 200000 raw or 20 K. It is formatted by the set so that it has the decimals in force.
    EXPECT_EQ(FailureOf([&] { set.SetItemString(51, QStringLiteral("2"), true); }),
              OverRange(set, 51, QStringLiteral("3"), set.FormatItemValue(51, set.m_nInScale100 - 200000, false)));
    // A refused edit leaves the last accepted value in place.
    EXPECT_EQ(set.GetItemString(51), QStringLiteral("3"));
}

TEST(ParTypeT, DecimalPointCutsTheScale)
{
    CParTypeT set;
    set.SetItemValue(55, 2, true);
    set.SetItemString(51, QStringLiteral("12.34"), true);
    EXPECT_EQ(set.GetItemString(51), QStringLiteral("12.34"));
    // Fewer decimals change the stored number and not only its text: 12.34 is held as 123400 and
    // becomes 120000, so the .34 is gone.
    set.SetItemValue(55, 0, true);
    EXPECT_EQ(set.GetItemString(51), QStringLiteral("12"));
    EXPECT_EQ(set.m_nInScale0, 120000);
}

TEST(ParTypeT, ColdJunctionTemperatureLimitsFollowTheUnit)
{
    struct Case
    {
        int unit;
        const char *low, *high, *below, *above;
    };
    // The same two temperatures in three units: -50 degC is -50 * 1.8 + 32 = -58 degF, or 223.15
    // K. Both limits are themselves allowed, and a hundredth beyond them is refused.
    const Case cases[] = {{0, "-50.00", "100.00", "-50.01", "100.01"},
                          {1, "-58.00", "212.00", "-58.01", "212.01"},
                          {2, "223.15", "373.15", "223.14", "373.16"}};
    for (const Case& c : cases) {
        CParTypeT set;
        set.SetItemValue(250, c.unit, true);
        EXPECT_NO_THROW(set.SetItemString(255, QString::fromLatin1(c.low), true)) << c.unit;
        EXPECT_NO_THROW(set.SetItemString(255, QString::fromLatin1(c.high), true)) << c.unit;
        EXPECT_THROW(set.SetItemString(255, QString::fromLatin1(c.below), true), CPrivateException) << c.unit;
        EXPECT_THROW(set.SetItemString(255, QString::fromLatin1(c.above), true), CPrivateException) << c.unit;
    }
    CParTypeT set;
    // Row 255 is for display only until row 254 is set to 1, which opens it for typing.
    EXPECT_EQ(set.GetEditKind(255), PARKIND_DISPLAY);
    set.SetItemValue(254, 1, true);
    EXPECT_EQ(set.GetEditKind(255), PARKIND_TEXT);
}

TEST(ParTypeT, AdjustmentLimitsAndSignsDifferFromTypeR)
{
    CParTypeT t;
    EXPECT_NO_THROW(t.SetItemString(10000, QStringLiteral("10.00"), true));
    EXPECT_THROW(t.SetItemString(10000, QStringLiteral("10.01"), true), CPrivateException);
    t.SetItemValue(250, 1, true);
    // The limit of 10.00 degrees C is a difference, so in degF it is 10 * 1.8 = 18.00, with no 32
    // added.
    EXPECT_NO_THROW(t.SetItemString(10000, QStringLiteral("18.00"), true));
    t.SetItemValue(250, 0, true);
    const QString unit = QStringLiteral(" (") + TempUnit(0) + QLatin1Char(')');
    // Raw 12345 is 1.2345, cut to two decimals. Type T puts a plus sign on row 10000 but none on
    // 10001, while type R signs 10001 as well.
    EXPECT_EQ(t.FormatItemValue(10000, 12345, true), QStringLiteral("+1.23") + unit);
    EXPECT_EQ(t.FormatItemValue(10001, 12345, true), QStringLiteral("1.23") + unit);
    CParTypeR r;
    EXPECT_EQ(r.FormatItemValue(10001, 5000, true), QStringLiteral("+0.50") + unit);
    EXPECT_EQ(r.FormatItemValue(10000, -5000, true), QStringLiteral("-0.50") + unit);
}

TEST(ParTypeT, BurnoutShowsInsteadOfTheReadings)
{
    CParTypeT set;
    set.m_nCjmValue = 253000;
    set.m_nTcVoltage = 41234;
    // The readings are filled in by hand, and MarkLive stands in for the poll that would have read
    // them. The status word is left out for now, which the next step depends on.
    set.MarkLive(CParBase::kLiveCjm | CParBase::kLiveTcVoltage);
    EXPECT_EQ(set.GetItemString(60006), QStringLiteral("25.30"));
    EXPECT_EQ(set.GetItemString(60007), QStringLiteral("4.123"));
    // A burnout bit in a status word no poll read means nothing.
    set.m_anStatus[0] = 0x00800000;
    EXPECT_EQ(set.GetItemString(60006), QStringLiteral("25.30"));
    // The bit hasn't changed since the last check; marking the status as read is what makes it
    // count, and both readings then give way to the burnout text.
    set.MarkLive(CParBase::kLiveStatus);
    const QString burnout = LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_RTD_BO"));
    EXPECT_EQ(set.GetItemString(60006), burnout);
    EXPECT_EQ(set.GetItemString(60007), burnout);
}

TEST(ParTypeT, DisplayMapsShowTheirListEntries)
{
    auto entry = [](int n) { return LangParameterListText(QStringLiteral("DISPLAY"), QStringLiteral("item"), n); };
    CParTypeT t;
    // The raw value isn't the list index: row 30000 maps 5 to entry 12 in type T, and type R maps
    // the same row's 1 to entry 9 where T gives 11. A value with no entry, such as 8 here, gives
    // an empty text.
    EXPECT_EQ(t.FormatItemValue(30000, 5, false), entry(12));
    EXPECT_EQ(t.FormatItemValue(30000, 1, false), entry(11));
    EXPECT_EQ(t.FormatItemValue(30001, 8, false), entry(8));
    EXPECT_EQ(t.FormatItemValue(30000, 8, false), QString());
    CParTypeR r;
    EXPECT_EQ(r.FormatItemValue(30000, 1, false), entry(9));
    EXPECT_EQ(r.FormatItemValue(30001, 5, false), entry(10));
}

TEST(ParTypeR, WireResistanceLimitDependsOnTheSensor)
{
    CParTypeR set;
    set.SetItemValue(253, 0, true);
    set.SetItemValue(50, 0, true);
    EXPECT_NO_THROW(set.SetItemString(252, QStringLiteral("50.000"), true));
    // The sensor type sets the limit: 50.000 was allowed with type 0, but type 7 stops at 20.000.
    // Because the change also resets the resistance, no value above the new limit is left behind.
    set.SetItemValue(50, 7, true);
    EXPECT_EQ(set.GetItemString(252), QStringLiteral("0.000")); // reset with the type
    EXPECT_EQ(FailureOf([&] { set.SetItemString(252, QStringLiteral("50.000"), true); }),
              OverRange(set, 252, QStringLiteral("0.000"), QStringLiteral("20.000")));
    EXPECT_THROW(set.SetItemString(252, QStringLiteral("-0.001"), true), CPrivateException);
    EXPECT_EQ(set.GetEditKind(252), PARKIND_TEXT);
    // Row 253 decides whether the resistance can be typed: 0 leaves row 252 open, 1 turns it into
    // a display row.
    set.SetItemValue(253, 1, true);
    EXPECT_EQ(set.GetEditKind(252), PARKIND_DISPLAY);
}

TEST(ParTypeR, TypeChangeResetsToTheDefaultRangeCutToTheDecimals)
{
    struct Case
    {
        int unit;
        const char *low, *high;
    };
    // The default range is 0 to 100 degC. In kelvin that is 273.15 to 373.15, and one decimal cuts
    // it to 273.1 and 373.1; rounding would give 273.2.
    const Case cases[] = {{0, "0.0", "100.0"}, {1, "32.0", "212.0"}, {2, "273.1", "373.1"}};
    for (const Case& c : cases) {
        CParTypeR set;
        set.SetItemValue(250, c.unit, true);
        // The adjustment is moved off zero first, or the 0.00 expected after the type change would
        // prove nothing.
        set.SetItemString(10000, QStringLiteral("1.00"), true);
        set.SetItemValue(50, 5, true);
        EXPECT_EQ(set.GetItemString(51), QString::fromLatin1(c.low)) << c.unit;
        EXPECT_EQ(set.GetItemString(52), QString::fromLatin1(c.high)) << c.unit;
        EXPECT_EQ(set.GetItemString(10000), QStringLiteral("0.00"));
    }
}

TEST(ParTypeM, SinglePercentRange)
{
    CParTypeM set;
    EXPECT_NO_THROW(set.SetItemString(52, QStringLiteral("100.00"), true));
    EXPECT_NO_THROW(set.SetItemString(52, QStringLiteral("105.00"), true));
    EXPECT_THROW(set.SetItemString(52, QStringLiteral("105.01"), true), CPrivateException);
    // The high end goes back to 100.00 because the low end is limited against it: 95.00 is the
    // most it may be, five below, so 96.00 is refused.
    set.SetItemString(52, QStringLiteral("100.00"), true);
    EXPECT_EQ(FailureOf([&] { set.SetItemString(51, QStringLiteral("96.00"), true); }),
              OverRange(set, 51, QStringLiteral("-5.00"), QStringLiteral("95.00")));
    EXPECT_EQ(set.FormatItemValue(52, 1000000, true),
              QStringLiteral("100.00 (") +
                  LangParameterListText(QStringLiteral("PARAMETER"), QStringLiteral("UNIT"), 7) + QLatin1Char(')'));
    EXPECT_EQ(set.GetInputUnitText(), QString());
    // The hidden input type plays no part.
    set.m_nInType = 0;
    // Input type 0 was put straight into the member, past the setters, and a high end of 104.00
    // must still be taken.
    EXPECT_NO_THROW(set.SetItemString(52, QStringLiteral("104.00"), true));
}

TEST(ParTypeS, PositionAndOverRangeLimits)
{
    CParTypeS set;
    // The limits are tried a hundredth apart: row 301 starts at 60.00, and row 300 ends just short
    // of 360.00. Row 305 takes no value above zero, and row 310 refuses 99.99.
    EXPECT_THROW(set.SetItemString(301, QStringLiteral("59.99"), true), CPrivateException);
    EXPECT_NO_THROW(set.SetItemString(301, QStringLiteral("60.00"), true));
    EXPECT_NO_THROW(set.SetItemString(300, QStringLiteral("359.99"), true));
    EXPECT_THROW(set.SetItemString(300, QStringLiteral("360.00"), true), CPrivateException);
    EXPECT_THROW(set.SetItemString(305, QStringLiteral("0.01"), true), CPrivateException);
    EXPECT_NO_THROW(set.SetItemString(305, QStringLiteral("-5.00"), true));
    EXPECT_THROW(set.SetItemString(310, QStringLiteral("99.99"), true), CPrivateException);
    // The list of row 304 has no entry 2, so the text is empty and nothing is thrown.
    EXPECT_EQ(set.FormatItemValue(304, 2, false), QString());
}

TEST(ParTypeS, LoopTestFollowsTheChannelsOverRangeLimits)
{
    CParTypeS set;
    set.SetItemString(306, QStringLiteral("-2.00"), true);
    set.SetItemString(310, QStringLiteral("102.00"), true);
    // Raw 1030000 is 103.00, above the 102.00 just set in row 310. The same output passes with 0
    // as the second argument, so the narrowed limits don't apply there.
    EXPECT_EQ(
        FailureOf([&] { set.CheckTestOutput(1030000, 1); }),
        FormatMessageText(TestSupport::Message("IDS_MSG_OVER_RANGE"), {set.GetItemCaption(60002), "-2.00", "102.00"}));
    EXPECT_NO_THROW(set.CheckTestOutput(1030000, 0));
    EXPECT_NO_THROW(set.CheckTestOutput(-20000, 3));
}

TEST(TwoOutputTypes, FileOfAnotherModelIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.cfg"));
    // The file is written by a complete type S set, so the type M set refuses it for its model and
    // not for damaged contents.
    CParTypeS().SaveFile(path);
    CParTypeM m;
    EXPECT_EQ(FailureOf([&] { m.LoadFile(path); }), TestSupport::Message("IDS_MSG_LOAD_PAR_DIF_MODEL"));
}

TEST(DeviceType, FindMatchesLongCodesAsPrefixAndShortCodesWhole)
{
    struct Case
    {
        const char* code;
        int type; // -1: no match
    };
    // The long codes match as a prefix, with or without the hyphen, so text may follow them. A
    // short code such as ZNV1 must be the whole text, and ZNV1x finds nothing. Case and a leading
    // space count too.
    const Case cases[] = {{"ZN4KV-1xyz", 0}, {"ZN4KV1xyz", 0}, {"ZNV1", 0},        {"ZNV1x", -1},
                          {" ZN4KV-1", -1},  {"zn4kv-1", -1},  {"ZN4KT-1 Ver", 1}, {"ZNR1", 2},
                          {"ZN4KM1", 3},     {"ZN4KS-1", 4},   {"", -1},           {"ZN4K", -1}};
    for (const Case& c : cases) {
        CDeviceType types;
        // Type 2 is selected beforehand so that a failed search can be told from one that changes
        // the selection; SelectType(-1) then returns the current type without choosing another.
        types.SelectType(2);
        const CParBase* found = types.Find(QString::fromLatin1(c.code));
        if (c.type < 0) {
            EXPECT_EQ(found, nullptr) << c.code;
            EXPECT_EQ(types.SelectType(-1)->m_nType, 2) << c.code; // unchanged
        } else {
            ASSERT_NE(found, nullptr) << c.code;
            EXPECT_EQ(found->m_nType, c.type) << c.code;
        }
    }
}

TEST(DeviceType, SelectTypeKeepsTheSameObjectWhenNothingChanges)
{
    CDeviceType types;
    const CParBase* v = types.SelectType(0);
    EXPECT_EQ(v->m_nType, 0);
    // A number outside the known types leaves the selection alone and returns the current object.
    // Selecting the type already chosen does the same, so pointers held by callers stay good in
    // both cases.
    EXPECT_EQ(types.SelectType(7), v);
    EXPECT_EQ(types.SelectType(0), v);
    const CParBase* t = types.SelectType(1);
    EXPECT_EQ(t->m_nType, 1);
    EXPECT_EQ(t->m_strModel, QStringLiteral("ZN4KT-1"));
    // Every type has its model text, led by its model code.
    for (int type = 0; type < CDeviceType::kTypeCount; ++type)
        EXPECT_TRUE(CDeviceType::GetTypeText(type).startsWith(types.SelectType(type)->m_strModel)) << type;
    EXPECT_EQ(CDeviceType::GetTypeText(5), QString());
}

// Round trips of each two-output type, with its outputs set apart ---------------

namespace
{
struct TypeCase
{
    char letter;
    int type;
    // Device values (group, item, value) that differ from the defaults.
    std::vector<std::tuple<int, int, QByteArray>> device;
};

// Items 61, 62, 91 and 92 hold different values in groups 1 and 2. With equal values, a set that
// read one group for both outputs would still pass.
std::vector<std::tuple<int, int, QByteArray>> Outputs()
{
    return {{1, 61, "0"}, {1, 62, "-90000 80000"}, {1, 91, "1500"},  {1, 92, "1010000"},
            {2, 61, "1"}, {2, 62, "-40000 45000"}, {2, 91, "-2500"}, {2, 92, "990000"},
            {1, 71, "5"}};
}

std::vector<TypeCase> TypeCases()
{
    // The shared output values come first and the type's own are appended, so an extra with the
    // same group and item would overwrite the shared one in the simulator.
    auto with = [](std::vector<std::tuple<int, int, QByteArray>> extra) {
        auto all = Outputs();
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    return {
        {'T', 1,
         with({{1, 9, "2"},
               {1, 11, "3"},
               {1, 12, "1000000 3000000"},
               {1, 74, "1"},
               {1, 77, "1"},
               {1, 78, "250000"},
               {1, 81, "-5000 20000"}})},
        {'R', 2,
         with({{1, 9, "1"},
               {1, 11, "4"},
               {1, 12, "-100000 1500000"},
               {1, 74, "0"},
               {1, 75, "0"},
               {1, 76, "123450"},
               {1, 16, "2"}})},
        {'M', 3, with({{1, 12, "100000 900000"}, {1, 14, "-50000 250000"}, {1, 16, "1"}})},
        {'S', 4, with({{1, 6, "100000 3000000"}, {1, 8, "1"}, {1, 28, "-20000"}, {2, 29, "1020000"}})},
    };
}

// Takes the set over and hands it back after the transfer, so a caller that wants the uploaded
// values must keep the result. The progress total is made from the same section argument as the
// transfer; with two different ones the counts could not agree.
std::unique_ptr<CParBase> Transfer(CSimLink& link, std::unique_ptr<CParBase> set, bool upload)
{
    std::scoped_lock lock(link.Comm().m_mutex);
    set->ResetProgress();
    set->SetProgressTotal(0x0F00);
    if (upload)
        set->Upload(link.Comm(), 0x0F00);
    else
        set->Download(link.Comm(), 0x0F00);
    const auto& v = dynamic_cast<const CParTypeV&>(*set);
    EXPECT_EQ(v.m_nProgressDone, v.m_nProgressTotal);
    // Without this, a transfer that counted nothing would pass the check above as 0 equal to 0.
    EXPECT_GT(v.m_nProgressTotal, 0);
    return set;
}

// Walks the rows of the expected set and compares texts, so a difference smaller than the shown
// decimals isn't noticed.
void ExpectSameStrings(const CParBase& expected, const CParBase& actual)
{
    expected.WalkRows(
        [&](int item) { EXPECT_EQ(actual.GetItemString(item), expected.GetItemString(item)) << "item " << item; });
}

class TwoOutputRoundTrip : public ::testing::TestWithParam<TypeCase>
{
};
} // namespace

TEST_P(TwoOutputRoundTrip, DeviceFileDeviceReproducesEverySetting)
{
    const TypeCase& c = GetParam();
    CSimLink source(c.letter);
    for (const auto& [group, item, value] : c.device)
        source.Sim().SetValue(group, item, value);

    const auto uploaded = Transfer(source, CreateParameterSet(c.type), true);
    // The two outputs came from their own groups.
    EXPECT_EQ(uploaded->GetItemString(1050), QStringLiteral("0"));
    // Item 61 was seeded as 0 in group 1 and 1 in group 2, which must appear in rows 1050 and
    // 1100. The next two lines check that the other seeded values were kept apart as well.
    EXPECT_EQ(uploaded->GetItemString(1100), QStringLiteral("1"));
    EXPECT_NE(uploaded->GetItemString(1101), uploaded->GetItemString(1051));
    EXPECT_NE(uploaded->GetItemString(10004), uploaded->GetItemString(10002));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.cfg"));
    uploaded->SaveFile(path);
    auto loaded = CreateParameterSet(c.type);
    ASSERT_NO_THROW(loaded->LoadFile(path));
    ExpectSameStrings(*uploaded, *loaded);

    // The second simulator never got the seeded values, so what is read back from it must have
    // come through the file and the download.
    CSimLink target(c.letter);
    Transfer(target, std::move(loaded), false);
    // Asked of the simulator directly, because outputs swapped on the way out and again on the way
    // back would cancel out in the comparison of texts.
    EXPECT_EQ(target.Sim().Value(2, 61), QByteArray("1"));
    EXPECT_EQ(target.Sim().Value(1, 61), QByteArray("0"));
    const auto again = Transfer(target, CreateParameterSet(c.type), true);
    ExpectSameStrings(*uploaded, *again);
}

// The letter serves as the test name; gtest needs these names to be unique, so a second case for
// the same type would need a longer one.
INSTANTIATE_TEST_SUITE_P(Types, TwoOutputRoundTrip, ::testing::ValuesIn(TypeCases()),
                         [](const auto& info) { return std::string(1, info.param.letter); });

TEST(TwoOutputTypes, FileRoundTripWithoutADevice)
{
    for (int type = 1; type <= 4; ++type) {
        auto set = CreateParameterSet(type);
        set->SetItemValue(1100, 0, true);
        set->SetItemString(1102, QStringLiteral("7.5"), true);
        set->SetItemString(58, QStringLiteral("9"), true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.cfg"));
        set->SaveFile(path);
        auto loaded = CreateParameterSet(type);
        ASSERT_NO_THROW(loaded->LoadFile(path)) << type;
        ExpectSameStrings(*set, *loaded);
    }
}

TEST(ParTypeT, DownloadSendsTheScalePairInCelsius)
{
    QTemporaryDir dir;
    CSimOptions options;
    options.m_chType = 'T';
    // The simulator's final values don't show how they were sent, so the commands are also
    // recorded in a trace file and searched below.
    options.m_strTrace = dir.filePath(QStringLiteral("wire.trace"));
    CSimLink link(options);
    auto set = std::make_unique<CParTypeT>();
    set->SetItemValue(250, 1, true); // degF: 32.0 .. 1832.0
    set->SetItemString(255, QStringLiteral("77.00"), true);
    // The set is moved away here, and the returned one is dropped; only the trace and the
    // simulator are left to check.
    Transfer(link, std::move(set), false);
    QFile trace(options.m_strTrace);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QByteArray wire = trace.readAll();
    // The doubled backslash looks for a backslash and an r, as the trace spells out the carriage
    // return. 32.0 to 1832.0 degF must go out as 0 and 10000000, and 77.00 degF as (77 - 32) / 1.8
    // = 25 degC, raw 250000.
    EXPECT_TRUE(wire.contains("D0 10000000\\r")) << wire.left(2000).constData();
    EXPECT_TRUE(wire.contains("D250000\\r"));
    EXPECT_EQ(link.Sim().Value(1, 12), QByteArray("0 10000000"));
}

TEST(ParTypeM, LiveSectionReadsOutputsInputAndDeviceInformation)
{
    CSimLink link('M');
    link.Sim().SetValue(2, 62, "-30000 70000");
    link.Sim().SetValue(1, 12, "50000 950000");
    CParTypeM set;
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        // Only section 10 is uploaded, yet the input range and the second output's scale must
        // arrive with it: 50000 and 950000 read 5.00 and 95.00.
        set.Upload(link.Comm(), 10);
    }
    EXPECT_EQ(set.GetItemString(51), QStringLiteral("5.00"));
    EXPECT_EQ(set.GetItemString(52), QStringLiteral("95.00"));
    EXPECT_EQ(set.m_anOutScale0[1], -30000);
    // Reading this section must not count as progress, or it would move the bar of a settings
    // transfer.
    EXPECT_EQ(set.m_nProgressDone, 0);
    const auto commands = link.TakeCommands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), QByteArray("I90")), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), QByteArray("D2")), commands.end());
    EXPECT_EQ(commands.back(), QByteArray("D0"));
}

TEST(TwoOutputTypes, AWholeUploadEndsAtTheProgressTotalItsRowsMake)
{
    // The upload of T and R also reads the device information, whose reads
    // must not run the count past the total: as the first part of a bar
    // with as much to follow, it never shows more than half.
    for (const char type : {'T', 'R', 'M', 'S'}) {
        CSimLink link(type);
        // The position of the letter in the string is the type number: V is 0, T 1, R 2, M 3 and S
        // 4.
        const std::unique_ptr<CParBase> set =
            CreateParameterSet(static_cast<int>(QByteArrayView("VTRMS").indexOf(type)));
        set->ResetProgress();
        set->SetProgressTotal(-1);
        const int total = set->CountWalkedRows();
        CTransferProgress progress;
        // The part starts at 0, is total long and has as much again to follow, so its end is total
        // / (2 * total), or 50 percent.
        progress.StartPart(0, total, total);
        int highest = 0;
        // The highest percentage is kept because the last one alone would hide a count that ran
        // past the half and came back.
        progress.SetListener([&](int percent) { highest = std::max(highest, percent); });
        set->SetProgressSink(&progress);
        {
            std::scoped_lock lock(link.Comm().m_mutex);
            set->Upload(link.Comm(), -1);
        }
        // The progress object is declared after the set and so destroyed before it; detaching it
        // keeps the set from holding a dangling pointer.
        set->SetProgressSink(nullptr);
        const auto& v = dynamic_cast<const CParTypeV&>(*set);
        EXPECT_EQ(v.m_nProgressTotal, total) << type;
        EXPECT_EQ(v.m_nProgressDone, total) << type;
        EXPECT_EQ(highest, 50) << type;
        EXPECT_EQ(progress.Percent(), 50) << type;
    }
}
