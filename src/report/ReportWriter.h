#pragma once

#include "parameters/SetComparison.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

class CParBase;
struct DOCUMENTFORMS;

// The formats of a commissioning report.
enum class EReportFormat { Unknown, Pdf, Html, Csv };

// What a report says about where its settings came from. Empty fields are
// left out of the report.
struct REPORTHEAD
{
    QString strIdentity;    // the identity text the device answered; empty for a file
    QString strPort;        // the port the device was read on
    QString strFile;        // the parameter file reported (instead of a device)
    QString strCompareFile; // the parameter file compared with
    QString strAsFoundFile; // the as-found backup the "as found" column comes from
    QDateTime dtTime;       // local date and time the settings were taken
    // The plan row whose settings were set on top of the compared file
    // ("plan.csv, line 7"), and the items it set: their rows are marked.
    QString strPlan;
    std::vector<int> vecPlanItems;
};

// A commissioning report of one parameter set: model, identity, date and
// time, port or file, then every section of the set's walk with the caption
// and the value of each row as the parameter lists show them. With a second
// set the rows whose settings differ are marked and counted, exactly the
// rows the comparison walk (CompareParameterSets, all four channels)
// reports, the report's set taking the device's place. A row that no
// reading of a device gives (a setting its type never transfers) is empty in
// a report of a device and in the "as found" column. A linearization table
// lists only the points in use (its number of points, the most of the sets
// shown); a table that is off in every set shown, and where nothing differs,
// is one line ("Output 1 Table: off"; in CSV its row that says so). The
// identity the device answered is shown with its control characters made
// "?".
//
// Texts come from the loaded language file. The PDF needs a
// QGuiApplication (the command-line tool makes one with the offscreen
// platform); CSV and HTML need only QtCore.
//
// Use from the window's Save dialog: offer LangMessage("IDS_FILTER_SAVE")
// (the parameter-file filter first, then the three report filters); when
// FormatOfPath(path) is not Unknown, write the file pane's set with
//   CReportWriter(set, head).Save(path, CReportWriter::FormatOfPath(path));
// and show the CPrivateException text of a failure.
class CReportWriter
{
public:
    // The sets are read during construction only. With asFound (the
    // settings the device held before this session's download, of the same
    // type) each row also shows its value as found.
    CReportWriter(const CParBase& set, REPORTHEAD head, const CParBase* compared = nullptr,
                  const CParBase* asFound = nullptr);

    // By the extension of path, ignoring case: .pdf, .html, .csv.
    static EReportFormat FormatOfPath(const QString& path);

    // Writes the report whole and atomically: a failure leaves no partial
    // file and any earlier file at path as it was. Throws CPrivateException
    // ("IDS_MSG_REPORT_SAVE_FAILED" with path and the system's reason).
    void Save(const QString& path, EReportFormat format) const;

    // The bytes of the report in each format.
    QByteArray Csv() const; // UTF-8 with BOM, CR LF, a header row and one row per setting
    QString Html() const;   // one self-contained page
    QByteArray Pdf() const; // A4 pages, a header on each, page numbers
    QByteArray Render(EReportFormat format) const;

    // Number of pages of the last Pdf() (0 before the first).
    int PageCount() const { return m_nPages; }
    // The compared rows (every row that is not a heading) and the count of
    // differing ones.
    const COMPARERESULT& Result() const { return m_result; }
    bool IsComparison() const { return m_bCompared; }
    bool HasAsFound() const { return m_bAsFound; }
    // Whether the report marks the settings of a plan's row.
    bool HasPlan() const { return !m_head.strPlan.isEmpty(); }

private:
    DOCUMENTFORMS Forms() const;
    struct ROW
    {
        bool bHeading = false;
        int nItem = 0;
        QString strCaption;
        QString strValue;
        QString strCompared;
        QString strAsFound;
        bool bDiffers = false;
        bool bPlanned = false; // set by the plan's row
    };
    struct SECTION
    {
        int nSection = 0;
        QString strName;
        std::vector<ROW> vecRows;
        // A linearization table that is off: one line, no table.
        bool bTableOff = false;
    };

    // Leaves out the points of a table section that no set shown uses, or
    // all but the row that says the table is off.
    static void TrimTable(SECTION& section, const CParBase& set, const CParBase* compared, const CParBase* asFound);
    QString HtmlBody() const;
    QString HeadLine() const;

    REPORTHEAD m_head;
    QString m_strModel;
    bool m_bCompared = false;
    bool m_bAsFound = false;
    COMPARERESULT m_result;
    std::vector<SECTION> m_vecSections;
    mutable int m_nPages = 0;
};
