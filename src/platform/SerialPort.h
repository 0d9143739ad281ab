#pragma once

#include <QByteArray>
#include <QString>

// A serial port on a plain POSIX file descriptor with termios. Blocking use
// only: reads that end after the read time-out without a byte (waited for
// with poll(), so a time-out may be any number of milliseconds).
class CSerialPort
{
public:
    CSerialPort() = default;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;
    ~CSerialPort();

    // Opens the port exclusively (TIOCEXCL and an advisory lock, so a second
    // program, or a second open in this one, is refused as busy). Returns
    // false with errno-style code in *error on failure; a file that is no
    // terminal line (a regular file, /dev/zero) fails with ENOTTY.
    bool Open(const QString& path, int* error);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }

    // Raw line: baud rate in bit/s, 5..8 data bits, parity 0 none, 1 odd,
    // 2 even, stop bits 0 one, otherwise two; receiver on, modem lines
    // ignored, no RTS/CTS, no XON/XOFF; DTR and RTS cleared where the device
    // supports modem lines (a pseudo-terminal does not).
    bool SetLine(int baudRate, int dataBits, int parity, int stopBits);

    // Time-out of one read in milliseconds. The line itself is set only when
    // its bound changes (not per command).
    bool SetReadTimeout(int milliseconds);

    // The errno-style code of the last SetLine or SetReadTimeout that
    // failed (EBADF while the port is closed).
    int LastError() const { return m_nLastError; }

    // 1: a byte was read; 0: none within the time-out; -1: the port failed
    // (closed, unplugged).
    int ReadByte(unsigned char* byte);
    // Whatever has arrived, up to size bytes, in one read once the first is
    // there: the count read, 0 for none within the time-out, -1 when the
    // port failed.
    int Read(unsigned char* buffer, int size);

    // Writes all bytes and waits until they are transmitted. False only when
    // the port itself failed (gone, closed; LastError tells why): a command
    // lost on the line shows as a missing answer.
    bool Write(const QByteArray& bytes);

    // Drops whatever was received and not read yet.
    void DiscardInput();

private:
    bool Failed(int error);

    int m_fd = -1;
    int m_nReadTimeoutMs = 1000;
    // The line's own bound (VTIME, tenths) as last applied; -1 unknown.
    int m_nAppliedTenths = -1;
    int m_nLastError = 0;
};

// The system path of a port name. Absolute paths are used as they stand;
// the port-number forms "COM<n>" and "\\.\COM<n>" (n from 1) name the n-th
// built-in serial port, /dev/ttyS<n-1>; any other name is looked for in /dev.
QString SerialDevicePath(const QString& name);

// Name of the group that owns the device file, or "" when unknown. Used to
// tell the user which group gives access to a port.
QString SerialDeviceGroup(const QString& path);
