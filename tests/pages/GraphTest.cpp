/*
 * Exercises CGraph and its helper GraphStep, first the arithmetic and then the drawn image.
 * SetRanges turns four raw limits into a view that can be drawn, from which step, number format
 * and labels follow, and it marks the picture through m_bRedraw. The image tests render the widget
 * with Picture, after which the mark is clear, and count pixels of the line or text colour inside
 * rectangles computed from PlotRect. m_bNegativeX has to be set before SetRanges, because it
 * decides whether the view may reach below zero.
 */
#include "pages/Graph.h"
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
    // Number of decimals for a step below 1 (0.0002 needs 4), otherwise the minimum field width of
    // a label (2 for step 20, which gives %2.0lf and still prints 100 in full).
    int digits;
};

class GraphStepCases : public ::testing::TestWithParam<StepCase>
{
};

// The plot as the table view sets it up: percent on both axes.
struct TableView
{
    explicit TableView(QSize size = QSize(400, 300))
    {
        graph.resize(size);
        graph.m_bLabelMargins = true;
        graph.m_bNegativeX = true;
        graph.m_nDrawMode = 2;
        // The flags come first: with m_bNegativeX still off the view would be moved to start at 0,
        // as {-50, 10} becomes {0, 60} in the range cases. The pixel computations further down
        // rely on the low end -7 and the width 114.
        graph.SetRanges(-7.0, 107.0, -7.0, 107.0);
    }
    CGraph graph;
};

} // namespace

TEST_P(GraphStepCases, GivesStepAndDigits)
{
    int digits = -1;
    EXPECT_DOUBLE_EQ(GraphStep(GetParam().width, &digits), GetParam().step) << "width " << GetParam().width;
    EXPECT_EQ(digits, GetParam().digits) << "width " << GetParam().width;
}

// The steps are 1 or 2 times a power of ten and split the width into about 4 to 7 parts: 114 / 20
// = 5.7, 400 / 100 = 4, 72000000 / 10000000 = 7.2.
INSTANTIATE_TEST_SUITE_P(Widths, GraphStepCases,
                         ::testing::Values(StepCase{114, 20, 2}, StepCase{0.5, 0.1, 1}, StepCase{400, 100, 2},
                                           StepCase{0.001, 0.0002, 4}, StepCase{5, 1, 1}, StepCase{60, 10, 2},
                                           StepCase{72000000, 10000000, 8}, StepCase{0.0001, 0.00002, 5},
                                           StepCase{4.9, 1, 1}));

TEST(GraphStep, ZeroWidthGivesNoStepAndKeepsTheDigits)
{
    // Starts at a value of its own so that a write would show: when there is no step, the caller's
    // digits must stay untouched.
    int digits = 7;
    EXPECT_EQ(GraphStep(0, &digits), 0);
    EXPECT_EQ(digits, 7);
    EXPECT_EQ(GraphStep(kInf, &digits), 0);
    EXPECT_EQ(GraphStep(kNaN, &digits), 0);
    EXPECT_EQ(digits, 7);
    // A negative width never comes from the layout; it gets the step of its size.
    EXPECT_DOUBLE_EQ(GraphStep(-3, &digits), -1);
}

TEST(Graph, TableViewRangesGiveStepTwentyAndWholeNumberLabels)
{
    TableView v;
    EXPECT_EQ(v.graph.XMin(), -7.0);
    EXPECT_EQ(v.graph.XMax(), 107.0);
    EXPECT_EQ(v.graph.XStep(), 20);
    EXPECT_EQ(v.graph.YStep(), 20);
    EXPECT_EQ(v.graph.XFormat(), QStringLiteral("%2.0lf"));
    EXPECT_EQ(v.graph.YFormat(), QStringLiteral("%2.0lf"));
    const std::vector<double> grid = CGraph::GridPositions(-7, 107, 20);
    EXPECT_EQ(grid, (std::vector<double>{0, 20, 40, 60, 80, 100}));
    // -0.0 compares equal to 0, so the comparison of the vectors cannot tell the two apart; only
    // the sign bit can. The labels below must still read "0", not "-0".
    EXPECT_TRUE(std::signbit(grid.front())) << "the first position is -0.0";
    const QStringList labels = {"0", "20", "40", "60", "80", "100"};
    EXPECT_EQ(v.graph.XLabels(), labels);
    EXPECT_EQ(v.graph.YLabels(), labels);
}

TEST(Graph, NegativeZeroLabelsLoseTheirSign)
{
    CGraph g;
    g.m_bNegativeX = true;
    // Steps 0.1 and 0.01; the first positions are 0.1 and 0.01 times -0.0.
    g.SetRanges(-0.05, 0.5, -0.005, 0.05);
    EXPECT_EQ(g.XFormat(), QStringLiteral("%.1lf"));
    EXPECT_EQ(g.YFormat(), QStringLiteral("%.2lf"));
    // Stops the test here if there are no labels, since front() needs at least one.
    ASSERT_FALSE(g.XLabels().isEmpty());
    EXPECT_EQ(g.XLabels().front(), QStringLiteral("0.0"));
    EXPECT_EQ(g.YLabels().front(), QStringLiteral("0.00"));
    // A real negative value keeps its sign.
    g.SetRanges(-50, 50, -50, 50);
    // The width 100 has step 20, and the first multiple of 20 inside the view is -40, not the
    // limit -50.
    EXPECT_EQ(g.YLabels().front(), QStringLiteral("-40"));
}

struct RangeCase
{
    bool negativeX;
    // Limits in the order of the SetRanges arguments: x low, x high, y low, y high. The expected
    // view in out has the same order.
    double in[4];
    double out[4];
    double xStep;
    const char* xFormat;
};

class SetRangesCases : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(SetRangesCases, LaysOutTheView)
{
    const RangeCase& c = GetParam();
    CGraph g;
    g.m_bNegativeX = c.negativeX;
    g.SetRanges(c.in[0], c.in[1], c.in[2], c.in[3]);
    EXPECT_NEAR(g.XMin(), c.out[0], 1e-9);
    EXPECT_NEAR(g.XMax(), c.out[1], 1e-9);
    EXPECT_NEAR(g.YMin(), c.out[2], 1e-9);
    EXPECT_NEAR(g.YMax(), c.out[3], 1e-9);
    EXPECT_DOUBLE_EQ(g.XStep(), c.xStep);
    EXPECT_EQ(g.XFormat(), QString::fromLatin1(c.xFormat));
    EXPECT_TRUE(g.m_bRedraw);
}

// A view narrower than 0.001 in x or 0.0001 in y is widened around its middle: 5 to 5 becomes
// 4.9995 to 5.0005. A view that crosses a limit is moved with its width kept, so y from 999000 to
// 1001000 becomes 998000 to 1000000. Only when it is wider than the allowed span is it cut, as 0
// to 50000000 is to 36000000.
INSTANTIATE_TEST_SUITE_P(
    Examples, SetRangesCases,
    ::testing::Values(
        RangeCase{false, {5, 5, 0, 1}, {4.9995, 5.0005, 0, 1}, 0.0002, "%.4lf"},
        RangeCase{false, {-50, 10, 0, 1}, {0, 60, 0, 1}, 10, "%2.0lf"},
        RangeCase{true, {-50, 10, 0, 1}, {-50, 10, 0, 1}, 10, "%2.0lf"},
        RangeCase{false, {0, 50000000, 0, 1}, {0, 36000000, 0, 1}, 10000000, "%7.0lf"},
        RangeCase{false, {0, 1, 999000, 1001000}, {0, 1, 998000, 1000000}, 0.2, "%.1lf"},
        RangeCase{false, {0, 1, -1001000, -999000}, {0, 1, -1000000, -998000}, 0.2, "%.1lf"},
        RangeCase{true, {-50000000, 0, 0, 1}, {-36000000, 14000000, 0, 1}, 10000000, "%8.0lf"},
        // inverted limits are a too narrow range around their middle
        RangeCase{false, {10, 0, 3, 1}, {4.9995, 5.0005, 1.99995, 2.00005}, 0.0002, "%.4lf"},
        // huge and infinite limits end up at the limits
        RangeCase{true, {-1e308, 1e308, -kInf, kInf}, {-36000000, 36000000, -1000000, 1000000}, 10000000, "%8.0lf"},
        // far beyond the limits the width is lost to rounding
        RangeCase{false, {1e300, 1e300, 1e300, 1e300}, {0, 36000000, 0, 1000000}, 10000000, "%7.0lf"},
        RangeCase{true, {-1e300, -1e300, kNaN, kNaN}, {-36000000, 0, -0.00005, 0.00005}, 10000000, "%7.0lf"}));

TEST(Graph, OnePointDrawsNoLineAndTwoPointsOneSegment)
{
    TableView v;
    v.graph.Reset();
    v.graph.AddPoint(20, 20);
    EXPECT_EQ(Count(Picture(v.graph), v.graph.LineColor()), 0);
    v.graph.AddPoint(80, 60);
    const QImage image = Picture(v.graph);
    EXPECT_GT(Count(image, v.graph.LineColor()), 50);
    // The segment runs from (20, 20) to (80, 60) of the view and nowhere else.
    const QRect plot = v.graph.PlotRect();
    // Maps a view value to its pixel column: 50 is (50 + 7) / 114 = 0.5, the middle of the plot.
    // Rows count downwards, so row subtracts from the lower edge.
    const auto column = [&](double x) { return int(plot.left() + (x + 7) / 114 * plot.width()); };
    const auto row = [&](double y) { return int(plot.top() + plot.height() - (y + 7) / 114 * plot.height()); };
    // The larger y value gives the upper row, so row(60) belongs to the top left corner. The 3
    // pixels around it leave room for the pen width and for rounding.
    const QRect span = QRect(QPoint(column(20), row(60)), QPoint(column(80), row(20))).adjusted(-3, -3, 3, 3);
    // Equal counts inside the span and in the whole image mean that no line pixel lies outside.
    EXPECT_EQ(Count(image, v.graph.LineColor(), span), Count(image, v.graph.LineColor()));
    // (50, 40) is the middle of the segment, so a line that only touched its ends would fail here.
    EXPECT_GT(Count(image, v.graph.LineColor(), QRect(column(50) - 3, row(40) - 3, 7, 7)), 0);
    // Reset takes the line away again.
    v.graph.Reset();
    EXPECT_EQ(Count(Picture(v.graph), v.graph.LineColor()), 0);
}

TEST(Graph, LineIsDrawnOnlyInTheTableViewForm)
{
    TableView v;
    v.graph.AddPoint(0, 0);
    v.graph.AddPoint(100, 100);
    v.graph.m_nDrawMode = 0;
    v.graph.m_bRedraw = true;
    EXPECT_EQ(Count(Picture(v.graph), v.graph.LineColor()), 0);
}

TEST(Graph, PenWidthsFollowTheClientWidth)
{
    // Thickness of a horizontal data line, and of a vertical grid line.
    for (const int width : {400, 999, 1000, 2500}) {
        TableView v(QSize(width, 300));
        v.graph.AddPoint(0, 50);
        v.graph.AddPoint(100, 50);
        const QImage image = Picture(v.graph);
        const int x = image.width() / 2 + 7;
        // In a strip one pixel wide, the number of coloured pixels is the thickness of the
        // horizontal line.
        EXPECT_EQ(Count(image, v.graph.LineColor(), QRect(x, 0, 1, 300)), (width / 1000) * 2 + 2) << width;
        // The grid line of x = 0 crosses the row just above the x labels.
        const QRect plot = v.graph.PlotRect();
        const int zero = plot.left() + int(7.0 / 114 * plot.width());
        // The strip is one row high, so the count is the thickness of the vertical line. It lies 5
        // rows above the lower edge, below the horizontal grid line of y = 0, which would
        // otherwise fill it.
        const int gridPixels =
            Count(image, v.graph.palette().color(QPalette::Text), QRect(zero - 5, plot.bottom() - 5, 11, 1));
        EXPECT_EQ(gridPixels, width / 1000 + 1) << width;
    }
}

TEST(Graph, LabelsSitLeftOfAndBelowThePlottingArea)
{
    TableView v;
    const QImage image = Picture(v.graph);
    const QFontMetrics fm(v.graph.font());
    const QRect plot = v.graph.PlotRect();
    EXPECT_EQ(plot.left(), fm.horizontalAdvance(QStringLiteral("100")) + 2);
    EXPECT_EQ(plot.top(), fm.height() / 2 + 1);
    // QRect::bottom() and right() name the last pixel inside, so 1 is added to get the edge.
    EXPECT_EQ(plot.bottom() + 1, 300 - fm.height() - 2);
    // Half of the widest label is kept free on the right, because an x label is centred under its
    // grid line.
    EXPECT_EQ(plot.right() + 1, 400 + 1 - fm.horizontalAdvance(QStringLiteral("100")) / 2);
    // Text pixels left of the plotting area (y labels) and below it (x labels).
    const QColor text = v.graph.palette().color(QPalette::Text);
    EXPECT_GT(Count(image, text, QRect(0, 0, plot.left() - 1, plot.bottom())), 0);
    EXPECT_GT(Count(image, text, QRect(plot.left(), plot.bottom() + 2, 400, 300)), 0);
}

TEST(Graph, AnyRangesAndPointsDrawWithoutFailing)
{
    const double ranges[][4] = {{0, 0, 0, 0},
                                {7, 7, 7, 7},
                                {1, -1, 1, -1},
                                {-1e308, 1e308, -1e308, 1e308},
                                {kNaN, kNaN, kNaN, kNaN},
                                {kInf, kInf, -kInf, -kInf},
                                {0, 1e-300, 0, 1e-300}};
    // The bad points are mixed with ordinary ones, so segments with one or both ends out of reach
    // are drawn as well.
    const double points[][2] = {{0, 0}, {1e308, -1e308}, {kNaN, 5}, {kInf, kInf}, {-kInf, 3}, {50, 50}};
    for (const auto& r : ranges) {
        TableView v;
        v.graph.SetRanges(r[0], r[1], r[2], r[3]);
        // A comparison with NaN is false, so this also fails if a limit is NaN.
        EXPECT_GT(v.graph.XMax() - v.graph.XMin(), 0);
        EXPECT_GT(v.graph.YMax() - v.graph.YMin(), 0);
        EXPECT_LT(v.graph.XLabels().size(), 20);
        EXPECT_LT(v.graph.YLabels().size(), 20);
        Picture(v.graph);
        for (const auto& p : points)
            v.graph.AddPoint(p[0], p[1]);
        EXPECT_EQ(Picture(v.graph).size(), QSize(400, 300));
    }
}

TEST(Graph, KeepsAtMostTenThousandPoints)
{
    CGraph g;
    for (int i = 0; i < CGraph::kMaxPoints + 5; ++i)
        g.AddPoint(i, i);
    EXPECT_EQ(g.Points().size(), static_cast<size_t>(CGraph::kMaxPoints));
    // The last point kept is the last one that still fitted: the 5 surplus points are dropped and
    // do not push out the oldest.
    EXPECT_EQ(g.Points().back(), QPointF(CGraph::kMaxPoints - 1, CGraph::kMaxPoints - 1));
}

TEST(Graph, PictureIsDrawnOnlyWhenMarked)
{
    TableView v;
    v.graph.AddPoint(0, 0);
    v.graph.AddPoint(100, 100);
    const QImage first = Picture(v.graph);
    EXPECT_FALSE(v.graph.m_bRedraw);
    Picture(v.graph);
    EXPECT_EQ(v.graph.RedrawCount(), 1);
    // New ranges, but the mark taken away: the old picture is shown.
    v.graph.SetRanges(0, 10, 0, 10);
    // SetRanges has just set the mark. Taking it away shows that painting trusts the mark alone
    // and does not compare the ranges.
    v.graph.m_bRedraw = false;
    EXPECT_EQ(Picture(v.graph), first);
    EXPECT_EQ(v.graph.RedrawCount(), 1);
    v.graph.m_bRedraw = true;
    EXPECT_NE(Picture(v.graph), first);
    EXPECT_EQ(v.graph.RedrawCount(), 2);
}
