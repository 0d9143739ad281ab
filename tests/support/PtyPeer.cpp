/*
 * Plays the device end of a serial line on the master side of a pseudo-terminal. Incoming bytes
 * collect in m_pending until a carriage return completes a command, which goes to the test or to
 * the responder thread. m_pending has no lock, so a test must not call ReadCommand while a
 * responder runs.
 */
#include "support/PtyPeer.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

CPtyPeer::CPtyPeer()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        std::abort();
    m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
    // Raw from the start, so nothing is echoed or translated before the
    // program sets the line up itself.
    const int slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        termios tio{};
        ::tcgetattr(slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
        ::close(slave);
    }
}

CPtyPeer::~CPtyPeer()
{
    // The thread uses m_master, so it has to end before the descriptor is closed.
    StopResponder();
    if (m_master >= 0)
        ::close(m_master);
}

void CPtyPeer::Write(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_master, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        p += n;
        left -= n;
    }
}

QByteArray CPtyPeer::ReadCommand(int timeoutMs)
{
    for (;;) {
        const qsizetype cr = m_pending.indexOf('\r');
        if (cr >= 0) {
            // Bytes after the carriage return stay for the next call: "A\rB" returns "A\r" and
            // keeps "B".
            QByteArray command = m_pending.left(cr + 1);
            m_pending.remove(0, cr + 1);
            return command;
        }
        // The timeout starts afresh whenever bytes arrive, so a slow command may take longer in
        // all.
        pollfd p{m_master, POLLIN, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r <= 0)
            return {};
        char buffer[256];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0) {
            // No slave open at the moment: do not spin.
            ::usleep(10000);
            return {};
        }
        m_pending.append(buffer, n);
    }
}

void CPtyPeer::StartResponder(Responder responder)
{
    // Assigning to a std::thread that is still joinable would terminate the program.
    StopResponder();
    m_stop = false;
    m_thread = std::thread([this, responder] {
        while (!m_stop) {
            // The short timeout bounds how long StopResponder waits for an idle thread.
            QByteArray command = ReadCommand(50);
            if (command.isEmpty())
                continue;
            command.chop(1);
            {
                // Recorded before the answer is written, so a test that has the answer also finds
                // the command in Commands().
                std::lock_guard lock(m_mutex);
                m_commands.push_back(command);
            }
            const QByteArray answer = responder(command);
            if (!answer.isEmpty())
                Write(answer);
        }
    });
}

void CPtyPeer::StopResponder()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

std::vector<QByteArray> CPtyPeer::Commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}
