#pragma once

#include <QString>
#include <QStringList>

// One field of a CSV file (RFC 4180): quoted when it holds a comma, a quote
// or a line end. Every CSV the program writes carries outside input (device
// texts and answers, tags, ports, file names), so a field that a
// spreadsheet would run as a formula gets a leading apostrophe. A field
// that begins with a sign stays as it is only when the whole field is a
// number as the program writes numbers: a sign, digits with at most one
// decimal point, an exponent if any ("-12.5", "+.5", "-1.5e-3"); anything
// more ("-1+1", "+1-cmd|...") is text.
QString CsvField(const QString& text);

// The fields as one CSV line, each through CsvField, without a line end.
QString CsvRow(const QStringList& fields);
