#pragma once

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>

// Bytes as one readable line: printable ASCII as it is, a backslash doubled,
// CR and LF as \r and \n, every other byte as \xNN (lower-case hex).
QByteArray EscapeWireBytes(const QByteArray& bytes);

// Appends one line per command and per answer to a text file:
// "<date> <time.ms> > G01\r" for a command to the device, "<" for an answer
// from it, "#" for an event of the port (hang-up, return).
class CWireTrace
{
public:
    bool Open(const QString& path, QString* error);
    bool IsOpen() const { return m_file.isOpen(); }
    void Close() { m_file.close(); }
    void Write(char chDirection, const QByteArray& bytes);
    void Note(const QByteArray& text);

private:
    void WriteLine(char chDirection, const QByteArray& text);

    QFile m_file;
    // Notes may come from another thread than the simulator's (a test
    // marking what the program did).
    QMutex m_mutex;
};
