/*
 * Runs a reader thread that cuts the bytes written into a named pipe into lines and passes them to
 * a callback. Start prepares the FIFO and a wake pipe before it launches Serve, which opens the
 * FIFO, lets ReadUntilEnd feed TakeBytes until the writers have gone, and opens it again. The
 * handler runs on that thread. Stop wakes and joins the thread, so it must not be called from the
 * handler.
 */
#include "devsim/ControlFifo.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A control line is a few words; anything longer without a line end is
// thrown away.
constexpr qsizetype kMaxLine = 1024;
} // namespace

CControlFifo::CControlFifo(QString path, Handler handler) : m_strPath(std::move(path)), m_handler(std::move(handler))
{
}

CControlFifo::~CControlFifo()
{
    Stop();
}

bool CControlFifo::Start(QString* error)
{
    const QByteArray path = QFile::encodeName(m_strPath);
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(m_strPath, reason);
        Stop();
        return false;
    };
    struct stat info = {};
    // lstat does not follow a symbolic link, so a link at the path is refused even when it leads
    // to a FIFO.
    if (::lstat(path.constData(), &info) != 0) {
        if (errno != ENOENT)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        if (::mkfifo(path.constData(), 0600) != 0)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        m_bMade = true;
    } else if (!S_ISFIFO(info.st_mode)) {
        return fail(QStringLiteral("not a FIFO"));
    }
    if (::pipe2(m_anWake, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_bStop = false;
    m_thread = std::thread(&CControlFifo::Serve, this);
    return true;
}

void CControlFifo::Stop()
{
    m_bStop = true;
    // The byte is not read back, so the wake pipe stays readable and ends whichever poll the
    // thread reaches next.
    if (m_anWake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_anWake[1], &byte, 1);
    }
    // The thread polls the wake pipe, so it has to be gone before the descriptors are closed.
    if (m_thread.joinable())
        m_thread.join();
    for (int& fd : m_anWake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    if (m_bMade) {
        ::unlink(QFile::encodeName(m_strPath).constData());
        m_bMade = false;
    }
}

void CControlFifo::Serve()
{
    const QByteArray path = QFile::encodeName(m_strPath);
    while (!m_bStop) {
        // Opened without waiting for a writer, so Stop is never held up.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // The pause polls the wake pipe instead of sleeping, so Stop ends it at once.
        if (fd < 0) {
            // Gone or refused for now: look again in a while.
            pollfd wake{m_anWake[0], POLLIN, 0};
            ::poll(&wake, 1, 500);
            continue;
        }
        // Once the last writer has closed, this descriptor would keep reporting the hang-up and
        // poll would no longer wait; hence the new open for each round.
        const bool ended = ReadUntilEnd(fd);
        ::close(fd);
        // A last line without its line end still counts.
        if (ended && !m_baLine.isEmpty()) {
            const QByteArray line = m_baLine;
            m_baLine.clear();
            m_handler(line);
        }
    }
}

bool CControlFifo::ReadUntilEnd(int fd)
{
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_anWake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return true;
        }
        if (fds[1].revents != 0 || m_bStop)
            return false;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            TakeBytes(buffer, n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // End of file: every writer has closed it.
        return true;
    }
}

void CControlFifo::TakeBytes(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char ch = data[i];
        // "\r\n" ends one line, as its second byte finds the buffer empty. A line of 1030 bytes
        // reaches the handler as its first 1024.
        if (ch == '\n' || ch == '\r') {
            if (!m_baLine.isEmpty()) {
                const QByteArray line = m_baLine;
                m_baLine.clear();
                m_handler(line);
            }
        } else if (m_baLine.size() < kMaxLine) {
            m_baLine += ch;
        }
    }
}
