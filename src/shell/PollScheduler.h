#pragma once

#include <functional>
#include <utility>

// Keeps exactly one status poll on its way while the window follows the
// device. The next poll is posted once the last one's result has been taken
// in: at once, or after the window has shown it (when something must reach
// the link first), or when a running operation that holds the link has
// ended, or after the showing of another result (a message box of a page
// runs an event loop inside it) is done.
class CPollScheduler
{
public:
    // Posts one poll; fullRead: it is to read everything.
    using PostPoll = std::function<void(bool fullRead)>;
    explicit CPollScheduler(PostPoll post) : m_post(std::move(post)) {}

    // The first poll of the session; nothing once polls have begun.
    void Start()
    {
        if (!std::exchange(m_bStarted, true))
            Post(false);
    }

    // A poll's result came in. Returns whether it is to be shown now; when
    // not, the next poll is owed to the end of what is under way (an
    // operation, the showing of another result), or to nobody while the
    // window closes.
    bool Arrived(bool operationRunning, bool closing);

    // Showing a result that Arrived let through: BeginShow, possibly
    // PostNow (the next poll runs while the pages are updated), EndShow.
    void BeginShow() { m_bShowing = true; }
    void PostNow() { Post(false); }
    // Posts the next poll unless PostNow did so and no result came in
    // meanwhile. An operation started meanwhile is owed it instead; a
    // window that closes is owed nothing.
    void EndShow(bool operationRunning, bool closing);

    // The operation that held the link has ended: the poll owed to it is
    // posted, reading everything (the operation may have changed values).
    void OperationEnded();

    // A value on the device side changed: the next poll posted reads
    // everything.
    void RequestFullRead() { m_bFullReadOwed = true; }

    // Polls posted whose results have not come in yet (for tests).
    int InFlight() const { return m_nInFlight; }

private:
    void Post(bool fullRead);

    PostPoll m_post;
    bool m_bStarted = false;
    int m_nInFlight = 0;
    bool m_bShowing = false;
    bool m_bPostedDuringShow = false;
    bool m_bOwedAfterShow = false;
    bool m_bOwedAfterOperation = false;
    bool m_bFullReadOwed = false;
};
