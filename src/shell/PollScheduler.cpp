/*
 * Decides at each result, end of showing and end of operation whether the next poll goes out now
 * or is kept in an owed flag. Arrived takes a result in, EndShow and OperationEnded settle what
 * was put off meanwhile.
 */
#include "shell/PollScheduler.h"

#include <utility>

bool CPollScheduler::Arrived(bool operationRunning, bool closing)
{
    if (m_nInFlight > 0)
        --m_nInFlight;
    if (operationRunning) {
        m_bOwedAfterOperation = true;
        return false;
    }
    if (closing)
        return false;
    if (m_bShowing) {
        m_bOwedAfterShow = true;
        return false;
    }
    m_bPostedDuringShow = false;
    return true;
}

void CPollScheduler::EndShow(bool operationRunning, bool closing)
{
    m_bShowing = false;
    const bool posted = std::exchange(m_bPostedDuringShow, false);
    // A poll posted during the showing and still out carries the cycle on by itself. If its result
    // came in too, Arrived marked it owed and the next is posted below.
    if (posted && !std::exchange(m_bOwedAfterShow, false))
        return;
    m_bOwedAfterShow = false;
    if (closing)
        return;
    if (operationRunning)
        m_bOwedAfterOperation = true;
    else
        Post(false);
}

void CPollScheduler::OperationEnded()
{
    if (!std::exchange(m_bOwedAfterOperation, false))
        return;
    m_bFullReadOwed = true;
    Post(false);
}

void CPollScheduler::Post(bool fullRead)
{
    if (m_bShowing)
        m_bPostedDuringShow = true;
    ++m_nInFlight;
    m_post(fullRead || std::exchange(m_bFullReadOwed, false));
}
