#pragma once

#include "link/ComSettings.h"
#include "platform/SerialPort.h"

#include <QString>
#include <atomic>

// The serial port of the device link: opened by name, set to the line of
// the settings, read up to the carriage return in as few reads as the line
// allows (what arrives after it waits for the next read, or is dropped with
// the received input). Not safe for concurrent use; the command protocol's
// mutex serialises its users.
class CSerialIO
{
public:
    // Longest answer accepted before the carriage return; a peer that
    // streams more is treated as not answering.
    static constexpr int kMaxLineLength = 1024;

    CSerialIO();
    CSerialIO(const CSerialIO&) = delete;
    CSerialIO& operator=(const CSerialIO&) = delete;
    virtual ~CSerialIO();

    void Open();
    void OpenPort();
    void SetupPort(int baudRate, int byteSize, int parity, int stopBits);
    void Reopen();
    void RestoreState();
    // Applies the read time-out in force (CWaitTimes), which the port keeps:
    // nothing is sent to the line while it is unchanged and the port is
    // sound. A port that is closed or failed is told so here.
    void ResetReadTimeout();

    bool ReadChar(QChar& c);
    QString ReadLine();

    // Write and drain. A port that refuses the write (gone) throws as a
    // failed line setting does; a command lost on the line is not told.
    void Write(const QByteArray& bytes);
    // Drops what was received and not read yet (a late answer).
    void DiscardInput();
    // Reads and drops bytes until none came for quietMs, or at most limitMs
    // in all, so a late answer cannot pass for the next command's.
    void WaitForQuietLine(int quietMs, int limitMs);
    void Close();
    bool IsOpen() const { return m_hComm.IsOpen(); }

    // The line state last applied, kept for Reopen.
    struct LineState
    {
        int baudRate = 0;
        int byteSize = 0;
        int parity = 0;
        int stopBits = 0;
        bool valid = false;
    };

    // While the flag given here for the calling thread is set, that thread's
    // reads end at once without a byte, so its sequence fails fast (a worker
    // being stopped, a tool being interrupted). Other threads' sequences on
    // the same link are not touched. Null removes the thread's flag.
    static void SetThreadAbortFlag(const std::atomic<bool>* flag);
    // Whether the calling thread's abort flag is set.
    static bool AbortRequested();

    // The port itself failed since it was last opened (an adapter pulled
    // out), as opposed to a device that did not answer in time.
    bool PortLost() const { return m_bPortLost; }

    CSerialPort m_hComm;
    int m_nReadTimeout; // ms without a byte that ends a read (CWaitTimes)
    QString m_strPortName;
    LineState m_dcb;
    CComSettings m_settings;

private:
    void OpenByName(const QString& displayName);
    // The line settings could not be applied: says whether the port is
    // gone or is no serial port, with the system's reason.
    [[noreturn]] void ThrowLineFailure() const;

    bool m_bPortLost = false;
    // Received and not read yet: the bytes of the last read after the
    // character handed out last.
    unsigned char m_abReceived[256];
    int m_nReceived = 0;
    int m_nReceivedPos = 0;
    // The name the messages give the port, and the reason the last open of
    // it failed (0 when it opened).
    QString m_strShownName;
    int m_nOpenError = 0;
};
