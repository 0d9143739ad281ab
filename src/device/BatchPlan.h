#pragma once

#include "platform/MessageFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

class CPlanSettings;

// A cell of a setting column that is not empty.
struct PLANCELL
{
    int nColumn = 0; // in CBatchPlan::m_listSettingColumns
    QString strText;
};

// One device of a plan.
struct BATCHROW
{
    int nLine = 0;       // line of the plan, from 1
    QString strPort;     // as written
    QString strFile;     // as written
    QString strFilePath; // absolute: a relative name is taken from the plan's folder
    QString strTag;      // may be empty
    // The row's settings: its cells of setting columns that are not empty.
    std::vector<PLANCELL> vecSettings;
};

// A problem of the plan, in the line it was found in (0: the plan as a whole).
struct PLANPROBLEM
{
    PLANPROBLEM() = default;
    PLANPROBLEM(int line, QString text, QString column = {}, QString reason = {})
        : nLine(line), strText(std::move(text)), strColumn(std::move(column)), strReason(std::move(reason))
    {
    }

    int nLine = 0;
    QString strText;
    // A refused cell's column and the reason alone (strText names both);
    // empty for the other problems.
    QString strColumn;
    QString strReason;
};

// The plan of a batch: a CSV text (UTF-8, with or without a byte order
// mark, fields separated by commas or by semicolons, as spreadsheets
// export it, lines ended by LF, CR LF or CR) whose header row names the
// columns "port", "file" and optionally "tag", in any order and case, and
// any number of setting columns, each named by a setting of some model (its
// key, as "P51", or its section and caption, as "Input/Input scale 0%"; see
// CSettingIndex), whose cells set that setting on top of the row's file (a
// cell "'=..." is read as "=...", as the program's CSV writers protect such
// a text from spreadsheets). Blank
// lines and lines starting with "#" are skipped; fields may be quoted
// ("a ""b"""), and a quoted field may hold line ends. The plan is outside
// input: every row is checked and every problem is kept, with its line, so
// a user fixes them all at once.
class CBatchPlan
{
public:
    // The largest plan read (a plan of a few hundred devices is a few tens
    // of kilobytes); a larger file is refused before it is read (see
    // ReadPlanFile).
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    // The most rows and columns a plan may have: far more than any site's
    // list of devices, and few enough that every row's settings are checked
    // in well under a second. A larger plan is refused as a whole.
    static constexpr int kMaxRows = 5000;
    static constexpr int kMaxColumns = 300;

    // Reads the text of a plan; relative file names are taken from folder.
    // settings names the setting columns (null: made here); without
    // portRequired a plan may leave out the port (plan make).
    static CBatchPlan Parse(const QByteArray& text, const QString& folder, const CPlanSettings* settings = nullptr,
                            bool portRequired = true);

    std::vector<BATCHROW> m_vecRows;
    std::vector<PLANPROBLEM> m_vecProblems;
    // The separator found in the header row.
    QChar m_chSeparator = QLatin1Char(',');
    // Whether the header row was read with the columns a row needs; without
    // it no row is read.
    bool m_bHeaderRead = false;
    // The names of the setting columns, as the header row gives them.
    QStringList m_listSettingColumns;
};

// The name of a row's report without its extension: the tag, else the
// port's last name part, made safe as a file name in the report folder. It
// keeps letters (of any script), digits, "-", "_" and "."; every other run
// of characters (path separators, blanks, controls) becomes one "_"; dots,
// "_" and "-" at the start are dropped (no "..", no hidden file, nothing
// that reads as an option) and so are dots and "_" at the end; at most 100
// characters; "device" when nothing is left.
QString ReportFileStem(const BATCHROW& row);

// Reads one record of CSV from text at *pos, up to a line end (LF, CR LF or
// CR) outside quotes or the end of the text, and leaves *pos after it:
// quoted fields keep what is between their quotes ("" is one quote, line
// ends are kept as they stand), unquoted fields lose the blanks around them.
// *lineEnds (when given) counts the line ends inside quoted fields. False
// when a quote is still open at the end of the text.
bool ReadCsvRecord(const QString& text, qsizetype* pos, QChar separator, QStringList* fields, int* lineEnds = nullptr);

// The text of a plan message: the language's text of key with args.
QString PlanText(const char* key, std::initializer_list<CFormatArg> args = {});
