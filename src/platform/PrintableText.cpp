/*
 * Replaces characters one for one in a copy, so the length stays the same.
 */
#include "platform/PrintableText.h"

QString PrintableText(const QString& text)
{
    QString printable = text;
    for (QChar& c : printable) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            c = QLatin1Char('?');
    }
    return printable;
}
