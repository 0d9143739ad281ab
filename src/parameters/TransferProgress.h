#pragma once

#include <mutex>

// Progress of a running transfer, readable from another thread while a
// worker updates it. The parameter set counts into it; the window's timer
// reads Percent() without touching the set, which the worker may replace.
//
// One operation made of two transfers (a backup upload, then the download)
// shows as one bar: StartPart places the counts of the transfer starting
// now after `before` steps of a whole that has `after` steps still to come.
// The four counts change together, so a reader never sees a mixture of two
// parts (a bar that jumps to the end and back).
class CTransferProgress
{
public:
    void Set(int done, int total)
    {
        std::scoped_lock lock(m_mutex);
        m_nDone = done;
        m_nTotal = total;
    }
    void StartPart(int before, int total, int after)
    {
        std::scoped_lock lock(m_mutex);
        m_nBefore = before < 0 ? 0 : before;
        m_nAfter = after < 0 ? 0 : after;
        m_nDone = 0;
        m_nTotal = total;
    }
    // Back to one transfer: the counts of the last one alone.
    void EndParts()
    {
        std::scoped_lock lock(m_mutex);
        m_nBefore = m_nAfter = 0;
    }
    // The step count of the transfer running now, without the other part.
    int Total() const
    {
        std::scoped_lock lock(m_mutex);
        return m_nTotal;
    }
    int Percent() const
    {
        std::scoped_lock lock(m_mutex);
        const long long total = static_cast<long long>(m_nBefore) + m_nTotal + m_nAfter;
        const long long done = static_cast<long long>(m_nBefore) + m_nDone;
        if (total <= 0)
            return 0;
        const long long p = done * 100 / total;
        return p > 100 ? 100 : p < 0 ? 0 : static_cast<int>(p);
    }

private:
    mutable std::mutex m_mutex;
    int m_nDone = 0;
    int m_nTotal = 0;
    int m_nBefore = 0;
    int m_nAfter = 0;
};
