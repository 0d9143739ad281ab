#pragma once

#include <atomic>

// Progress of a running transfer, readable from another thread while a
// worker updates it. The parameter set counts into it; the window's timer
// reads Percent() without touching the set, which the worker may replace.
class CTransferProgress
{
public:
    void Set(int done, int total)
    {
        m_nDone.store(done, std::memory_order_relaxed);
        m_nTotal.store(total, std::memory_order_relaxed);
    }
    int Percent() const
    {
        const int total = m_nTotal.load(std::memory_order_relaxed);
        const int done = m_nDone.load(std::memory_order_relaxed);
        if (total <= 0)
            return 0;
        const long long p = static_cast<long long>(done) * 100 / total;
        return p > 100 ? 100 : static_cast<int>(p);
    }

private:
    std::atomic<int> m_nDone{0};
    std::atomic<int> m_nTotal{0};
};
