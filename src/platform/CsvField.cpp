/*
 * Builds CSV lines: CsvRow sends each field through CsvField, which adds the apostrophe before it
 * quotes, so =A1,B1 becomes "'=A1,B1" with the apostrophe inside the quotes.
 */
#include "platform/CsvField.h"

#include <QRegularExpression>

namespace
{
bool IsSignedNumber(const QString& field)
{
    // \z, unlike $, does not match before a final line feed, so "-1" followed by one is text; a
    // lone "-" has no digit and fails too.
    static const QRegularExpression number(QStringLiteral("\\A[+-]([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
    return number.match(field).hasMatch();
}
} // namespace

QString CsvField(const QString& text)
{
    QString field = text;
    if (!field.isEmpty()) {
        const QChar first = field.front();
        const bool formula = first == QLatin1Char('=') || first == QLatin1Char('@') || first == QLatin1Char('\t') ||
                             first == QLatin1Char('\r') ||
                             ((first == QLatin1Char('+') || first == QLatin1Char('-')) && !IsSignedNumber(field));
        if (formula)
            field.prepend(QLatin1Char('\''));
    }
    if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\n')) ||
        field.contains(QLatin1Char('\r'))) {
        // Doubling comes before wrapping, or the outer quotes would be doubled as well: a"b gives
        // "a""b".
        field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

QString CsvRow(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& f : fields)
        quoted << CsvField(f);
    return quoted.join(QLatin1Char(','));
}
