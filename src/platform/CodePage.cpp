/*
 * Converts one UTF-16 unit to one byte and back, so text and bytes have equal lengths.
 */
#include "platform/CodePage.h"

QByteArray ToDeviceBytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : '?');
    return out;
}

QString FromDeviceBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QChar FromDeviceByte(unsigned char byte)
{
    return QChar(static_cast<char16_t>(byte));
}
