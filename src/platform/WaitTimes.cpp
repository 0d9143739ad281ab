/*
 * Holds one process-wide set of wait times behind a mutex. The first access builds it from the
 * defaults and the factor in the environment; after that Current hands out copies and SetCurrent
 * replaces the whole set.
 */
#include "platform/WaitTimes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
int ScaledMs(int ms, double factor)
{
    // Rounds to the nearest: 200 ms at 0.2 gives 40, while 1 ms at 0.2 rounds to 0 and is lifted
    // to 1.
    const long scaled = std::lround(ms * factor);
    return scaled < 1 ? 1 : static_cast<int>(scaled);
}

std::mutex g_mutex;

// Under g_mutex.
CWaitTimes& InForce()
{
    static CWaitTimes times = CWaitTimes().Scaled(CWaitTimes::ScaleOf(std::getenv(CWaitTimes::kTimeScaleVariable)));
    return times;
}
} // namespace

CWaitTimes CWaitTimes::Scaled(double factor) const
{
    // Written as a negation so that NaN, for which both comparisons are false, is turned away too.
    if (!(factor > 0.0 && factor <= 1.0))
        return *this;
    CWaitTimes scaled = *this;
    scaled.nReadTimeoutMs = ScaledMs(nReadTimeoutMs, factor);
    scaled.nLateAnswerQuietMs = ScaledMs(nLateAnswerQuietMs, factor);
    scaled.nPortReturnMs = ScaledMs(nPortReturnMs, factor);
    scaled.nPortRetryMs = ScaledMs(nPortRetryMs, factor);
    scaled.nSettleMs = ScaledMs(nSettleMs, factor);
    scaled.nPollPauseMs = ScaledMs(nPollPauseMs, factor);
    scaled.nPictureWaitMs = ScaledMs(nPictureWaitMs, factor);
    return scaled;
}

CWaitTimes CWaitTimes::Current()
{
    std::scoped_lock lock(g_mutex);
    return InForce();
}

void CWaitTimes::SetCurrent(const CWaitTimes& times)
{
    std::scoped_lock lock(g_mutex);
    InForce() = times;
}

double CWaitTimes::ScaleOf(const char* text)
{
    if (!text || !*text)
        return 1.0;
    // Read in the C form ("0.2") whatever the locale says.
    double factor = 0.0;
    const char* end = text + std::strlen(text);
    // from_chars stops at the first character it cannot use, so the read must also reach end:
    // "0.2x" gives 1.0, not 0.2.
    const std::from_chars_result read = std::from_chars(text, end, factor);
    if (read.ec != std::errc() || read.ptr != end || !(factor > 0.0 && factor <= 1.0))
        return 1.0;
    return factor;
}
