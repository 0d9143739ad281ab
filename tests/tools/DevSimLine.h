#pragma once

// The program's side of a simulated device, in plain POSIX: the port opened
// raw with reads that give up after one second without a byte, a command
// written with its CR and one answer read up to its CR.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <termios.h>
#include <thread>
#include <unistd.h>

class CDevSimLine
{
public:
    explicit CDevSimLine(const QString& path)
    {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        termios tio{};
        ::tcgetattr(m_fd, &tio);
        ::cfmakeraw(&tio);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 10;
        ::tcsetattr(m_fd, TCSANOW, &tio);
    }
    CDevSimLine(const CDevSimLine&) = delete;
    CDevSimLine& operator=(const CDevSimLine&) = delete;
    ~CDevSimLine()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool IsOpen() const { return m_fd >= 0; }

    bool Send(const QByteArray& command)
    {
        const QByteArray line = command + '\r';
        return ::write(m_fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
    }

    // One answer without its CR; nullopt when the line stays silent for a
    // second (or fails) before the CR.
    std::optional<QByteArray> ReadAnswer()
    {
        for (;;) {
            const qsizetype cr = m_baPending.indexOf('\r');
            if (cr >= 0) {
                QByteArray answer = m_baPending.left(cr);
                m_baPending.remove(0, cr + 1);
                return answer;
            }
            char buffer[256];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return std::nullopt;
            ++m_nReads;
            m_baPending.append(buffer, n);
        }
    }

    std::optional<QByteArray> Transact(const QByteArray& command)
    {
        if (!Send(command))
            return std::nullopt;
        return ReadAnswer();
    }

    // The answer, or "<silent>" when none came.
    QByteArray Ask(const QByteArray& command) { return Transact(command).value_or("<silent>"); }

    // Bytes read that did not yet end with a CR.
    QByteArray Pending() const { return m_baPending; }
    int Reads() const { return m_nReads; }

private:
    int m_fd = -1;
    QByteArray m_baPending;
    int m_nReads = 0;
};

// Reads one register the way the program does: group, item, read.
inline QByteArray DevSimRead(CDevSimLine& line, int nGroup, int nItem)
{
    line.Ask(QByteArray("G") + QByteArray::number(nGroup).rightJustified(2, '0'));
    line.Ask(QByteArray("I") + QByteArray::number(nItem).rightJustified(2, '0'));
    return line.Ask("D");
}

// Writes one register: group, item, value; the write's answer.
inline QByteArray DevSimWrite(CDevSimLine& line, int nGroup, int nItem, const QByteArray& value)
{
    line.Ask(QByteArray("G") + QByteArray::number(nGroup).rightJustified(2, '0'));
    line.Ask(QByteArray("I") + QByteArray::number(nItem).rightJustified(2, '0'));
    return line.Ask("D" + value);
}

// Polls a condition every 10 ms until it holds or the (generous) limit runs out.
inline bool DevSimWaitFor(const std::function<bool()>& condition, int nLimitMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nLimitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
