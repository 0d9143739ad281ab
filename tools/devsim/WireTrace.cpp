/*
 * Turns raw wire bytes into escaped one-line text and appends it, time-stamped, to a file. Write
 * escapes its bytes while Note passes its text through as given. Both end in WriteLine, which
 * holds the mutex for the whole line and drops it silently if no file is open.
 */
#include "devsim/WireTrace.h"

#include <QDateTime>

QByteArray EscapeWireBytes(const QByteArray& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    QByteArray text;
    text.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        // Where char is signed, 0xFF would be -1 and the shift below would index before kHex; as
        // unsigned it gives \xff.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == '\\') {
            text += "\\\\";
        } else if (byte == '\r') {
            text += "\\r";
        } else if (byte == '\n') {
            text += "\\n";
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += ch;
        } else {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0F];
        }
    }
    return text;
}

bool CWireTrace::Open(const QString& path, QString* error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = QStringLiteral("cannot open the trace file %1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

void CWireTrace::Write(char chDirection, const QByteArray& bytes)
{
    WriteLine(chDirection, EscapeWireBytes(bytes));
}

void CWireTrace::Note(const QByteArray& text)
{
    WriteLine('#', text);
}

void CWireTrace::WriteLine(char chDirection, const QByteArray& text)
{
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return;
    QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1();
    line += ' ';
    line += chDirection;
    line += ' ';
    line += text;
    line += '\n';
    m_file.write(line);
    // Flushed per line so that the trace can be followed live.
    m_file.flush();
}
