// A placement from the profile fitted to the screens of this run: whatever
// the profile holds, the window lands on a screen, no larger than it.
#include "shell/WindowFit.h"

#include <climits>
#include <gtest/gtest.h>

namespace
{
// A desktop of two screens side by side, each without a panel.
const QList<QRect> kScreens = {QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 800)};
const QSize kMinimum(320, 240);

struct Case
{
    const char* what;
    int x, y, width, height;
    QRect expected;
};

const Case kCases[] = {
    {"on the first screen as it was", 100, 80, 1100, 700, QRect(100, 80, 1100, 700)},
    {"on the second screen as it was", 1700, 50, 900, 600, QRect(1700, 50, 900, 600)},
    {"larger than every screen", 0, 0, 16777215, 16777215, QRect(0, 0, 1600, 1000)},
    {"far away and far too large", 5000, 5000, 40000, 30000, QRect(1600, 0, 1280, 800)},
    {"off every screen to the top left", -3000, -3000, 1064, 593, QRect(0, 0, 1064, 593)},
    {"below the second screen", 2000, 1500, 600, 400, QRect(2000, 400, 600, 400)},
    {"hanging over the right edge", 2600, 100, 600, 400, QRect(2280, 100, 600, 400)},
    {"mostly on the second screen", 1500, 100, 800, 600, QRect(1600, 100, 800, 600)},
    {"taller than its screen", 1700, 0, 800, 900, QRect(1700, 0, 800, 800)},
    {"smaller than the window can be", 10, 10, 5, 5, QRect(10, 10, 320, 240)},
    {"at the ends of the int range", INT_MAX, INT_MAX, INT_MAX, INT_MAX, QRect(1600, 0, 1280, 800)},
    {"at the negative end of the int range", INT_MIN, INT_MIN, INT_MAX, INT_MAX, QRect(0, 0, 1600, 1000)},
    {"with no size", 200, 100, 0, -7, QRect(200, 100, 320, 240)},
};
} // namespace

TEST(WindowPlacement, IsFittedToTheScreensItLandsOn)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const QRect fitted = FitPlacement(c.x, c.y, c.width, c.height, kScreens, kMinimum);
        EXPECT_EQ(fitted, c.expected);
        EXPECT_TRUE(kScreens[0].contains(fitted) || kScreens[1].contains(fitted));
    }
}

TEST(WindowPlacement, APanelsRoomIsLeftFreeAndAScreenSmallerThanTheWindowShowsItsTopLeft)
{
    // Available areas: a panel on the left of the first screen; a small
    // second screen above it.
    const QList<QRect> screens = {QRect(48, 0, 1552, 1000), QRect(0, -480, 640, 480)};
    EXPECT_EQ(FitPlacement(0, 100, 800, 600, screens, kMinimum), QRect(48, 100, 800, 600));
    // The window cannot be smaller than its minimum, which is larger than
    // this screen: it starts at the screen's top left corner.
    EXPECT_EQ(FitPlacement(100, -450, 900, 500, screens, QSize(700, 500)), QRect(0, -480, 700, 500));
}

TEST(WindowPlacement, WithoutScreensOnlyTheSizeIsBounded)
{
    EXPECT_EQ(FitPlacement(-3000, 40, 16777215, 100, {}, kMinimum), QRect(-3000, 40, kMaxWindowSide, 240));
}
