/*
 * Checks the waiting times the program uses, how a factor shortens them, and which texts are
 * accepted as a factor. Of() turns a CWaitTimes into a Waits, so that whole sets can be compared
 * at once. The last test checks the set in force during the test run and its temporary
 * replacement.
 */
#include "platform/WaitTimes.h"
#include "support/TestTimes.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace
{
struct Waits
{
    int read, quiet, portReturn, portRetry, settle, pollPause, picture;
};

// Fills Waits by position, and its members are all int, so a changed order here or there would
// compile and compare the wrong waits.
Waits Of(const CWaitTimes& t)
{
    return {t.nReadTimeoutMs, t.nLateAnswerQuietMs, t.nPortReturnMs, t.nPortRetryMs,
            t.nSettleMs,      t.nPollPauseMs,       t.nPictureWaitMs};
}

bool operator==(const Waits& a, const Waits& b)
{
    return a.read == b.read && a.quiet == b.quiet && a.portReturn == b.portReturn && a.portRetry == b.portRetry &&
           a.settle == b.settle && a.pollPause == b.pollPause && a.picture == b.picture;
}
} // namespace

TEST(WaitTimes, ProgramWaitsAreThoseTheDevicesNeed)
{
    // A second without a byte ends a read; a device stores a download for a
    // second before it leaves the setting mode; the rest as the link and
    // the window have always waited.
    EXPECT_TRUE(Of(CWaitTimes()) == (Waits{1000, 200, 3000, 100, 1000, 200, 10000}));
}

TEST(WaitTimes, AScaleShortensEveryWaitAndNoneToNothing)
{
    EXPECT_TRUE(Of(CWaitTimes().Scaled(0.2)) == (Waits{200, 40, 600, 20, 200, 40, 2000}));
    // 10000 ms times 0.0001 is 1 ms, but 1000 ms would give 0.1 ms, so the result is held at 1 or
    // more.
    EXPECT_TRUE(Of(CWaitTimes().Scaled(0.0001)) == (Waits{1, 1, 1, 1, 1, 1, 1}));
    // Nothing longer, nothing from a factor that is none.
    for (const double factor : {1.0, 1.5, 0.0, -0.2})
        EXPECT_TRUE(Of(CWaitTimes().Scaled(factor)) == Of(CWaitTimes())) << factor;
}

TEST(WaitTimes, TheEnvironmentsScaleIsANumberAboveNoughtUpToOne)
{
    struct Case
    {
        const char* text;
        double factor;
    };
    // The whole text has to be a number: a trailing unit, a leading space or a decimal comma gives
    // 1.0, as does nullptr for an unset variable.
    const Case cases[] = {{"0.2", 0.2},  {"1", 1.0},    {"0.05", 0.05}, {nullptr, 1.0}, {"", 1.0},
                          {"0", 1.0},    {"-0.5", 1.0}, {"1.5", 1.0},   {"0,2", 1.0},   {"0.2s", 1.0},
                          {" 0.2", 1.0}, {"abc", 1.0},  {"nan", 1.0},   {"inf", 1.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CWaitTimes::ScaleOf(c.text), c.factor) << (c.text ? c.text : "(none)");
}

TEST(WaitTimes, TheTestsRunWithTheShortWaitsAndHandThemToTheirChildren)
{
    EXPECT_TRUE(Of(CWaitTimes::Current()) == Of(CWaitTimes().Scaled(TestTimes::Scale())));
    EXPECT_DOUBLE_EQ(CWaitTimes::ScaleOf(qgetenv(CWaitTimes::kTimeScaleVariable).constData()), TestTimes::Scale());
    {
        CWaitTimes other;
        other.nReadTimeoutMs = 321;
        // The replacement ends with this block, which the comparison after it relies on.
        const TestTimes::CScoped scoped(other);
        EXPECT_EQ(CWaitTimes::Current().nReadTimeoutMs, 321);
    }
    EXPECT_TRUE(Of(CWaitTimes::Current()) == Of(CWaitTimes().Scaled(TestTimes::Scale())));
}
