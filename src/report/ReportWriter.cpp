/*
 * Builds a report of a device's settings and gives it as HTML, PDF or CSV. The constructor does
 * the work on the parameter sets: it takes values and difference marks from one comparison, adds
 * the values as found and the marks of a plan, and has TrimTable cut unused table points. What
 * stays is sections of rows with finished texts, and the output methods work from these, the head
 * and the comparison result, not from the sets. HtmlBody feeds both Html and Pdf, Csv walks the
 * same rows, and Render and Save choose a form through Forms.
 */
#include "report/ReportWriter.h"

#include "language/ResourceDatabase.h"
#include "parameters/Catalogue.h"
#include "parameters/ParBase.h"
#include "parameters/ParTypeV.h"
#include "platform/CsvField.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"
#include "platform/PrintableText.h"
#include "report/DocumentFile.h"
#include "report/PdfPages.h"

#include <QFileInfo>
#include <algorithm>

namespace
{
// Every setting the program transfers: the channel bits of all four channels.
// Light red of a differing value, as the compare results show it.
const char* const kDifferingColour = "#ff9696";
const char* const kHeadingColour = "#e8e8e8";

QString Text(const char* key)
{
    return LangText(QString::fromLatin1(key));
}

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString TimeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString CsvLine(const QStringList& fields)
{
    return CsvRow(fields) + QStringLiteral("\r\n");
}

// The points in use of table t in set: none when the table is off, its
// number of points when it is on; -1 when the set holds no value for it (a
// reading of a type that never transfers its tables).
int PointsInUse(const CParBase& set, int t)
{
    const int enable = CParTypeV::TableEnableItem(t);
    if (!set.HoldsValue(enable))
        return -1;
    // A table that is switched off counts as having no points, whatever size is stored beside it.
    if (set.GetItemValue(enable) == 0)
        return 0;
    // Keeps a stored size outside 0 to kPoints from reaching the row filter in TrimTable.
    return std::clamp(set.GetItemValue(CParTypeV::TableSizeItem(t)), 0, CParTypeV::kPoints);
}

// The point an item of table t stands for, or -1 for its other rows.
int PointOf(int item, int t)
{
    // Relies on the point items of a table lying in one run, two for each point: if the first is
    // 100, then 104 and 105 both belong to point 2. The place after the last point serves as the
    // exclusive end.
    const int first = CParTypeV::TablePointItem(t, 0, false);
    const int end = CParTypeV::TablePointItem(t, CParTypeV::kPoints, false);
    return item >= first && item < end ? (item - first) / 2 : -1;
}
} // namespace

// Both compared and asFound may be nullptr. An as-found set counts only when its type equals that
// of set, since its values are looked up by the item numbers of set.
CReportWriter::CReportWriter(const CParBase& set, REPORTHEAD head, const CParBase* compared, const CParBase* asFound)
    : m_head(std::move(head)), m_strModel(set.m_strModel), m_bCompared(compared != nullptr),
      m_bAsFound(asFound != nullptr && asFound->m_nType == set.m_nType)
{
    // From here on a null pointer means both "none given" and "of another type", so the loop and
    // TrimTable need to test nothing else.
    if (!m_bAsFound)
        asFound = nullptr;
    // The device's own text: it reaches terminals and viewers as it is.
    m_head.strIdentity = PrintableText(m_head.strIdentity);
    // The one comparison walk decides the rows and their marks; without a
    // second set the set is compared with itself, so nothing differs.
    m_result = CompareParameterSets(set, compared ? *compared : set, CParBase::kAllChannels);
    // Runs through the comparison rows in step with the items below and moves on only when item
    // and section both match. The two walks must therefore keep the same order: a row out of step
    // would hold next in place, and the settings after it would go missing from the report.
    size_t next = 0;
    // Sections are numbered without gaps, so the first one that has no items ends the walk.
    for (int section = 0; set.GetItemCount(section) > 0; ++section) {
        // Has to use the same channel bits as the comparison above, or its rows and this walk
        // would cover different sections.
        if (!IsSectionCompared(section, CParBase::kAllChannels))
            continue;
        SECTION s;
        s.nSection = section;
        s.strName = set.GetSectionTitle(section);
        for (int i = 0; i < set.GetItemCount(section); ++i) {
            const int item = set.GetItemId(section, i);
            ROW row;
            row.nItem = item;
            // A heading has a caption only and uses up no comparison row.
            if (set.GetEditKind(item) == PARKIND_HEADING) {
                row.bHeading = true;
                row.strCaption = set.GetItemCaption(item);
            } else if (next < m_result.vecRows.size() && m_result.vecRows[next].nItem == item &&
                       m_result.vecRows[next].nSection == section) {
                // Without a second set the second text is filled as well, from set itself, but no
                // output shows it because m_bCompared is false.
                const COMPAREROW& c = m_result.vecRows[next++];
                row.strCaption = c.strCaption;
                row.strValue = c.strFirstText;
                row.strCompared = c.strSecondText;
                row.bDiffers = c.bDiffers;
            } else if (!set.HoldsValue(item) || (compared && !compared->HoldsValue(item))) {
                // Listed like every setting, but what no reading of the
                // device gave stays empty and is never counted as differing.
                row.strCaption = set.GetItemCaption(item);
                row.strValue = set.ShownValue(item);
                if (compared)
                    row.strCompared = compared->ShownValue(item);
            } else {
                // What is left here is held by the sets and yet has no comparison row; such an
                // item is no part of the report.
                continue;
            }
            // The values as found are a reading of the device, even when
            // they come back from its backup file.
            row.bPlanned = !row.bHeading && std::find(m_head.vecPlanItems.begin(), m_head.vecPlanItems.end(), item) !=
                                                m_head.vecPlanItems.end();
            // The text stays empty for a heading and for an item that the as-found set does not
            // transfer, so the column shows a gap and not a made-up value.
            if (asFound && !row.bHeading && asFound->IsTransferred(item))
                row.strAsFound = asFound->FormatItemValue(item, asFound->GetItemValue(item), true);
            s.vecRows.push_back(std::move(row));
        }
        // Comes after the section is full, because the trimming looks at the marks of all its
        // rows, and before the section is moved away.
        TrimTable(s, set, compared, asFound);
        m_vecSections.push_back(std::move(s));
    }
}

// Cuts the section of a table down to the points in use in one of the sets shown, plus each row
// that differs or is planned. With 5 points in use in set and 8 in compared, points 0 to 7 stay,
// and a later one stays if it carries a mark. A section without the enable item of a table is left
// as it is.
void CReportWriter::TrimTable(SECTION& section, const CParBase& set, const CParBase* compared, const CParBase* asFound)
{
    int table = -1;
    for (const ROW& row : section.vecRows)
        for (int t = 0; t < CParTypeV::kTables; ++t)
            if (!row.bHeading && row.nItem == CParTypeV::TableEnableItem(t))
                table = t;
    if (table < 0)
        return;
    // What no set holds is not known to be unused.
    int inUse = 0;
    // The largest number among the sets counts, so a point that only one of them uses still has
    // its row.
    for (const CParBase* shown : {&set, compared, asFound}) {
        if (!shown)
            continue;
        const int points = PointsInUse(*shown, table);
        // One set without a value for the enable item is enough to leave the whole section uncut,
        // even when the table is off in the others.
        if (points < 0)
            return;
        inUse = std::max(inUse, points);
    }
    // A difference must keep its row even in a table that is off, or the summary would count one
    // that the report does not show.
    const bool differs =
        std::any_of(section.vecRows.begin(), section.vecRows.end(), [](const ROW& row) { return row.bDiffers; });
    // A point a plan's row set is shown, so its mark is.
    const bool planned =
        std::any_of(section.vecRows.begin(), section.vecRows.end(), [](const ROW& row) { return row.bPlanned; });
    // Off means that no set shown uses a point and that no row carries a mark. HtmlBody then
    // writes a single line for the section, and Csv the row of the enable item.
    section.bTableOff = inUse == 0 && !differs && !planned;
    std::vector<ROW> kept;
    for (ROW& row : section.vecRows) {
        // Gives -1 for rows that are no point, such as the enable item. That is below inUse even
        // when inUse is 0, so the test below keeps these rows.
        const int point = PointOf(row.nItem, table);
        const bool keep = section.bTableOff ? row.nItem == CParTypeV::TableEnableItem(table)
                                            : row.bHeading || point < inUse || row.bDiffers || row.bPlanned;
        if (keep)
            kept.push_back(std::move(row));
    }
    // Kept rows were moved out one by one, so the old vector holds emptied rows until it is
    // replaced here.
    section.vecRows = std::move(kept);
}

// Looks at the last suffix only and ignores case: "a.PDF" is Pdf, while "a.csv.txt", "a.htm" and a
// name without a suffix are Unknown, which Save refuses.
EReportFormat CReportWriter::FormatOfPath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return EReportFormat::Pdf;
    if (suffix == QLatin1String("html"))
        return EReportFormat::Html;
    if (suffix == QLatin1String("csv"))
        return EReportFormat::Csv;
    return EReportFormat::Unknown;
}

// The callbacks capture this and must not outlive the writer; Render and Save use them up within
// one statement.
DOCUMENTFORMS CReportWriter::Forms() const
{
    return {[this] { return Pdf(); }, [this] { return Html(); }, [this] { return Csv(); }};
}

QByteArray CReportWriter::Render(EReportFormat format) const
{
    return Forms().Render(format);
}

void CReportWriter::Save(const QString& path, EReportFormat format) const
{
    Forms().Save(path, format, "IDS_MSG_REPORT_SAVE_FAILED");
}

// Header and rows add their optional columns under the same conditions and in the same order. A
// change to one side needs the same change on the other, or the values shift under the wrong
// titles.
QByteArray CReportWriter::Csv() const
{
    QStringList header{LangText(QStringLiteral("IDS_LIST_COL5")), Text("IDS_REPORT_COL_ITEM"),
                       LangText(QStringLiteral("IDS_LIST_COL6")), Text("IDS_REPORT_COL_VALUE")};
    if (m_bAsFound)
        header << Text("IDS_REPORT_COL_AS_FOUND");
    if (m_bCompared)
        header << Text("IDS_REPORT_COL_COMPARED") << Text("IDS_REPORT_COL_DIFFERS");
    if (HasPlan())
        header << Text("IDS_REPORT_COL_PLAN");
    // Each row carries where it came from, so rows of several reports can
    // be put together in one sheet.
    header << Text("IDS_REPORT_MODEL") << Text("IDS_REPORT_IDENTITY") << Text("IDS_REPORT_DATE")
           << (m_head.strFile.isEmpty() ? Text("IDS_REPORT_PORT") : Text("IDS_REPORT_FILE"));
    if (m_bCompared)
        header << Text("IDS_REPORT_COMPARED_WITH");
    // One column serves both sources; its title in the header is chosen by the same test, so
    // "file" or "port" fits the value.
    const QString source = m_head.strFile.isEmpty() ? m_head.strPort : m_head.strFile;
    const QString time = TimeText(m_head.dtTime);
    const QString mark = Text("IDS_REPORT_DIFFERS_MARK");

    QString text = CsvLine(header);
    for (const SECTION& section : m_vecSections) {
        for (const ROW& row : section.vecRows) {
            // Left out because a heading has no value; each line of the sheet is to be one
            // setting.
            if (row.bHeading)
                continue;
            QStringList fields{section.strName, QString::number(row.nItem), row.strCaption, row.strValue};
            if (m_bAsFound)
                fields << row.strAsFound;
            if (m_bCompared)
                fields << row.strCompared << (row.bDiffers ? mark : QString());
            // The plan column is there for all rows or for none; a row without a mark gets an
            // empty field to hold the place.
            if (HasPlan())
                fields << (row.bPlanned ? Text("IDS_REPORT_PLAN_MARK") : QString());
            fields << m_strModel << m_head.strIdentity << time << source;
            if (m_bCompared)
                fields << m_head.strCompareFile;
            text += CsvLine(fields);
        }
    }
    // The byte order mark tells spreadsheets the file is UTF-8, so the
    // Japanese texts read right.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Used as the title of the HTML page and as the head line of each PDF page. The identity is
// skipped when it is empty, so no bare separator is left.
QString CReportWriter::HeadLine() const
{
    QStringList parts{Text("IDS_REPORT_TITLE"), m_strModel};
    if (!m_head.strIdentity.isEmpty())
        parts << m_head.strIdentity;
    parts << TimeText(m_head.dtTime);
    return parts.join(QStringLiteral("  |  "));
}

// The body both the HTML file and the PDF show. Plain tables with inline
// attributes, which browsers and the PDF's text layout read alike.
QString CReportWriter::HtmlBody() const
{
    QString html;
    html += QStringLiteral("<h1>%1</h1>\n").arg(Escaped(Text("IDS_REPORT_TITLE")));
    html += QStringLiteral("<table class=\"head\" cellspacing=\"0\" cellpadding=\"2\">\n");
    // Skips an empty value, so the rows for port, file and compared file appear just when the head
    // names them.
    auto field = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            html += QStringLiteral("<tr><th align=\"left\">%1</th><td>%2</td></tr>\n")
                        .arg(Escaped(Text(key)), Escaped(value));
    };
    field("IDS_REPORT_MODEL", m_strModel);
    field("IDS_REPORT_IDENTITY", m_head.strIdentity);
    field("IDS_REPORT_DATE", TimeText(m_head.dtTime));
    field("IDS_REPORT_PORT", m_head.strPort);
    field("IDS_REPORT_FILE", m_head.strFile);
    field("IDS_REPORT_COMPARED_WITH", m_head.strCompareFile);
    if (HasPlan())
        field("IDS_REPORT_PLAN", FormatMessageText(Text("IDS_REPORT_PLAN_ROW"),
                                                   {m_head.strPlan, static_cast<int>(m_head.vecPlanItems.size())}));
    if (m_bAsFound)
        field("IDS_REPORT_AS_FOUND_FILE", m_head.strAsFoundFile);
    html += QStringLiteral("</table>\n");
    if (m_bCompared) {
        // The number comes from the comparison, not from the rows after trimming. Both agree
        // because TrimTable keeps each row that differs.
        const QString summary =
            m_result.nDiffering > 0
                ? FormatMessageText(LangMessage(QStringLiteral("IDS_CMP_MSG02")), {m_result.nDiffering})
                : LangMessage(QStringLiteral("IDS_CMP_MSG01"));
        html += QStringLiteral("<p class=\"summary\"><b>%1</b></p>\n").arg(Escaped(summary));
    }

    // Item, caption and value are fixed; the rest depends on what was given. With values as found,
    // a second set and a plan it is 3 + 1 + 2 + 1 = 7. Section and heading rows span this many
    // cells, so it must follow any change to the columns below.
    const int columns = 3 + (m_bAsFound ? 1 : 0) + (m_bCompared ? 2 : 0) + (HasPlan() ? 1 : 0);
    for (const SECTION& section : m_vecSections) {
        // TrimTable left only the enable row here, and one line with the table's name takes the
        // place of a whole table.
        if (section.bTableOff) {
            html += QStringLiteral("<p id=\"section-%1\" class=\"table-off\"><b>%2</b></p>\n")
                        .arg(section.nSection)
                        .arg(Escaped(FormatMessageText(Text("IDS_REPORT_TABLE_OFF"), {section.strName})));
            continue;
        }
        // The section's name heads its table, so a table that goes on over
        // a page break is named again on the next page.
        html += QStringLiteral("<p></p>\n<table id=\"section-%1\" class=\"settings\" border=\"1\" cellspacing=\"0\" "
                               "cellpadding=\"2\" width=\"100%\">\n<thead>\n")
                    .arg(section.nSection);
        // The number goes in first and the name last, so a "%2" inside the name would stay as it
        // is.
        html += QStringLiteral("<tr><th class=\"section\" align=\"left\" colspan=\"%1\"><big>%2</big></th></tr>\n<tr>")
                    .arg(columns)
                    .arg(Escaped(section.strName));
        html += QStringLiteral("<th align=\"left\">%1</th>").arg(Escaped(Text("IDS_REPORT_COL_ITEM")));
        html += QStringLiteral("<th align=\"left\">%1</th>").arg(Escaped(LangText(QStringLiteral("IDS_LIST_COL6"))));
        html += QStringLiteral("<th align=\"left\">%1</th>").arg(Escaped(Text("IDS_REPORT_COL_VALUE")));
        if (m_bAsFound)
            html += QStringLiteral("<th align=\"left\">%1</th>").arg(Escaped(Text("IDS_REPORT_COL_AS_FOUND")));
        if (m_bCompared)
            html += QStringLiteral("<th align=\"left\">%1</th><th align=\"left\">%2</th>")
                        .arg(Escaped(Text("IDS_REPORT_COL_COMPARED")), Escaped(Text("IDS_REPORT_COL_DIFFERS")));
        if (HasPlan())
            html += QStringLiteral("<th align=\"left\">%1</th>").arg(Escaped(Text("IDS_REPORT_COL_PLAN")));
        html += QStringLiteral("</tr></thead>\n<tbody>\n");
        for (const ROW& row : section.vecRows) {
            if (row.bHeading) {
                html += QStringLiteral("<tr class=\"heading\"><th align=\"left\" colspan=\"%1\" bgcolor=\"%2\">%3</th>"
                                       "</tr>\n")
                            .arg(columns)
                            .arg(QLatin1String(kHeadingColour), Escaped(row.strCaption));
                continue;
            }
            // Shades both the value and the compared value; the text mark in the column after them
            // says the same without colour.
            const QString shade =
                row.bDiffers ? QStringLiteral(" bgcolor=\"%1\"").arg(QLatin1String(kDifferingColour)) : QString();
            html += row.bDiffers ? QStringLiteral("<tr class=\"differs\">") : QStringLiteral("<tr>");
            html += QStringLiteral("<td>%1</td><td>%2</td><td%3>%4</td>")
                        .arg(QString::number(row.nItem), Escaped(row.strCaption), shade, Escaped(row.strValue));
            // From here on the cells follow the conditions and the order of the column titles
            // above.
            if (m_bAsFound)
                html += QStringLiteral("<td>%1</td>").arg(Escaped(row.strAsFound));
            if (m_bCompared)
                html += QStringLiteral("<td%1>%2</td><td>%3</td>")
                            .arg(shade, Escaped(row.strCompared),
                                 row.bDiffers ? Escaped(Text("IDS_REPORT_DIFFERS_MARK")) : QString());
            if (HasPlan())
                html += QStringLiteral("<td class=\"plan\">%1</td>")
                            .arg(row.bPlanned ? Escaped(Text("IDS_REPORT_PLAN_MARK")) : QString());
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</tbody>\n</table>\n");
    }
    return html;
}

// The background for heading rows repeats kHeadingColour, which the body also sets inline for the
// PDF, so both have to be changed together.
QString CReportWriter::Html() const
{
    return StandalonePage(
        HeadLine(),
        QStringLiteral("table.settings { border-collapse: collapse; margin-top: 1.5em; }\n"
                       "table.settings th.section { border: none; font-size: 12pt; padding: 0.3em 0; }\n"
                       "table.settings th, table.settings td { border: 1px solid #999; text-align: left; }\n"
                       "tr.heading th { background: #e8e8e8; }\n"),
        HtmlBody());
}

// Lays out the same body as Html, without the page's style sheet, and leaves the number of pages
// in m_nPages.
QByteArray CReportWriter::Pdf() const
{
    return RenderPdfPages(HtmlBody(), HeadLine(), &m_nPages);
}
