#include "shell/PollScheduler.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The polls a scheduler posted: whether each was to read everything.
struct Posted
{
    std::vector<bool> polls;
    CPollScheduler scheduler{[this](bool fullRead) { polls.push_back(fullRead); }};
};

// One result shown as the window shows it: the next poll posted first
// unless the loop test has values to send, inner runs in between (a message
// box's event loop).
void Show(Posted& p, bool postFirst, const std::function<void()>& inner = {}, bool operationAfter = false)
{
    p.scheduler.BeginShow();
    if (postFirst)
        p.scheduler.PostNow();
    if (inner)
        inner();
    p.scheduler.EndShow(operationAfter, false);
}
} // namespace

TEST(PollScheduler, KeepsOnePollOnItsWayThroughEveryWayOfShowingAResult)
{
    struct Case
    {
        const char* name;
        bool postFirst;
        bool resultDuringShow; // a result comes in inside the showing
    };
    const Case cases[] = {
        {"posted before the pages are updated", true, false},
        {"posted after them (loop test values first)", false, false},
        {"a result inside a message box of the pages", true, true},
        {"both", false, true},
    };
    for (const Case& c : cases) {
        Posted p;
        p.scheduler.Start();
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(p.scheduler.InFlight(), 1) << c.name;
            ASSERT_TRUE(p.scheduler.Arrived(false, false)) << c.name;
            Show(p, c.postFirst, [&] {
                if (c.resultDuringShow && p.scheduler.InFlight() == 1) {
                    EXPECT_FALSE(p.scheduler.Arrived(false, false)) << c.name;
                }
            });
        }
        EXPECT_EQ(p.scheduler.InFlight(), 1) << c.name;
        // None of them was asked to read everything.
        EXPECT_EQ(p.polls, std::vector<bool>(p.polls.size(), false)) << c.name;
    }
}

TEST(PollScheduler, AnOperationIsOwedThePollThatCameInAndItReadsEverything)
{
    Posted p;
    p.scheduler.Start();
    // The result arrives while an upload holds the link: not shown.
    EXPECT_FALSE(p.scheduler.Arrived(true, false));
    EXPECT_EQ(p.scheduler.InFlight(), 0);
    p.scheduler.OperationEnded();
    EXPECT_EQ(p.scheduler.InFlight(), 1);
    EXPECT_EQ(p.polls, (std::vector<bool>{false, true}));
    // An operation that was owed nothing posts nothing.
    p.scheduler.OperationEnded();
    EXPECT_EQ(p.polls.size(), 2u);
}

TEST(PollScheduler, AnOperationStartedWhileAResultIsShownIsOwedTheNextPoll)
{
    Posted p;
    p.scheduler.Start();
    ASSERT_TRUE(p.scheduler.Arrived(false, false));
    // The loop test had values to send, and the user started an upload
    // from a message box of the pages: nothing may poll before it ends.
    Show(p, false, {}, true);
    EXPECT_EQ(p.scheduler.InFlight(), 0);
    p.scheduler.OperationEnded();
    EXPECT_EQ(p.scheduler.InFlight(), 1);
    EXPECT_TRUE(p.polls.back());
}

TEST(PollScheduler, AClosingWindowIsOwedNothing)
{
    Posted p;
    p.scheduler.Start();
    EXPECT_FALSE(p.scheduler.Arrived(false, true));
    p.scheduler.BeginShow();
    p.scheduler.EndShow(false, true);
    p.scheduler.OperationEnded();
    EXPECT_EQ(p.polls.size(), 1u);
    EXPECT_EQ(p.scheduler.InFlight(), 0);
}

TEST(PollScheduler, AFullReadAskedForGoesWithTheNextPollOnly)
{
    Posted p;
    p.scheduler.Start();
    ASSERT_TRUE(p.scheduler.Arrived(false, false));
    p.scheduler.BeginShow();
    p.scheduler.PostNow();
    // A device list wrote a value while the pages were updated: the poll
    // already on its way read before it; the one after reads everything.
    p.scheduler.RequestFullRead();
    p.scheduler.EndShow(false, false);
    ASSERT_TRUE(p.scheduler.Arrived(false, false));
    Show(p, true);
    ASSERT_TRUE(p.scheduler.Arrived(false, false));
    Show(p, true);
    EXPECT_EQ(p.polls, (std::vector<bool>{false, false, true, false}));
}
