/*
 * Checks how a CParTypeV stores, formats, encodes, copies and counts its rows. A test that needs a
 * set builds its own, stores values in it and reads the outcome back as text, as an edit kind or
 * from public fields, so no set passes from one test to the next. A refused store arrives as an
 * exception whose text FailureOf returns. Expected messages are built from the language resources,
 * so they follow the wording and captions of the loaded language.
 */
#include "parameters/ParTypeV.h"
#include "parameters/TransferProgress.h"
#include "platform/Exception.h"
#include "support/TestSupport.h"

#include "language/ResourceDatabase.h"
#include "platform/MessageFormat.h"

#include <gtest/gtest.h>

using TestSupport::FailureOf;

namespace
{
QString OverRange(const CParTypeV& set, int item, const char* low, const char* high)
{
    return FormatMessageText(TestSupport::Message("IDS_MSG_OVER_RANGE"), {set.GetItemCaption(item), low, high});
}

QString Unit(int entry)
{
    return LangParameterListText(QStringLiteral("PARAMETER"), QStringLiteral("UNIT"), entry);
}
} // namespace

TEST(ParTypeV, ScalePairLimitsLeaveTheMinimumSpan)
{
    CParTypeV set;
    // Input type 2: 0..20 mA, 1 mA minimum span; 100 % end is 20.000.
    EXPECT_EQ(FailureOf([&] { set.SetItemString(51, QStringLiteral("19.500"), true); }),
              OverRange(set, 51, "0.000", "19.000"));
    // The upper limit is the 100 % end less the span, 20.000 - 1.000 = 19.000. The refused store
    // leaves the default in place.
    EXPECT_EQ(set.GetItemString(51), QStringLiteral("4.000"));
    set.SetItemString(51, QStringLiteral("19.000"), true);
    // With the 0 % end at 19.000 the lowest 100 % end is 20.000, which is also the top of the
    // range: one value is left, and both limits print alike.
    EXPECT_EQ(FailureOf([&] { set.SetItemString(52, QStringLiteral("19.999"), true); }),
              OverRange(set, 52, "20.000", "20.000"));
    // Output channel 3 follows its own type's range.
    set.SetItemValue(1150, 1, true);
    EXPECT_EQ(set.GetItemString(1151), QStringLiteral("-5.000"));
    // The new type runs from -5.000 to 5.000, and its minimum span of 0.250 puts the lowest 100 %
    // end at -5.000 + 0.250 = -4.750.
    EXPECT_EQ(FailureOf([&] { set.SetItemString(1152, QStringLiteral("5.001"), true); }),
              OverRange(set, 1152, "-4.750", "5.000"));
}

TEST(ParTypeV, ScaleHundredIsCheckedEvenWithoutTheFlag)
{
    CParTypeV set;
    // Stored values count ten-thousandths: 45000 is 4.500, less than 1.000 above the default 0 %
    // end of 4.000, so it is refused although the check flag is false.
    EXPECT_EQ(FailureOf([&] { set.SetItemValue(52, 45000, false); }), OverRange(set, 52, "5.000", "20.000"));
    EXPECT_EQ(set.m_nInScale100, 200000);
    set.SetItemValue(51, -999999, false); // 0 % end stores anything unchecked
    EXPECT_EQ(set.m_nInScale0, -999999);
}

TEST(ParTypeV, FilterTimeIsOffOrOneToThirty)
{
    CParTypeV set;
    for (const char* ok : {"0", "1", "30"})
        EXPECT_NO_THROW(set.SetItemString(58, QString::fromLatin1(ok), true)) << ok;
    for (const char* bad : {"31", "-1"})
        EXPECT_EQ(FailureOf([&] { set.SetItemString(58, QString::fromLatin1(bad), true); }),
                  TestSupport::Message("IDS_MSG_OVER_RANGE_FILTER"))
            << bad;
    EXPECT_EQ(set.GetItemString(58), QStringLiteral("30"));
}

TEST(ParTypeV, TypeChangeResetsDependantsOnlyOnTheFileSide)
{
    CParTypeV file;
    file.SetItemString(10000, QStringLiteral("1.000"), true);
    file.SetItemValue(50, 0, true);
    // Both scale ends and the zero adjustment set above go back to defaults, so a type has to be
    // stored before the rows that depend on it.
    EXPECT_EQ(file.GetItemString(51), QStringLiteral("-10.000"));
    EXPECT_EQ(file.GetItemString(52), QStringLiteral("10.000"));
    EXPECT_EQ(file.GetItemString(10000), QStringLiteral("0.000"));
    file.SetItemValue(1100, 1, true);
    EXPECT_EQ(file.GetItemString(1101), QStringLiteral("-5.000"));

    CParTypeV device;
    device.m_bDeviceSide = true;
    device.SetItemValue(50, 0, false);
    // The 0 % end stays at 4.000. A reset here would overwrite values of the device with defaults.
    EXPECT_EQ(device.GetItemString(51), QStringLiteral("4.000"));
    EXPECT_EQ(device.GetItemValue(50), 0);
}

TEST(ParTypeV, UserUnitRules)
{
    CParTypeV set;
    EXPECT_NO_THROW(set.SetItemString(57, QStringLiteral("m3/h"), true));
    EXPECT_EQ(set.GetItemString(57), QStringLiteral("m3/h"));
    const QString charsMessage = FormatMessageText(TestSupport::Message("IDS_MSG_INVALID_USER_UINT_CHR"),
                                                   {CParTypeV::AllowedUserUnitCharacters()});
    // The 95 printable ASCII characters less the space, the backslash and the tilde, which are
    // refused below, make 92.
    EXPECT_EQ(CParTypeV::AllowedUserUnitCharacters().size(), 92);
    // The refusal names the character that is not allowed, then those that are.
    struct Bad
    {
        QString text;
        QString character;
        const char* code;
        int position;
    };
    const Bad bads[] = {
        {QStringLiteral("m3 h"), QStringLiteral(" "), "0020", 3},
        {QStringLiteral("a\\b"), QStringLiteral("\\"), "005C", 2},
        {QStringLiteral("x~"), QStringLiteral("~"), "007E", 2},
        {QString(QChar(0xB0)) + QStringLiteral("C"), QString(QChar(0xB0)), "00B0", 1},
    };
    for (const Bad& bad : bads)
        EXPECT_EQ(FailureOf([&] { set.SetItemString(57, bad.text, true); }),
                  FormatMessageText(TestSupport::Message("IDS_MSG_USER_UNIT_WRONG_CHR"),
                                    {bad.character, QString::fromLatin1(bad.code), bad.position}) +
                      QLatin1Char('\n') + charsMessage)
            << bad.text.toStdString();
    // Thirteen characters are the most that fit; a fourteenth is refused and the text stored
    // before stays.
    EXPECT_NO_THROW(set.SetItemString(57, QStringLiteral("ABCDEFGHIJKLM"), true));
    EXPECT_EQ(FailureOf([&] { set.SetItemString(57, QStringLiteral("ABCDEFGHIJKLMN"), true); }),
              TestSupport::Message("IDS_MSG_INVALID_CHARNUM_OVER"));
    EXPECT_EQ(set.GetItemString(57), QStringLiteral("ABCDEFGHIJKLM"));
    set.SetItemString(57, QString(), true);
    EXPECT_EQ(set.GetItemString(57), QString());
    // Read from the device: stored as it came, special bytes shown escaped.
    set.SetItemString(57, CParTypeV::EncodeUserUnit(QString(QChar(0x82)) + QStringLiteral("C\\")), false);
    EXPECT_EQ(set.GetItemString(57), QStringLiteral("\\82C\\\\"));
}

TEST(ParTypeV, UserUnitEncodingRoundTrips)
{
    struct Case
    {
        QString device;
        QString display;
    };
    // Each pair must hold both ways. The single character 0xD0 stands for an empty unit, so an
    // empty text decodes to 0xD0 and not to nothing.
    const Case cases[] = {
        {QString(QChar(0xD0)), QString()},
        {QStringLiteral("kg/h"), QStringLiteral("kg/h")},
        {QString(QChar(0x80)) + QChar(0x87) + QStringLiteral("\\"), QStringLiteral("\\80\\87\\\\")},
        // Control characters stay escaped, so the text is one file line.
        {QStringLiteral("A\nB") + QChar(0x7F) + QChar(0x1F), QStringLiteral("A\\0aB\\7f\\1f")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CParTypeV::EncodeUserUnit(c.device), c.display);
        EXPECT_EQ(CParTypeV::DecodeUserUnit(c.display), c.device);
    }
    // A backslash with one hex digit after it isn't a full escape and stays as it is. Below, a raw
    // tab is dropped, and \88 is refused although \87 decodes.
    EXPECT_EQ(CParTypeV::DecodeUserUnit(QStringLiteral("\\8")), QStringLiteral("\\8"));
    EXPECT_EQ(CParTypeV::DecodeUserUnit(QStringLiteral("a\tb")), QStringLiteral("ab"));
    EXPECT_EQ(FailureOf([] { CParTypeV::DecodeUserUnit(QStringLiteral("\\88")); }),
              TestSupport::Message("IDS_MSG_INVALID_USER_SPECIAL_CHR"));
}

TEST(ParTypeV, DisplayUpperSixteenForcesAndLocksTheLowerLine)
{
    CParTypeV set;
    set.SetItemValue(30002, 16, true);
    EXPECT_EQ(set.GetItemValue(30003), 16);
    EXPECT_EQ(set.GetEditKind(30003), PARKIND_DISPLAY);
    EXPECT_EQ(set.GetEditKind(30005), PARKIND_LIST);
    set.SetItemValue(30000, 16, true);
    EXPECT_EQ(set.GetItemValue(30001), 16);
    EXPECT_EQ(set.GetEditKind(30001), PARKIND_LIST); // display 1 has no such lock
}

TEST(ParTypeV, DisabledChannelMakesItsRowsReadOnly)
{
    CParTypeV set;
    // The table of channel 2 is switched on first: with the table off its point rows would be
    // read-only anyway, and the test wouldn't show that the channel is the cause.
    set.m_anTableEnable[2] = 1;
    set.SetItemValue(1, 0, true); // channel 2
    for (int item : {1100, 1101, 1102, 10004, 10005, 22000, 22001, 22002, 22003, 22223})
        EXPECT_EQ(set.GetEditKind(item), PARKIND_DISPLAY) << item;
    for (int item : {1050, 1151, 10002, 10006, 21000})
        EXPECT_NE(set.GetEditKind(item), PARKIND_DISPLAY) << item;
    // As read from the device: the disabled channel's live value shows nothing.
    set.MarkLive(CParBase::kLiveEnables | CParBase::LiveOutput(0) | CParBase::LiveOutput(1));
    // Both outputs are marked as read, so the blank comes from the disabled channel and not from a
    // value never read; 60001 is the counterpart.
    EXPECT_EQ(set.GetItemString(60002), QString());
    EXPECT_FALSE(set.GetItemString(60001).isEmpty());
    EXPECT_EQ(set.GetEditKind(61005), PARKIND_DISPLAY);
    EXPECT_EQ(set.GetEditKind(57), PARKIND_DISPLAY);
    // The user unit can be edited here only once item 56 holds 67, the last of its 68 entries.
    set.SetItemValue(56, 67, true);
    EXPECT_EQ(set.GetEditKind(57), PARKIND_TEXT);
}

TEST(ParTypeV, TableSizeDecidesWhichPointsCanBeEdited)
{
    CParTypeV set;
    EXPECT_EQ(set.GetEditKind(20001), PARKIND_DISPLAY); // table off
    EXPECT_EQ(set.GetEditKind(20002), PARKIND_DISPLAY);
    set.SetItemValue(20000, 1, true);
    set.SetItemValue(20001, 5, true);
    EXPECT_EQ(set.GetEditKind(20001), PARKIND_TEXT);
    // Point p, counted from 0, has its X at 20002 + 2p and its Y at 20003 + 2p. With a size of 5
    // the last editable point is p = 4, items 20010 and 20011, while p = 110 ends the table at
    // 20223.
    for (int p = 0; p < 111; ++p) {
        const int expected = p < 5 ? PARKIND_TEXT : PARKIND_DISPLAY;
        EXPECT_EQ(set.GetEditKind(20002 + 2 * p), expected) << p;
        EXPECT_EQ(set.GetEditKind(20003 + 2 * p), expected) << p;
    }
    EXPECT_THROW(set.SetItemValue(20001, 112, true), CPrivateException);
    EXPECT_THROW(set.SetItemValue(20001, 1, true), CPrivateException);
}

TEST(ParTypeV, ZeroAdjustmentsShowAPlusSignWithTheirUnit)
{
    CParTypeV set;
    // Values hold four decimals and three are shown: -5000 gives -0.500. The plus sign belongs to
    // the zero adjustments and appears only with the unit; the plain form of the same 0 has none.
    EXPECT_EQ(set.FormatItemValue(10000, 0, true), QStringLiteral("+0.000 (") + Unit(7) + QLatin1Char(')'));
    EXPECT_EQ(set.FormatItemValue(10004, -5000, true), QStringLiteral("-0.500 (") + Unit(7) + QLatin1Char(')'));
    EXPECT_EQ(set.FormatItemValue(10001, 1000000, true), QStringLiteral("100.000 (") + Unit(7) + QLatin1Char(')'));
    EXPECT_EQ(set.FormatItemValue(10000, 0, false), QStringLiteral("0.000"));
    EXPECT_EQ(set.FormatItemValue(51, 40000, true), QStringLiteral("4.000 (") + Unit(4) + QLatin1Char(')'));
    EXPECT_EQ(set.FormatItemValue(58, 3, true), QStringLiteral("3 (") + Unit(10) + QLatin1Char(')'));
    EXPECT_EQ(set.FormatItemValue(30009, 3, true), QStringLiteral("3 (") + Unit(15) + QLatin1Char(')'));
}

TEST(ParTypeV, ListRowsOfferExactlyTheirEntries)
{
    CParTypeV set;
    struct Case
    {
        int item, entries;
    };
    const Case cases[] = {{0, 2},     {50, 3},    {55, 6},    {56, 68},  {1200, 3},
                          {24000, 2}, {30000, 7}, {30003, 8}, {30008, 4}};
    for (const Case& c : cases) {
        int n = 0;
        // Entries count from 0 without gaps, so the first empty text ends the count. Only list
        // rows belong in the cases, because a number row would give text for every n and keep the
        // loop going.
        while (!set.FormatItemValue(c.item, n, false).isEmpty())
            ++n;
        EXPECT_EQ(n, c.entries) << c.item;
        EXPECT_TRUE(set.FormatItemValue(c.item, -1, false).isEmpty());
    }
}

TEST(ParTypeV, PointCaptionsCarryThePointNumber)
{
    CParTypeV set;
    const QString x = LangParameterText(QStringLiteral("PARAMETER"), QStringLiteral("IDS_CAP_TABLE_X"));
    EXPECT_EQ(set.GetItemCaption(20002), FormatMessageText(x, {1}));
    EXPECT_EQ(set.GetItemCaption(24222), FormatMessageText(x, {111}));
    EXPECT_TRUE(set.GetItemCaption(24223).contains(QStringLiteral("111")));
    EXPECT_FALSE(set.GetItemCaption(50).isEmpty());
}

TEST(ParTypeV, StatusAndErrorTextsFollowTheirMasks)
{
    CParTypeV set;
    auto status = [](const char* key) { return LangParameterText(QStringLiteral("STATUS"), QString::fromLatin1(key)); };
    // Words no read has given show nothing.
    EXPECT_EQ(set.GetItemString(61000), QString());
    EXPECT_EQ(set.GetItemString(61001), QString());
    set.MarkLive(CParBase::kLiveStatus | CParBase::kLiveError);
    EXPECT_EQ(set.GetItemString(61000), status("IDS_STATUS_GOOD"));
    set.m_anStatus[0] = 4;
    EXPECT_EQ(set.GetItemString(61000), status("IDS_STATUS_AO_FIXED"));
    // Several bits are set and one text is shown: the lock goes before the fixed output.
    set.m_anStatus[0] = 4 | 8 | 0x0F000000;
    EXPECT_EQ(set.GetItemString(61000), status("IDS_STATUS_LOCK"));
    EXPECT_EQ(set.GetItemString(61001), status("IDS_STATUS_NONE"));
    set.m_anError[0] = 0x00100000 | 0x02000000; // scaling error (input) and over-range up on channel 2
    EXPECT_EQ(set.GetItemString(61001), status("IDS_STATUS_SCALING_ERROR_D"));
    EXPECT_EQ(set.GetItemString(61002), status("IDS_STATUS_OVER_RANGE_U"));
    // The bits of one word belong to different rows: 0x80000000 reaches 61004 and 0x00010000
    // reaches 61003. The cast is there because the value is too large for an int.
    set.m_anError[0] = static_cast<int>(0x00010000u | 0x80000000u);
    EXPECT_EQ(set.GetItemString(61004), status("IDS_STATUS_OVER_RANGE_D"));
    EXPECT_EQ(set.GetItemString(61003), status("IDS_STATUS_SCALING_ERROR_U"));
}

TEST(ParTypeV, LoopTestOutputLimits)
{
    CParTypeV set;
    // Limits count ten-thousandths of a percent and are themselves allowed: 1050000 is 105.00 and
    // passes, one more is refused. Channel 1 is named by row 60002, and 5 by row 60004, the one
    // that 60001 + 3 gives.
    EXPECT_NO_THROW(set.CheckTestOutput(-50000, 0));
    EXPECT_NO_THROW(set.CheckTestOutput(1050000, 3));
    EXPECT_EQ(
        FailureOf([&] { set.CheckTestOutput(1050001, 5); }),
        FormatMessageText(TestSupport::Message("IDS_MSG_OVER_RANGE"), {set.GetItemCaption(60004), "-5.00", "105.00"}));
    EXPECT_EQ(
        FailureOf([&] { set.CheckTestOutput(-50001, 1); }),
        FormatMessageText(TestSupport::Message("IDS_MSG_OVER_RANGE"), {set.GetItemCaption(60002), "-5.00", "105.00"}));
}

TEST(ParTypeV, CloneCopiesEveryValue)
{
    CParTypeV set;
    set.m_bDeviceSide = true;
    set.SetItemString(57, QStringLiteral("rpm"), true);
    set.m_anTableY[4][110] = 777;
    set.m_nType = 0;
    CTransferProgress progress;
    set.SetProgressSink(&progress);
    const auto copy = set.Clone();
    copy->SetProgressTotal(5);
    copy->ResetProgress();
    EXPECT_EQ(progress.Percent(), 0); // the copy reports nowhere
    // The count is in place before SetProgressTotal runs, after which the sink must show 6 of 12
    // rows, which is 50.
    set.m_nProgressDone = 6;
    set.SetProgressTotal(5); // the display section: 12 rows
    EXPECT_EQ(progress.Percent(), 50);
    EXPECT_TRUE(copy->m_bDeviceSide);
    EXPECT_EQ(copy->GetItemString(57), QStringLiteral("rpm"));
    EXPECT_EQ(copy->GetItemValue(24223), 777);
    set.WalkRows([&](int item) { EXPECT_EQ(copy->GetItemString(item), set.GetItemString(item)) << item; });
}

TEST(ParTypeV, ProgressNeverExceedsAHundred)
{
    CParTypeV set;
    set.SetProgressTotal(-1);
    // The whole set is 13 + 4 * 8 + 12 + 5 * 225 = 1182 rows. The narrower choice below keeps 8 of
    // the 32 output rows and two of the five tables, 483 rows in all.
    EXPECT_EQ(set.m_nProgressTotal, 1182);
    set.SetProgressTotal(0x0F00);
    EXPECT_EQ(set.m_nProgressTotal, 1182);
    set.SetProgressTotal(0x0100);
    EXPECT_EQ(set.m_nProgressTotal, 13 + 8 + 12 + 225 + 225);
    set.SetProgressTotal(5);
    EXPECT_EQ(set.m_nProgressTotal, 12);
    set.m_nProgressDone = 40;
    // 40 of 12 rows would be 333 percent and is capped.
    EXPECT_EQ(set.GetProgress(), 100);
    set.m_nProgressDone = 6;
    EXPECT_EQ(set.GetProgress(), 50);
}
