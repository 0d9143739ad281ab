#pragma once

#include <QString>
#include <atomic>
#include <csignal>

// The signals that ask a program to end: Ctrl+C (SIGINT), a kill or a shut
// down (SIGTERM), a closed terminal or SSH session (SIGHUP). While a
// CStopSignals lives, each of them is caught instead of ending the process
// at once, so the program can first put every device it is writing, or
// holding at fixed outputs, back into normal operation and say what it
// left behind. The handlers do nothing but note the first signal, set the
// stop flag and write one byte into a pipe that an event loop can watch.
//
// One object at a time; the handlers of before are given back when it ends.
// No SA_RESTART: a blocking wait of the thread that takes the signal ends
// at once.
class CStopSignals
{
public:
    CStopSignals();
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // The number of the first stop signal that arrived; 0 while none has.
    static int Received();
    // Set once a stop signal arrived (for CSerialIO::SetThreadAbortFlag and
    // loops that watch a flag).
    static const std::atomic<bool>& Flag();
    // The read end of the pipe that gets a byte for each stop signal; -1
    // while no CStopSignals lives. Non-blocking.
    static int NotifyDescriptor();
    // Forgets a signal that arrived (the next run of a test starts afresh).
    static void Reset();
    // Delivers signal to this process as a sender would (tests).
    static void Raise(int signal);

    // "SIGINT", "SIGTERM", "SIGHUP", else "signal N".
    static QString Name(int signal);

    // Blocks the stop signals on the calling thread for the life of the
    // object (a worker started meanwhile inherits the mask), so they reach
    // the thread that watches for them.
    class CBlocked
    {
    public:
        CBlocked();
        ~CBlocked();
        CBlocked(const CBlocked&) = delete;
        CBlocked& operator=(const CBlocked&) = delete;

    private:
        sigset_t m_old;
    };

    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

private:
    struct sigaction m_old[3] = {};
};
