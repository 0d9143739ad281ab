#pragma once

#include <QByteArray>
#include <QString>

// The link's code page: ISO-8859-1 in both languages. Every device byte is
// the character of the same code and back, so bytes 0x80..0xFF (the user
// unit's special characters, the empty-unit byte 0xD0) survive every round
// trip. A character above 0xFF cannot be sent and becomes '?', the code
// page's default character.
QByteArray ToDeviceBytes(const QString& text);
QString FromDeviceBytes(const QByteArray& bytes);
QChar FromDeviceByte(unsigned char byte);
