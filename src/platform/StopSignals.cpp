/*
 * Turns stop signals into state that ordinary code can poll or wait on. The handler records the
 * signal number, sets the flag and writes one byte to a pipe, whose read end NotifyDescriptor()
 * hands out. The state belongs to the whole process, but the pipe lasts only as long as the object
 * that opened it.
 */
#include "platform/StopSignals.h"

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
std::atomic<int> g_nReceived{0};
std::atomic<bool> g_bStop{false};
std::atomic<int> g_nWriteEnd{-1};
int g_anPipe[2] = {-1, -1};

void OnStopSignal(int signal)
{
    // The interrupted code may be about to look at errno, which write() can change.
    const int saved = errno;
    int none = 0;
    // Succeeds only while the value is 0, so the first signal is kept: SIGTERM after SIGINT still
    // reports SIGINT.
    g_nReceived.compare_exchange_strong(none, signal);
    g_bStop = true;
    const int fd = g_nWriteEnd.load();
    if (fd >= 0) {
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void MakeNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}
} // namespace

CStopSignals::CStopSignals()
{
    Reset();
    if (::pipe(g_anPipe) == 0) {
        // A full pipe must not hold up the handler, and the drain in Reset() ends only because an
        // empty pipe does not block.
        MakeNonBlocking(g_anPipe[0]);
        MakeNonBlocking(g_anPipe[1]);
        g_nWriteEnd = g_anPipe[1];
    }
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &action, &m_old[i]);
}

CStopSignals::~CStopSignals()
{
    // The old handlers come back before the pipe is closed, so a later signal does not write to a
    // closed descriptor.
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &m_old[i], nullptr);
    g_nWriteEnd = -1;
    for (int& fd : g_anPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int CStopSignals::Received()
{
    return g_nReceived;
}

const std::atomic<bool>& CStopSignals::Flag()
{
    return g_bStop;
}

int CStopSignals::NotifyDescriptor()
{
    return g_nWriteEnd.load() >= 0 ? g_anPipe[0] : -1;
}

void CStopSignals::Reset()
{
    g_nReceived = 0;
    g_bStop = false;
    if (g_anPipe[0] >= 0) {
        char drain[64];
        while (::read(g_anPipe[0], drain, sizeof drain) > 0) {
        }
    }
}

void CStopSignals::Raise(int signal)
{
    ::kill(::getpid(), signal);
}

QString CStopSignals::Name(int signal)
{
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

CStopSignals::CBlocked::CBlocked()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals)
        sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, &m_old);
}

CStopSignals::CBlocked::~CBlocked()
{
    // Restores the whole earlier mask, so an inner block does not release signals an outer one
    // still holds.
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}
