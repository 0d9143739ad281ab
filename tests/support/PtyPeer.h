#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The far end of a pseudo-terminal, standing in for a device in the link
// tests. The program opens SlavePath() with the real serial code; the test
// reads the commands and writes answers on the master side, by hand or
// through a responder thread.
class CPtyPeer
{
public:
    CPtyPeer();
    ~CPtyPeer();

    QString SlavePath() const { return m_slavePath; }

    void Write(const QByteArray& bytes);
    // One command up to and including its carriage return; empty after
    // timeoutMs without one.
    QByteArray ReadCommand(int timeoutMs = 3000);

    // Answers every command on a thread of its own: the function gets the
    // command without its CR and returns the bytes to write (nothing for an
    // empty result).
    using Responder = std::function<QByteArray(const QByteArray& command)>;
    void StartResponder(Responder responder);
    void StopResponder();

    // Commands the responder has seen, without CR.
    std::vector<QByteArray> Commands() const;

private:
    int m_master = -1;
    QString m_slavePath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<QByteArray> m_commands;
    QByteArray m_pending;
};
