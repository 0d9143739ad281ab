#pragma once

#include <QString>
#include <QStringList>

// One field of a CSV file (RFC 4180): quoted when it holds a comma, a quote
// or a line end. Every CSV the program writes carries outside input (device
// texts and answers, tags, ports, file names), so a field that a
// spreadsheet would run as a formula gets a leading apostrophe; signed
// numbers ("-12.5", "+.5") stay numbers.
QString CsvField(const QString& text);

// The fields as one CSV line, each through CsvField, without a line end.
QString CsvRow(const QStringList& fields);
