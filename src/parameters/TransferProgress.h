#pragma once

#include <functional>
#include <mutex>

// Progress of a running transfer, readable from another thread while a
// worker updates it. The parameter set counts into it; the window's timer
// reads Percent() without touching the set, which the worker may replace.
// A listener, when set, hears of every change on the transferring thread
// itself (progress pushed per step rather than read by a timer).
//
// One operation made of two transfers (a backup upload, then the download)
// shows as one bar: StartPart places the counts of the transfer starting
// now after `before` steps of a whole that has `after` steps still to come.
// The four counts change together, so a reader never sees a mixture of two
// parts (a bar that jumps to the end and back).
class CTransferProgress
{
public:
    // Called after each Set and StartPart with the new Percent(), outside
    // the lock, on the thread that counts. It may throw: the transfer then
    // ends there as after a failed command (a download being cancelled).
    // Set it before the transfer starts; an empty function removes it.
    using Listener = std::function<void(int percent)>;
    void SetListener(Listener listener) { m_listener = std::move(listener); }

    void Set(int done, int total)
    {
        {
            std::scoped_lock lock(m_mutex);
            m_nDone = done;
            m_nTotal = total;
        }
        Tell();
    }
    void StartPart(int before, int total, int after)
    {
        {
            std::scoped_lock lock(m_mutex);
            m_nBefore = before < 0 ? 0 : before;
            m_nAfter = after < 0 ? 0 : after;
            m_nDone = 0;
            m_nTotal = total;
        }
        Tell();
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
    void Tell()
    {
        if (m_listener)
            m_listener(Percent());
    }

    Listener m_listener;
    mutable std::mutex m_mutex;
    int m_nDone = 0;
    int m_nTotal = 0;
    int m_nBefore = 0;
    int m_nAfter = 0;
};
