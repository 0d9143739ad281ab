/*
 * Checks the scale arithmetic of NiceStep and RoundToStep, then the CMeter widget that uses a
 * scale, a value and a caption to draw a bar. The setters only store data; the image is drawn at
 * the next paint if something changed, and RedrawCount tells how often that happened. The image
 * tests rely on distinct colours for level, empty bar and tick lines, and count their pixels
 * inside BarRect. A value beyond the scale, or none at all, must still give a full or an empty
 * bar.
 */
#include "pages/Meter.h"
#include "PictureCheck.h"

#include <QFontMetrics>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using PictureCheck::Count;
using PictureCheck::Picture;

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct StepCase
{
    double width;
    double step;
};

class NiceStepCases : public ::testing::TestWithParam<StepCase>
{
};

// A meter of a typical size with a 0 to 100 scale.
struct MeterFixture
{
    MeterFixture()
    {
        // The size is fixed because the tests use 180 and 200 in their rectangles.
        meter.resize(180, 200);
        meter.SetScale(0, 100, 20);
        meter.SetCaption(QStringLiteral("Output 1"));
    }
    CMeter meter;
};
} // namespace

TEST_P(NiceStepCases, GivesTheTickDistance)
{
    EXPECT_DOUBLE_EQ(NiceStep(GetParam().width), GetParam().step) << "width " << GetParam().width;
}

// The steps are 1, 2 or 5 times a power of ten and never smaller than 0.0001, which is why 1e-9
// also gives 0.0001. A negative width keeps its sign, and 0 gives 0.
INSTANTIATE_TEST_SUITE_P(Widths, NiceStepCases,
                         ::testing::Values(StepCase{100, 20}, StepCase{110, 20}, StepCase{180, 50}, StepCase{0.3, 0.1},
                                           StepCase{0, 0}, StepCase{-100, -20}, StepCase{17.6, 5}, StepCase{5, 1},
                                           StepCase{45, 10}, StepCase{0.0001, 0.0001}, StepCase{1e-9, 0.0001}));

TEST(NiceStep, GivesNoStepForAWidthThatIsNoFiniteNumber)
{
    EXPECT_EQ(NiceStep(kInf), 0);
    EXPECT_EQ(NiceStep(-kInf), 0);
    EXPECT_EQ(NiceStep(kNaN), 0);
}

TEST(RoundToStep, RoundsHalfAwayFromZeroToAMultipleOfTheStep)
{
    EXPECT_DOUBLE_EQ(RoundToStep(3.2, 5), 5);
    EXPECT_DOUBLE_EQ(RoundToStep(2.5, 5), 5);
    EXPECT_DOUBLE_EQ(RoundToStep(-2.5, 5), -5);
    // -7.5 / 5 is -1.5, and the half goes away from zero to -2, hence -10.
    EXPECT_DOUBLE_EQ(RoundToStep(-7.5, 5), -10);
    EXPECT_DOUBLE_EQ(RoundToStep(-7.4, 5), -5);
    EXPECT_DOUBLE_EQ(RoundToStep(0.26, 0.1), 0.3);
    // A step of 0 has no multiples to round to, so the value comes back as it is.
    EXPECT_DOUBLE_EQ(RoundToStep(7, 0), 7);
}

TEST(Meter, TicksRunFromTheRoundedLowEndToTheHighEnd)
{
    CMeter meter;
    meter.SetScale(3.2, 20.8, 5);
    const std::vector<double> ticks = meter.Ticks();
    ASSERT_EQ(ticks.size(), 4u);
    // 3.2 / 5 is 0.64, which rounds to 1, so the first tick is 5; then 10, 15 and 20 stay below
    // 20.8.
    EXPECT_DOUBLE_EQ(ticks[0], 5);
    EXPECT_DOUBLE_EQ(ticks[3], 20);
    // A tick just above the high end within the tolerance is kept.
    meter.SetScale(0, 19.999995, 5);
    // The ticks are 0, 5, 10, 15 and 20, and the last one lies 0.000005 above the high end.
    EXPECT_EQ(meter.Ticks().size(), 5u);
}

TEST(Meter, TickLabelsAreCutToTheDecimals)
{
    CMeter meter;
    meter.SetDecimals(3);
    EXPECT_EQ(meter.TickLabel(5), QStringLiteral("5.000"));
    EXPECT_EQ(meter.TickLabel(-0.2), QStringLiteral("-0.200"));
    EXPECT_EQ(meter.TickLabel(0.30000000000000004), QStringLiteral("0.300"));
    meter.SetDecimals(1);
    // A bare cut to one decimal would give 0.2, so small rounding errors have to be made good
    // before the cut.
    EXPECT_EQ(meter.TickLabel(0.29999999), QStringLiteral("0.3"));
    meter.SetDecimals(0);
    // Large numbers are written out in digits, without an exponent.
    EXPECT_EQ(meter.TickLabel(1e7), QStringLiteral("10000000"));
    EXPECT_EQ(meter.TickLabel(-1e7), QStringLiteral("-10000000"));
}

TEST(Meter, DisabledChannelShowsTheEmptyBarAndOnlyTheCaption)
{
    MeterFixture f;
    f.meter.SetValue(50, QStringLiteral("12.000mA"), QStringLiteral("50.00%"), false);
    const QImage image = Picture(f.meter);
    const QRect bar = f.meter.BarRect();
    // With a bar of no height the pixel counts below would agree as 0 == 0 and prove nothing.
    ASSERT_GT(bar.height(), 50);
    EXPECT_EQ(bar.left(), 0);
    // The bar takes the left half of the 180 pixels; the tick labels need the rest.
    EXPECT_EQ(bar.width(), 90);
    // The bar is all grey, no level and no tick line.
    EXPECT_EQ(Count(image, f.meter.EmptyColor(), bar), bar.width() * bar.height());
    EXPECT_EQ(Count(image, f.meter.LevelColor()), 0);
    EXPECT_EQ(Count(image, f.meter.palette().color(QPalette::ButtonText), bar), 0);
    // Below the bar: white, without the value lines.
    const QRect below(0, bar.bottom() + 2, 180, 200 - bar.bottom() - 2);
    EXPECT_EQ(Count(image, Qt::white, below), below.width() * below.height());
    // Above: the caption in blue on white.
    const int h = QFontMetrics(f.meter.font()).height();
    const QRect top(0, 0, 180, h + 2);
    EXPECT_GT(Count(image, QColor(50, 50, 255), top), 0);
    EXPECT_GT(Count(image, Qt::white, top), top.width() * top.height() / 2);
}

TEST(Meter, FullScaleValueFillsTheWholeBarInTheLevelColour)
{
    MeterFixture f;
    f.meter.SetValue(100, QStringLiteral("20.000mA"), QStringLiteral("100.00%"), true);
    const QImage image = Picture(f.meter);
    const QRect bar = f.meter.BarRect();
    const int level = Count(image, f.meter.LevelColor(), bar);
    const int lines = Count(image, f.meter.palette().color(QPalette::ButtonText), bar);
    // Every pixel of the bar is level colour or a tick line crossing it.
    EXPECT_EQ(level + lines, bar.width() * bar.height());
    EXPECT_GT(level, bar.width() * bar.height() * 9 / 10);
    EXPECT_EQ(Count(image, f.meter.EmptyColor(), bar), 0);
    // The value lines are drawn in blue under the bar.
    const QRect below(0, bar.bottom() + 1, 180, 200 - bar.bottom() - 1);
    EXPECT_GT(Count(image, QColor(50, 50, 255), below), 0);
}

TEST(Meter, LevelSplitsTheBarAtTheValue)
{
    MeterFixture f;
    f.meter.SetValue(25, QString(), QStringLiteral("25"), true);
    const QImage image = Picture(f.meter);
    const QRect bar = f.meter.BarRect();
    // One column of the bar, away from the tick labels: grey over green.
    const int x = bar.left() + 3;
    int empty = 0, level = 0;
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
        empty += PictureCheck::Is(image, x, y, f.meter.EmptyColor()) ? 1 : 0;
        level += PictureCheck::Is(image, x, y, f.meter.LevelColor()) ? 1 : 0;
    }
    const int total = bar.height();
    // 25 on a scale of 0 to 100 fills the lowest quarter. The 3 rows allow for rounding and for
    // the tick line at 20 inside the level.
    EXPECT_NEAR(level, total / 4, 3);
    EXPECT_NEAR(empty, total * 3 / 4, 3 + 5); // tick lines take some rows
}

struct ExtremeValue
{
    double value;
    bool full; // the whole bar in the level colour, else all grey
};

class MeterExtremeValues : public ::testing::TestWithParam<ExtremeValue>
{
};

TEST_P(MeterExtremeValues, FillTheBarOrLeaveItEmpty)
{
    MeterFixture f;
    f.meter.SetValue(GetParam().value, QString(), QStringLiteral("x"), true);
    const QImage image = Picture(f.meter);
    const QRect bar = f.meter.BarRect();
    // Values above the scale count as its high end and values below it as its low end; NaN is
    // drawn like the low end.
    const QColor expected = GetParam().full ? f.meter.LevelColor() : f.meter.EmptyColor();
    const QColor other = GetParam().full ? f.meter.EmptyColor() : f.meter.LevelColor();
    // Tick lines cross the bar, so the expected colour covers most of it but not all.
    EXPECT_GT(Count(image, expected, bar), bar.width() * bar.height() * 9 / 10);
    EXPECT_EQ(Count(image, other, bar), 0);
}

INSTANTIATE_TEST_SUITE_P(Values, MeterExtremeValues,
                         ::testing::Values(ExtremeValue{1e12, true}, ExtremeValue{kInf, true},
                                           ExtremeValue{-1e12, false}, ExtremeValue{-kInf, false},
                                           ExtremeValue{kNaN, false}, ExtremeValue{-1, false},
                                           ExtremeValue{1e308, true}));

TEST(Meter, AnyScaleDrawsWithoutFailing)
{
    // Besides empty, inverted and infinite scales there are steps too small for their numbers:
    // neighbouring doubles at 1e13 are about 0.002 apart, so adding 0.0001 changes nothing and a
    // loop that adds up would not end. A negative step leads away from the high end.
    const double scales[][3] = {
        {0, 0, 0},       {5, 5, 0.0001},       {1e300, -1e300, 5e299}, {-1e300, 1e300, 5e299},     {kNaN, kNaN, kNaN},
        {0, kInf, kInf}, {1e13, 1e13, 0.0001}, {0, 1, -0.2},           {1e15, 1e15 + 0.25, 0.0001}};
    for (const auto& s : scales) {
        MeterFixture f;
        f.meter.SetScale(s[0], s[1], s[2]);
        f.meter.SetValue(kNaN, QStringLiteral("a"), QStringLiteral("b"), true);
        // The number of ticks is limited, so a scale with a tiny step still draws in bounded time.
        EXPECT_LE(f.meter.Ticks().size(), 64u);
        const QImage image = Picture(f.meter);
        EXPECT_EQ(image.size(), QSize(180, 200));
    }
}

TEST(Meter, PictureIsDrawnOnlyAfterAChange)
{
    MeterFixture f;
    f.meter.SetValue(40, QStringLiteral("a"), QStringLiteral("b"), true);
    Picture(f.meter);
    const int drawn = f.meter.RedrawCount();
    // Scale, caption and value were all set before the first paint, yet they cost a single
    // drawing.
    EXPECT_EQ(drawn, 1);
    // Plain repaints copy the picture.
    Picture(f.meter);
    Picture(f.meter);
    EXPECT_EQ(f.meter.RedrawCount(), drawn);
    // The same data again is no change.
    f.meter.SetValue(40, QStringLiteral("a"), QStringLiteral("b"), true);
    f.meter.SetScale(0, 100, 20);
    f.meter.SetCaption(QStringLiteral("Output 1"));
    Picture(f.meter);
    EXPECT_EQ(f.meter.RedrawCount(), drawn);
    // A new value, or a new size, draws it anew, once.
    f.meter.SetValue(41, QStringLiteral("a"), QStringLiteral("b"), true);
    const QImage changed = Picture(f.meter);
    Picture(f.meter);
    EXPECT_EQ(f.meter.RedrawCount(), drawn + 1);
    f.meter.resize(200, 220);
    // The stored picture has the old size, so a resize has to replace it even though the data is
    // the same.
    EXPECT_EQ(Picture(f.meter).size(), QSize(200, 220));
    EXPECT_EQ(f.meter.RedrawCount(), drawn + 2);
}
