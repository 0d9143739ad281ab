/*
 * Raises real signals in the test process and checks how CStopSignals records them while an object
 * of it lives, and that the handler installed before it is back afterwards.
 * EarlierHandlerInstalled supplies that handler, which reports through a global counter-check
 * variable. The order of lifetimes matters: the earlier handler goes in first and comes out last.
 */
#include "platform/StopSignals.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// Atomic because a signal handler writes it; 0 means the handler has not run.
std::atomic<int> g_nEarlierHandlerSaw{0};

void EarlierHandler(int signal)
{
    g_nEarlierHandlerSaw = signal;
}

// Installs a handler of its own for the test's life, so that a signal
// reaching the default action would end the test binary instead of failing.
class EarlierHandlerInstalled
{
public:
    explicit EarlierHandlerInstalled(int signal) : m_nSignal(signal)
    {
        struct sigaction action = {};
        action.sa_handler = EarlierHandler;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &m_old);
    }
    ~EarlierHandlerInstalled() { sigaction(m_nSignal, &m_old, nullptr); }

private:
    int m_nSignal;
    struct sigaction m_old = {};
};
} // namespace

class StopSignalsEach : public ::testing::TestWithParam<int>
{
};

TEST_P(StopSignalsEach, IsNotedFlaggedAndWrittenToThePipeThenTheEarlierHandlerComesBack)
{
    const int signal = GetParam();
    // Must stand before caught, which can put back just what it found when it was made.
    const EarlierHandlerInstalled earlier(signal);
    g_nEarlierHandlerSaw = 0;
    {
        const CStopSignals caught;
        EXPECT_EQ(CStopSignals::Received(), 0);
        EXPECT_FALSE(CStopSignals::Flag());
        CStopSignals::Raise(signal);
        EXPECT_EQ(CStopSignals::Received(), signal);
        EXPECT_TRUE(CStopSignals::Flag());
        char byte = 0;
        // Asserted before the read, which would be pointless on a descriptor of -1.
        ASSERT_GE(CStopSignals::NotifyDescriptor(), 0);
        EXPECT_EQ(::read(CStopSignals::NotifyDescriptor(), &byte, 1), 1);
        EXPECT_EQ(byte, static_cast<char>(signal));
        // The first signal is the one named; a second one changes nothing.
        CStopSignals::Raise(signal == SIGINT ? SIGTERM : SIGINT);
        EXPECT_EQ(CStopSignals::Received(), signal);
        EXPECT_EQ(g_nEarlierHandlerSaw, 0);
    }
    EXPECT_EQ(CStopSignals::NotifyDescriptor(), -1);
    // With caught gone, the same signal has to arrive at EarlierHandler, which proves the
    // restoring.
    CStopSignals::Raise(signal);
    EXPECT_EQ(g_nEarlierHandlerSaw, signal);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalsEach, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so SIGINT fits while a numbered name with a space would be refused.
                             return CStopSignals::Name(info.param).toStdString();
                         });

TEST(StopSignals, NamesTheSignalsItTakesAndNumbersOthers)
{
    EXPECT_EQ(CStopSignals::Name(SIGINT), QStringLiteral("SIGINT"));
    EXPECT_EQ(CStopSignals::Name(SIGTERM), QStringLiteral("SIGTERM"));
    EXPECT_EQ(CStopSignals::Name(SIGHUP), QStringLiteral("SIGHUP"));
    EXPECT_EQ(CStopSignals::Name(SIGUSR1), QStringLiteral("signal %1").arg(SIGUSR1));
}
