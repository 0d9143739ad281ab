#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// One device of a plan.
struct BATCHROW
{
    int nLine = 0;       // line of the plan, from 1
    QString strPort;     // as written
    QString strFile;     // as written
    QString strFilePath; // absolute: a relative name is taken from the plan's folder
    QString strTag;      // may be empty
};

// A problem of the plan, in the line it was found in (0: the plan as a whole).
struct PLANPROBLEM
{
    int nLine = 0;
    QString strText;
};

// The plan of a batch: a CSV text (UTF-8, with or without a byte order
// mark, fields separated by commas or by semicolons, as spreadsheets
// export it) whose header row names the columns "port", "file" and
// optionally "tag", in any order and case. Blank lines and lines starting
// with "#" are skipped; fields may be quoted ("a ""b"""). The plan is
// outside input: every row is checked and every problem is kept, with its
// line, so a user fixes them all at once.
class CBatchPlan
{
public:
    // Reads the text of a plan; relative file names are taken from folder.
    static CBatchPlan Parse(const QByteArray& text, const QString& folder);

    std::vector<BATCHROW> m_vecRows;
    std::vector<PLANPROBLEM> m_vecProblems;
    // The separator found in the header row.
    QChar m_chSeparator = QLatin1Char(',');
};

// The name of a row's report without its extension: the tag, else the
// port's last name part, made safe as a file name in the report folder. It
// keeps letters (of any script), digits, "-", "_" and "."; every other run
// of characters (path separators, blanks, controls) becomes one "_"; dots,
// "_" and "-" at the start are dropped (no "..", no hidden file, nothing
// that reads as an option) and so are dots and "_" at the end; at most 100
// characters; "device" when nothing is left.
QString ReportFileStem(const BATCHROW& row);

// Splits one line of CSV into its fields: quoted fields keep what is
// between their quotes ("" is one quote), unquoted fields lose the blanks
// around them. False when a quote is not closed.
bool SplitCsvLine(const QString& line, QChar separator, QStringList* fields);
