/*
 * Adds a movable offset to the steady clock's milliseconds in unsigned 32-bit arithmetic, where
 * overflow simply wraps around.
 */
#include "platform/TickCount.h"

#include <atomic>
#include <chrono>

namespace
{
std::atomic<uint32_t> g_dwAdvance{0};
}

uint32_t GetTickCount()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms)) + g_dwAdvance.load();
}

void AdvanceTickCount(uint32_t ms)
{
    g_dwAdvance += ms;
}
