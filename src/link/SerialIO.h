#pragma once

#include "link/ComSettings.h"
#include "platform/SerialPort.h"

#include <QString>
#include <atomic>

// The serial port of the device link: opened by name, set to the line of
// the settings, read one byte at a time up to the carriage return. Not safe
// for concurrent use; the command protocol's mutex serialises its users.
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
    void ResetReadTimeout();

    bool ReadChar(QChar& c);
    QString ReadLine();

    // Write and drain; the result is not examined.
    void Write(const QByteArray& bytes);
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

    // While set, every read ends at once without a byte, so a sequence that
    // holds the link fails fast (used when a worker must be stopped).
    std::atomic<bool> m_bAbortReads{false};

    CSerialPort m_hComm;
    int m_nReadTimeout = 1000; // ms without a byte that ends a read
    QString m_strPortName;
    LineState m_dcb;
    CComSettings m_settings;

private:
    void OpenByName(const QString& displayName);
};
