/*
 * Checks how a meter page turns ranges, texts and readings into a scale, a level and two value
 * lines, and how the panel feeds two such pages from a parameter set. The page tests call the
 * setters directly and read the result back from the page and its meter. The panel tests create
 * the pages first, then pass a set prepared like a poll's result to ShowDevice, with a channel
 * that picks the output. Some tests also count pixels in the painted picture or compare redraw
 * counts, since correct numbers alone do not show that the drawing follows them.
 */
#include "pages/MeterPanel.h"
#include "PictureCheck.h"
#include "TemplateCheck.h"
#include "pages/Meter.h"
#include "pages/MeterPage.h"
#include "pages/Templates.h"

#include "language/ResourceDatabase.h"
#include "parameters/ParTypeV.h"

#include <QFont>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using PictureCheck::Count;
using PictureCheck::Picture;

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Looks the expected caption up in the language resources, so the tests do not depend on its
// wording.
QString Caption(const char* key)
{
    return LangParameterText(QStringLiteral("PARAMETER"), QString::fromLatin1(key));
}

// A type V set as a status poll leaves it: input scale 4 to 20 mA at
// 12 mA, output 2 from 0 to 10 V at 2.5 V, enabled.
std::unique_ptr<CParTypeV> PolledSet()
{
    // The numbers are ten-thousandths: 40000 is 4 mA, 25000 is 2.5 V and 250000 is 25 %. Index 1
    // is output 2, which the tests choose as channel 1.
    auto set = std::make_unique<CParTypeV>();
    set->m_nInScale0 = 40000;
    set->m_nInScale100 = 200000;
    set->m_nInValue = 120000;
    set->m_nInPercent = 500000;
    set->m_anChEnable[1] = 1;
    set->m_anOutScale0[1] = 0;
    set->m_anOutScale100[1] = 100000;
    set->m_anOutValue[1] = 25000;
    set->m_anOutPercent[1] = 250000;
    set->m_anStatus[0] = 1 << 25;
    // The marks tell which groups of fields were read live; a test that needs a missing range
    // removes its mark and leaves the rest.
    set->MarkLive(CParBase::kLiveInput | CParBase::kLiveInputRange | CParBase::kLiveStatus | CParBase::kLiveEnables |
                  CParBase::LiveOutput(1) | CParBase::LiveOutputRange(1));
    return set;
}
} // namespace

// The margin is 5 % of the span on each side: for 4 to 20 that is 0.8, giving 3.2 to 20.8. Ticks
// are the multiples of the step inside that range, so with a step of 5 they start at 5 and end at
// 20.
TEST(MeterPage, RangeGetsFivePercentMarginsAndANiceStep)
{
    CMeterPage page;
    // Before the first SetRange the ends are 0 and 100, without margins.
    EXPECT_EQ(page.Low(), 0);
    EXPECT_EQ(page.High(), 100);
    page.SetRange(4, 20);
    EXPECT_DOUBLE_EQ(page.Low(), 3.2);
    EXPECT_DOUBLE_EQ(page.High(), 20.8);
    EXPECT_DOUBLE_EQ(page.Meter().Min(), 3.2);
    EXPECT_DOUBLE_EQ(page.Meter().Max(), 20.8);
    EXPECT_DOUBLE_EQ(page.Meter().Step(), 5);
    EXPECT_EQ(page.Meter().Ticks(), (std::vector<double>{5, 10, 15, 20}));
    // An inverted range is drawn the right way up.
    page.SetRange(20, 4);
    EXPECT_DOUBLE_EQ(page.Meter().Min(), 3.2);
    EXPECT_DOUBLE_EQ(page.Meter().Max(), 20.8);
}

// Equal ends would leave a span of zero to divide by, so the upper end moves up by 0.0001. This
// range gets no margins: the lower end stays exactly 7.
TEST(MeterPage, RangeWithEqualEndsIsOneTenThousandthWide)
{
    CMeterPage page;
    page.SetRange(7, 7);
    EXPECT_DOUBLE_EQ(page.Meter().Min(), 7);
    EXPECT_DOUBLE_EQ(page.Meter().Max(), 7.0001);
    EXPECT_DOUBLE_EQ(page.Meter().Step(), 0.0001);
    EXPECT_FALSE(page.Meter().Ticks().empty());
}

// An unreadable low end counts as 0 and an unreadable high end as the low end plus 100; the
// margins come after that. So "mA" and an empty text give 0 to 100, drawn as -5 to 105, while "
// -10" and "x" give -10 to 90, drawn as -15 to 95.
TEST(MeterPage, RangeTextsThatCannotBeReadGiveZeroAndLowPlusHundred)
{
    CMeterPage page;
    page.SetRangeText(QStringLiteral("4.000"), QStringLiteral("20.000"));
    EXPECT_DOUBLE_EQ(page.Meter().Min(), 3.2);
    page.SetRangeText(QStringLiteral("mA"), QString());
    EXPECT_DOUBLE_EQ(page.Low(), -5);
    EXPECT_DOUBLE_EQ(page.High(), 105);
    page.SetRangeText(QStringLiteral(" -10"), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(page.Low(), -15);
    EXPECT_DOUBLE_EQ(page.High(), 95);
}

// The first comma splits the text and both parts are trimmed. The level is the number at the start
// of the text, or 0 if there is none.
TEST(MeterPage, ValueTextIsSplitAtItsComma)
{
    struct Case
    {
        const char* text;
        double value;
        const char* line1;
        const char* line2;
    };
    // A text without a comma goes to the second line, and an empty first line becomes a single
    // space. In "1,2,3" only the first comma counts, so the second line keeps "2,3".
    const Case cases[] = {
        {"12.345", 12.345, " ", "12.345"},
        {"12.345mA, 50.00%", 12.345, "12.345mA", "50.00%"},
        {" -3.5 V ,  -10.00% ", -3.5, "-3.5 V", "-10.00%"},
        {",5", 0, " ", ",5"},
        {"Over, range", 0, "Over", "range"},
        {"", 0, " ", ""},
        {"1,2,3", 1, "1", "2,3"},
    };
    for (const Case& c : cases) {
        // A new page for each case, so no value or line is left over from the one before.
        CMeterPage page;
        page.SetValueText(QString::fromUtf8(c.text), true);
        EXPECT_DOUBLE_EQ(page.LastValue(), c.value) << c.text;
        EXPECT_DOUBLE_EQ(page.Meter().Value(), c.value) << c.text;
        EXPECT_EQ(page.Meter().Value1(), QString::fromUtf8(c.line1)) << c.text;
        EXPECT_EQ(page.Meter().Value2(), QString::fromUtf8(c.line2)) << c.text;
        // The flag passed to SetValueText decides this and not the text: even the empty text
        // counts as a shown value.
        EXPECT_TRUE(page.Meter().ShowsValue());
    }
}

TEST(MeterPage, ValueTextWithoutANumberDrawsTheLevelAtZero)
{
    CMeterPage page;
    page.SetRange(-100, 100);
    // Sets a level other than zero first, so that the zero checked below must come from the
    // unreadable text and is not just the starting value.
    page.SetValueText(QStringLiteral("12.5"), true);
    page.SetValueText(QStringLiteral("----"), true);
    EXPECT_EQ(page.Meter().Value(), 0);
    const QImage image = Picture(page.Meter());
    const QRect bar = page.Meter().BarRect();
    // Zero is the middle of -105 to 105: about half of the bar is filled.
    const int level = Count(image, page.Meter().LevelColor(), bar);
    // The share of bar pixels in exactly the level colour; the tolerance leaves room for rounding
    // to whole pixels.
    EXPECT_NEAR(double(level) / (bar.width() * bar.height()), 0.5, 0.05);
}

// The reading carries integers in ten-thousandths and the number of decimals to show: 123450 with
// 3 decimals is 12.345, and 1134200 with 2 is 113.42. The percent is written with two decimals
// whatever the value has.
TEST(MeterPage, AReadingShowsItsNumbersWithItsUnitAndPercent)
{
    struct Case
    {
        const char* name;
        LIVEREADING reading;
        // Chooses between a percent scale, where the level is the reading's percent, and a range
        // of -100 to 100, where it is the value.
        bool percentScale;
        double level;
        const char* line1;
        const char* line2;
    };
    // A reading without a percent puts its value on the second line and keeps it as the level even
    // on a percent scale. One that was not read gives level 0 and no text, although its numbers
    // are filled in. The smallest int has no positive counterpart in int, so writing its sign and
    // digits must not negate it as an int.
    const Case cases[] = {
        {"a value and its percent",
         {true, 123450, 3, true, 501200, QStringLiteral("mA")},
         false,
         12.345,
         "12.345mA",
         "50.12%"},
        {"below zero", {true, -35000, 3, true, -100000, QStringLiteral("V")}, false, -3.5, "-3.500V", "-10.00%"},
        {"on a percent scale",
         {true, 123450, 3, true, 501200, QStringLiteral("mA")},
         true,
         50.12,
         "12.345mA",
         "50.12%"},
        {"no percent", {true, 1134200, 2, false, 0, QStringLiteral("Ω")}, true, 113.42, " ", "113.42Ω"},
        {"not read", {false, 123450, 3, true, 501200, QStringLiteral("mA")}, false, 0, " ", ""},
        {"the smallest number",
         {true, std::numeric_limits<int>::min(), 4, true, 0, QString()},
         false,
         std::numeric_limits<int>::min() / 10000.0,
         "-214748.3648",
         "0.00%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMeterPage page;
        page.resize(200, 200);
        if (c.percentScale)
            page.SetPercentScale(QStringLiteral("note"));
        else
            page.SetRange(-100, 100);
        page.SetReading(c.reading, true);
        EXPECT_DOUBLE_EQ(page.LastValue(), c.level);
        EXPECT_DOUBLE_EQ(page.Meter().Value(), c.level);
        EXPECT_EQ(page.Meter().Value1().toStdString(), c.line1);
        EXPECT_EQ(page.Meter().Value2().toStdString(), c.line2);
        // True for the reading that was not read as well, since the second argument of SetReading
        // asks for it.
        EXPECT_TRUE(page.Meter().ShowsValue());
        EXPECT_FALSE(Picture(page).isNull());
    }
}

// Runs each pair of ends with each value text and requires finite scale ends, a bounded number of
// ticks and a picture that can be painted.
TEST(MeterPage, AnyRangeAndValueKeepTheScaleFinite)
{
    // Besides NaN and infinity, these are pairs whose arithmetic fails: -1e308 to 1e308 has a span
    // beyond the largest double, and at 1e15 neighbouring doubles lie 0.125 apart, so adding
    // 0.0001 to separate equal ends changes nothing.
    const double ends[][2] = {{kNaN, kNaN}, {kInf, -kInf}, {-1e308, 1e308}, {1e300, 1e300},
                              {0, kInf},    {kNaN, 5},     {1e15, 1e15},    {-0.0, 0.0}};
    // "0x1p1023" is a hexadecimal way to write a number close to the largest double, and "1e-320"
    // lies below the smallest normal one.
    const char* values[] = {"nan", "inf", "-inf", "1e308", "-1e308", "0x1p1023", "1e-320", "4"};
    for (const auto& e : ends) {
        for (const char* v : values) {
            CMeterPage page;
            page.resize(200, 200);
            page.SetRange(e[0], e[1]);
            page.SetValueText(QString::fromLatin1(v), true);
            EXPECT_TRUE(std::isfinite(page.Meter().Min())) << e[0] << " " << e[1];
            EXPECT_TRUE(std::isfinite(page.Meter().Max())) << e[0] << " " << e[1];
            // Equality is allowed, because equal ends of great size may not move apart at all.
            EXPECT_GE(page.Meter().Max(), page.Meter().Min());
            // A step that is tiny against the range must not make the tick list grow without
            // limit.
            EXPECT_LE(page.Meter().Ticks().size(), 64u);
            EXPECT_FALSE(Picture(page).isNull());
        }
    }
    CMeterPage page;
    page.SetRangeText(QStringLiteral("nan"), QStringLiteral("inf"));
    // "nan" counts as 0 and "inf" is held at 1e300, so the lower margin is 5 % of 1e300.
    EXPECT_DOUBLE_EQ(page.Low(), 0 - 0.05 * 1e300);
}

// Template positions are in dialog units, which scale with the font, so the check is repeated with
// a larger font to show that the page lays its meter out anew.
TEST(MeterPage, MeterSitsWhereTheTemplatePutsIt)
{
    CMeterPage page;
    TemplateCheck::ExpectPlacedAsTemplate(page, g_dlgMeterPage);
    // The meter itself stands in for the template's control 1037, so a lookup by that number finds
    // it.
    EXPECT_EQ(DlgItem(&page, 1037), &page.Meter());
    QFont big = page.font();
    big.setPointSizeF(14);
    page.setFont(big);
    TemplateCheck::ExpectPlacedAsTemplate(page, g_dlgMeterPage);
}

TEST(MeterPanel, CreatesTwoPagesSideBySideWithTheCaptionsOfChannelZero)
{
    CMeterPanel panel;
    // There are no pages until CreatePages has run, and an index past the second gives null
    // afterwards too.
    EXPECT_EQ(panel.Page(0), nullptr);
    panel.CreatePages();
    ASSERT_NE(panel.Page(0), nullptr);
    ASSERT_NE(panel.Page(1), nullptr);
    EXPECT_EQ(panel.Page(2), nullptr);
    EXPECT_EQ(panel.Page(0)->pos(), QPoint(0, 0));
    EXPECT_EQ(panel.Page(1)->pos(), QPoint(panel.Page(0)->width(), 0));
    EXPECT_FALSE(panel.Page(0)->isHidden());
    EXPECT_FALSE(panel.Page(1)->isHidden());
    EXPECT_EQ(panel.Channel(), 0);
    EXPECT_EQ(panel.Page(0)->Meter().Caption(), Caption("IDS_CAP_INPUT1"));
    EXPECT_EQ(panel.Page(1)->Meter().Caption(), Caption("IDS_CAP_OUTPUT1"));
    // The comparison above would also pass if both captions were empty.
    EXPECT_FALSE(Caption("IDS_CAP_OUTPUT1").isEmpty());
}

TEST(MeterPanel, ChannelChoosesTheOutputCaptionAndAnUnknownChannelKeepsIt)
{
    CMeterPanel panel;
    panel.CreatePages();
    const char* keys[] = {"IDS_CAP_OUTPUT1", "IDS_CAP_OUTPUT2", "IDS_CAP_OUTPUT3", "IDS_CAP_OUTPUT4"};
    // Starts at 3 and ends at 0 because 0 is the channel after creation: begun with 0, the first
    // step would pass without any change.
    for (int channel : {3, 1, 2, 0}) {
        panel.SelectChannel(channel);
        EXPECT_EQ(panel.Page(1)->Meter().Caption(), Caption(keys[channel]));
        EXPECT_EQ(panel.Page(0)->Meter().Caption(), Caption("IDS_CAP_INPUT1"));
    }
    panel.SelectChannel(2);
    // Channel 4 is stored, as Channel shows, but has no caption of its own, so the one of channel
    // 2 stays.
    panel.SelectChannel(4);
    EXPECT_EQ(panel.Channel(), 4);
    EXPECT_EQ(panel.Page(1)->Meter().Caption(), Caption("IDS_CAP_OUTPUT3"));
    panel.SelectChannel(-1);
    EXPECT_EQ(panel.Page(1)->Meter().Caption(), Caption("IDS_CAP_OUTPUT3"));
}

// Channel 1 is output 2. Its range of 0 to 10 gets margins of 0.5, and the input's 4 to 20 gets
// margins of 0.8.
TEST(MeterPanel, ShowsTheInputAndTheChosenOutputOfTheSet)
{
    CMeterPanel panel;
    panel.CreatePages();
    const auto set = PolledSet();
    panel.ShowDevice(*set, 1);
    const CMeter& in = panel.Page(0)->Meter();
    EXPECT_DOUBLE_EQ(in.Min(), 3.2);
    EXPECT_DOUBLE_EQ(in.Max(), 20.8);
    EXPECT_EQ(in.Decimals(), set->GetInputDecimals(0));
    EXPECT_DOUBLE_EQ(in.Value(), 12);
    EXPECT_TRUE(in.ShowsValue());
    EXPECT_EQ(in.Value1(), QStringLiteral("12.000") + set->GetInputUnitText());
    EXPECT_EQ(in.Value2(), QStringLiteral("50.00%"));

    const CMeter& out = panel.Page(1)->Meter();
    EXPECT_EQ(out.Caption(), Caption("IDS_CAP_OUTPUT2"));
    EXPECT_DOUBLE_EQ(out.Min(), -0.5);
    EXPECT_DOUBLE_EQ(out.Max(), 10.5);
    EXPECT_DOUBLE_EQ(out.Step(), 2);
    EXPECT_DOUBLE_EQ(out.Value(), 2.5);
    EXPECT_TRUE(out.ShowsValue());
    EXPECT_EQ(out.Value2(), QStringLiteral("25.00%"));
}

// A range the live reads do not give (until an upload reads it): the meter
// draws the level against 0 to 100 % of the range, names that on itself,
// and takes the range once an upload of the same type has it.
TEST(MeterPanel, WithoutItsRangeAMeterShowsThePercentAndSaysSo)
{
    CMeterPanel panel;
    panel.CreatePages();
    auto set = PolledSet();
    // Removes only the mark of output 2's range; the value and its percent remain live.
    set->KeepLiveOnly(set->LiveMarks() & ~CParBase::LiveOutputRange(1));
    panel.ShowDevice(*set, 1);
    // The page and its meter stay the same objects through the later ShowDevice calls, so these
    // references keep showing the current state.
    CMeterPage& page = *panel.Page(1);
    const CMeter& out = page.Meter();
    EXPECT_TRUE(page.IsPercentScale());
    EXPECT_TRUE(out.HasScale());
    EXPECT_DOUBLE_EQ(out.Value(), 25);
    EXPECT_EQ(out.Ticks(), (std::vector<double>{0, 100}));
    EXPECT_EQ(out.Note(), LangText(QStringLiteral("IDS_METER_RANGE_AFTER_UPLOAD")));
    EXPECT_FALSE(out.Note().isEmpty());
    // The value's own texts stay.
    EXPECT_EQ(out.Value2(), QStringLiteral("25.00%"));
    // The note is drawn between the ticks, beside the bar.
    page.resize(page.sizeHint().expandedTo(QSize(200, 200)));
    const QImage picture = Picture(page.Meter());
    const QRect bar = out.BarRect();
    // At 25 % the fill rises from the bottom of the bar, so a pixel close to its lower edge has
    // the level colour.
    EXPECT_EQ(picture.pixelColor(bar.center().x(), bar.bottom() - 1), out.LevelColor());

    // The range of an upload of the same type.
    const auto uploaded = PolledSet();
    // The third argument supplies only the missing range; the value still comes from the polled
    // set. With the range known, the level changes from 25 % back to 2.5 V and the note goes.
    panel.ShowDevice(*set, 1, uploaded.get());
    EXPECT_FALSE(page.IsPercentScale());
    EXPECT_TRUE(out.Note().isEmpty());
    EXPECT_DOUBLE_EQ(out.Max(), 10.5);
    EXPECT_DOUBLE_EQ(out.Value(), 2.5);
    // Neither range nor percent: no scale.
    set->KeepLiveOnly(0);
    // Called without the uploaded set, the panel must not go on using the range it was given one
    // call earlier.
    panel.ShowDevice(*set, 1);
    EXPECT_FALSE(out.HasScale());
    EXPECT_FALSE(page.IsPercentScale());
}

TEST(MeterPanel, DisabledOutputChannelShowsAnEmptyMeterWithOnlyItsCaption)
{
    CMeterPanel panel;
    panel.CreatePages();
    const auto set = PolledSet();
    // m_anChEnable[1] is still 1, so it is the status bit that decides whether the output is
    // shown.
    set->m_anStatus[0] = 0; // enable bit 25 clear
    panel.ShowDevice(*set, 1);
    const CMeter& out = panel.Page(1)->Meter();
    EXPECT_FALSE(out.ShowsValue());
    const QImage image = Picture(panel.Page(1)->Meter());
    const QRect bar = out.BarRect();
    // Each pixel of the bar must have the empty colour, while the next count covers the whole
    // picture because no area is given.
    EXPECT_EQ(Count(image, out.EmptyColor(), bar), bar.width() * bar.height());
    EXPECT_EQ(Count(image, out.LevelColor()), 0);
    EXPECT_GT(Count(image, QColor(50, 50, 255)), 0) << "the caption";
    // Bit 25 belongs to channel 1 only.
    set->m_anStatus[0] = 1 << 25;
    panel.ShowDevice(*set, 2);
    EXPECT_FALSE(out.ShowsValue());
    // Choosing the enabled channel again brings the value back, so the empty state does not stick.
    panel.ShowDevice(*set, 1);
    EXPECT_TRUE(out.ShowsValue());
}

TEST(MeterPanel, UnknownChannelShowsNoOutput)
{
    CMeterPanel panel;
    panel.CreatePages();
    const auto set = PolledSet();
    // With each enable bit set, only the check of the channel number itself can hide the output.
    set->m_anStatus[0] = -1; // every bit set
    // The numbers lie just outside 0 to 3 and far beyond, where using them unchecked as an index
    // or a shift count would be undefined. The caption stays that of output 1 because no valid
    // channel was chosen after creation, and the input is shown regardless.
    for (int channel : {4, -1, 8, 1000, std::numeric_limits<int>::min()}) {
        panel.ShowDevice(*set, channel);
        EXPECT_FALSE(panel.Page(1)->Meter().ShowsValue()) << channel;
        EXPECT_EQ(panel.Page(1)->Meter().Caption(), Caption("IDS_CAP_OUTPUT1")) << channel;
        EXPECT_TRUE(panel.Page(0)->Meter().ShowsValue()) << channel;
    }
}

TEST(MeterPanel, KeepsWhatItDrawsAfterTheSnapshotIsGone)
{
    CMeterPanel panel;
    panel.CreatePages();
    panel.resize(panel.Page(0)->width() * 2, panel.Page(0)->height());
    // The set made by PolledSet is destroyed at the end of this statement; the clone is the only
    // one left.
    auto snapshot = PolledSet()->Clone();
    panel.ShowDevice(*snapshot, 1);
    const QImage before = Picture(panel);
    // The panel must hold its own copies of what it paints, since any reference into the set would
    // dangle from here on.
    snapshot.reset();
    EXPECT_EQ(Picture(panel), before);
    EXPECT_DOUBLE_EQ(panel.Page(1)->Meter().Value(), 2.5);
}

TEST(MeterPanel, RepaintsWithoutAChangeOnlyCopyThePictures)
{
    CMeterPanel panel;
    panel.CreatePages();
    const auto set = PolledSet();
    panel.ShowDevice(*set, 1);
    // Paints once so that the counts taken next already include the first drawing.
    Picture(panel);
    const int in = panel.Page(0)->Meter().RedrawCount();
    const int out = panel.Page(1)->Meter().RedrawCount();
    // The next poll brings the same values: nothing is drawn anew.
    panel.ShowDevice(*set, 1);
    // Forces a paint; the redraw counts would otherwise stay the same simply because nothing was
    // painted.
    Picture(panel);
    EXPECT_EQ(panel.Page(0)->Meter().RedrawCount(), in);
    EXPECT_EQ(panel.Page(1)->Meter().RedrawCount(), out);
    // A new input value redraws the input meter only.
    set->m_nInValue = 130000;
    panel.ShowDevice(*set, 1);
    Picture(panel);
    EXPECT_EQ(panel.Page(0)->Meter().RedrawCount(), in + 1);
    EXPECT_EQ(panel.Page(1)->Meter().RedrawCount(), out);
}
