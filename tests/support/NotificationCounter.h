#pragma once

#include "platform/Observer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// Counts the notifications of a subject; they may arrive on a worker thread.
class CNotificationCounter : public CObserver
{
public:
    void Update(CObservable*) override
    {
        std::lock_guard lock(m_mutex);
        ++m_nCount;
        m_cv.notify_all();
    }
    // Waits until n notifications came in all (false after the time-out).
    bool WaitFor(int n, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_nCount >= n; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_nCount = 0;
};
