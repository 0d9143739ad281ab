#pragma once

#include "platform/PrintableText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// What became of one device of a batch.
enum class EBatchResult {
    NotStarted,  // its turn never came (the run was stopped first)
    Done,        // written (and verified without a difference, when asked)
    Unchanged,   // it already held its file: nothing written, its operating mode left alone
    Differences, // written, but the read-back differs from the file
    Failed,      // a step failed; its message says which
    Interrupted, // stopped by a signal (Ctrl+C, a kill, a closed terminal) while its steps ran
};

struct BATCHRESULT
{
    QString strTag;
    QString strPort;
    QString strModel; // the model code the device answered; empty when unknown
    QString strFile;  // the parameter file (absolute)
    EBatchResult eResult = EBatchResult::NotStarted;
    int nDiffering = -1; // -1: nothing was read back
    double dSeconds = 0; // time spent on the device
    QString strBackup;   // the backup file written, if any
    QString strReport;   // the report written, if any
    QString strMessage;  // why it failed or stopped, and what the device holds then
    // Its writing began and did not end: it may hold part of its file.
    bool bPartlyWritten = false;
    // The settings its plan row set on top of its file.
    int nPlanSettings = 0;
};

// The result as the summary table shows it (the language of the run).
QString BatchResultText(EBatchResult result);
// The result as summary.csv holds it, the same in every language.
QString BatchResultToken(EBatchResult result);

// The summary table for standard output: a header row and one row per
// device (tag, port, model, result, differences, time), columns aligned.
QString BatchSummaryTable(const std::vector<BATCHRESULT>& results);
// summary.csv: UTF-8 with a byte order mark, CR LF, a header row of fixed
// column names, then one row per device in plan order.
QByteArray BatchSummaryCsv(const std::vector<BATCHRESULT>& results);
// 3 when some device failed, was stopped or never started; else 1 when some
// read-back differs; else 0.
int BatchExitCode(const std::vector<BATCHRESULT>& results);

// Columns a text takes in a terminal: East Asian wide and full-width
// characters take two, combining marks and controls none.
int DisplayWidth(const QString& text);
// text filled with blanks to width columns.
QString PadToWidth(const QString& text, int width);
// The rows as lines of columns, each column as wide as its widest text and
// two blanks after it, the last one as it stands; no blanks end a line.
QString AlignedColumns(const std::vector<QStringList>& rows);
// text cut to at most width columns (ending in "..." when cut).
QString ElideToWidth(const QString& text, int width);
