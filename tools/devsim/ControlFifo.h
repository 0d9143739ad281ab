#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

// A FIFO that someone else writes commands into while the simulator runs,
// one a line. A thread of its own hands each line (without its line end) to
// the handler; when the last writer closes, the FIFO is opened again for the
// next one, so `echo ... > FIFO` works as often as it is used.
class CControlFifo
{
public:
    using Handler = std::function<void(const QByteArray& line)>;

    CControlFifo(QString path, Handler handler);
    CControlFifo(const CControlFifo&) = delete;
    CControlFifo& operator=(const CControlFifo&) = delete;
    ~CControlFifo();

    // Makes the FIFO when nothing is at the path (removed again by Stop),
    // refuses anything there that is no FIFO, and starts reading. False with
    // a reason in *error.
    bool Start(QString* error);
    void Stop();

private:
    void Serve();
    // Reads from fd until the writers are gone (true) or Stop (false).
    bool ReadUntilEnd(int fd);
    void TakeBytes(const char* data, qsizetype size);

    const QString m_strPath;
    const Handler m_handler;
    bool m_bMade = false;
    int m_anWake[2] = {-1, -1};
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
    QByteArray m_baLine;
};
