/*
 * Turns the per-device results of a batch into a table for people, a CSV file for programs and one
 * exit code, and supplies the terminal-width arithmetic behind the table. Widths are counted in
 * screen columns rather than QChars: CharWidth rates one code point, DisplayWidth sums a text, and
 * padding, alignment and eliding build on that sum. Both outputs walk the results in the order
 * given, but they word a result differently, through BatchResultText for the table and
 * BatchResultToken for the CSV. The functions share no state, so they can be called in any order.
 */
#include "BatchSummary.h"

#include "CliOptions.h"
#include "platform/CsvField.h"

#include <QStringList>
#include <algorithm>

namespace
{
int CharWidth(char32_t u)
{
    if (u < 0x20 || (u >= 0x7F && u < 0xA0))
        return 0;
    // Tested before the wide ranges because some marks lie inside them: U+3099, the combining kana
    // voiced mark, falls in 0x3041 to 0x33FF but must count 0, not 2.
    const QChar::Category category = QChar::category(u);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || category == QChar::Other_Format)
        return 0;
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0x303E) || (u >= 0x3041 && u <= 0x33FF) ||
                      (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xA000 && u <= 0xA4CF) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
                      (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6) || (u >= 0x1F300 && u <= 0x1F64F) ||
                      (u >= 0x20000 && u <= 0x3FFFD);
    return wide ? 2 : 1;
}

QString Seconds(double seconds)
{
    return CliText("IDS_CLI_BATCH_SECONDS", {QString::number(seconds, 'f', 1)});
}
} // namespace

int DisplayWidth(const QString& text)
{
    int width = 0;
    // UCS-4 joins surrogate pairs, so a character such as U+1F600 is rated once, as 2 columns,
    // instead of as two separate halves.
    for (const char32_t u : text.toUcs4())
        width += CharWidth(u);
    return width;
}

QString PadToWidth(const QString& text, int width)
{
    const int missing = width - DisplayWidth(text);
    // A text already at or over the width comes back whole; nothing is cut here.
    return missing > 0 ? text + QString(missing, QLatin1Char(' ')) : text;
}

QString AlignedColumns(const std::vector<QStringList>& rows)
{
    std::vector<int> widths;
    for (const QStringList& row : rows) {
        // Rows may differ in length; the list of widths only grows, and new columns start at 0.
        widths.resize(std::max(widths.size(), static_cast<size_t>(row.size())), 0);
        // The last cell of a row is left out of the measuring since nothing is aligned after it.
        // With rows (a, x) and (abc, y) the first column is 3 wide, so x follows "a" after two
        // blanks of padding and two of gap.
        for (qsizetype c = 0; c + 1 < row.size(); ++c)
            widths[c] = std::max(widths[c], DisplayWidth(row.at(c)));
    }
    QString table;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c)
            line += c + 1 < row.size() ? PadToWidth(row.at(c), widths[c]) + QStringLiteral("  ") : row.at(c);
        // No blanks at the end of a line whose last columns are empty.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        table += line + QLatin1Char('\n');
    }
    return table;
}

QString ElideToWidth(const QString& text, int width)
{
    if (DisplayWidth(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    // The dots count towards the width: ten Latin letters cut to 8 columns leave room for 5,
    // giving "abcde...".
    const int room = width - static_cast<int>(dots.size());
    // Too narrow for any text, so only dots remain: width 2 gives "..". The max matters because
    // QString::left returns the whole string for a negative count.
    if (room <= 0)
        return dots.left(std::max(width, 0));
    QString cut;
    int used = 0;
    for (const char32_t u : text.toUcs4()) {
        const int w = CharWidth(u);
        // A wide character that would straddle the limit is dropped whole, so the result can be
        // one column short. Combining marks add 0 and stay with the last character kept.
        if (used + w > room)
            break;
        used += w;
        cut += QString::fromUcs4(&u, 1);
    }
    return cut + dots;
}

QString BatchResultText(EBatchResult result)
{
    switch (result) {
    case EBatchResult::NotStarted:
        return CliText("IDS_CLI_BATCH_RESULT_NOT_STARTED");
    case EBatchResult::Done:
        return CliText("IDS_CLI_BATCH_RESULT_DONE");
    case EBatchResult::Unchanged:
        return CliText("IDS_CLI_BATCH_RESULT_UNCHANGED");
    case EBatchResult::Differences:
        return CliText("IDS_CLI_BATCH_RESULT_DIFFERENCES");
    case EBatchResult::Failed:
        return CliText("IDS_CLI_BATCH_RESULT_FAILED");
    case EBatchResult::Interrupted:
        return CliText("IDS_CLI_BATCH_RESULT_INTERRUPTED");
    }
    // Reached only by a value outside the enumeration; a new result needs a case here and in
    // BatchResultToken.
    return {};
}

QString BatchResultToken(EBatchResult result)
{
    switch (result) {
    case EBatchResult::NotStarted:
        return QStringLiteral("not-started");
    case EBatchResult::Done:
        return QStringLiteral("ok");
    case EBatchResult::Unchanged:
        return QStringLiteral("unchanged");
    case EBatchResult::Differences:
        return QStringLiteral("differences");
    case EBatchResult::Failed:
        return QStringLiteral("failed");
    case EBatchResult::Interrupted:
        return QStringLiteral("interrupted");
    }
    return {};
}

QString BatchSummaryTable(const std::vector<BATCHRESULT>& results)
{
    std::vector<QStringList> rows;
    rows.push_back({CliText("IDS_CLI_BATCH_COLUMN_TAG"), CliText("IDS_CLI_BATCH_COLUMN_PORT"),
                    CliText("IDS_CLI_BATCH_COLUMN_MODEL"), CliText("IDS_CLI_BATCH_COLUMN_RESULT"),
                    CliText("IDS_CLI_BATCH_COLUMN_DIFFERENCES"), CliText("IDS_CLI_BATCH_COLUMN_TIME")});
    // A count of -1 leaves the cell blank, which keeps "nothing read back" apart from a real 0.
    for (const BATCHRESULT& r : results)
        rows.push_back({PrintableText(r.strTag), PrintableText(r.strPort), PrintableText(r.strModel),
                        BatchResultText(r.eResult), r.nDiffering >= 0 ? QString::number(r.nDiffering) : QString(),
                        r.eResult == EBatchResult::NotStarted ? QString() : Seconds(r.dSeconds)});
    return AlignedColumns(rows);
}

QByteArray BatchSummaryCsv(const std::vector<BATCHRESULT>& results)
{
    // Tags, ports and file names are outside input.
    auto line = [](const QStringList& fields) { return CsvRow(fields) + QStringLiteral("\r\n"); };
    QString text = line({QStringLiteral("tag"), QStringLiteral("port"), QStringLiteral("model"),
                         QStringLiteral("result"), QStringLiteral("differences"), QStringLiteral("seconds"),
                         QStringLiteral("file"), QStringLiteral("backup"), QStringLiteral("report"),
                         QStringLiteral("message"), QStringLiteral("plan_settings")});
    // The fields must stay in the order of the header above. QString::number writes a decimal
    // point whatever the locale, so 12.34 seconds becomes 12.3 everywhere.
    for (const BATCHRESULT& r : results)
        text += line({r.strTag, r.strPort, r.strModel, BatchResultToken(r.eResult),
                      r.nDiffering >= 0 ? QString::number(r.nDiffering) : QString(),
                      r.eResult == EBatchResult::NotStarted ? QString() : QString::number(r.dSeconds, 'f', 1),
                      r.strFile, r.strBackup, r.strReport, r.strMessage, QString::number(r.nPlanSettings)});
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

int BatchExitCode(const std::vector<BATCHRESULT>& results)
{
    bool differences = false;
    for (const BATCHRESULT& r : results) {
        // Any of these outranks a difference, so the loop can end here; a difference is only
        // remembered, as a later device may still have failed. An empty list yields kCliExitOk.
        if (r.eResult == EBatchResult::Failed || r.eResult == EBatchResult::Interrupted ||
            r.eResult == EBatchResult::NotStarted)
            return kCliExitDevice;
        differences = differences || r.eResult == EBatchResult::Differences;
    }
    return differences ? kCliExitDifferences : kCliExitOk;
}
