// The report writer on its own: formats by name, texts from outside kept
// harmless, failures that keep what was there.
#include "report/ReportWriter.h"
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParTypeV.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"
#include "support/ChangedFile.h"
#include "support/SimLink.h"
#include "tools/CliRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// The time is fixed, so reports built from the same head do not depend on the clock.
REPORTHEAD DeviceHead(const QString& identity)
{
    REPORTHEAD head;
    head.strIdentity = identity;
    head.strPort = QStringLiteral("/dev/ttyUSB0");
    head.dtTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    return head;
}

// Skips three bytes, the length of a UTF-8 byte order mark, and splits at CRLF. The empty piece
// after the closing line end is dropped, so "a\r\nb\r\n" behind the mark counts as two lines.
QStringList CsvLines(const QByteArray& bytes)
{
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

TEST(ReportWriter, FormatFollowsTheExtension)
{
    struct Case
    {
        const char* path;
        EReportFormat format;
    };
    // Case is ignored and only the last extension counts: "g.pdf.cfg" is a cfg file, and "pdf"
    // without a dot has no extension at all.
    const Case cases[] = {
        {"a.pdf", EReportFormat::Pdf},         {"/x/B.PDF", EReportFormat::Pdf},  {"c.html", EReportFormat::Html},
        {"d.Csv", EReportFormat::Csv},         {"e.cfg", EReportFormat::Unknown}, {"f", EReportFormat::Unknown},
        {"g.pdf.cfg", EReportFormat::Unknown}, {"h.htm", EReportFormat::Unknown}, {"pdf", EReportFormat::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CReportWriter::FormatOfPath(QString::fromLatin1(c.path)), c.format) << c.path;
}

TEST(ReportWriter, CsvQuotesFieldsAndKeepsSpreadsheetFormulasFromRunning)
{
    auto set = CreateParameterSet(0);
    // The input table on, so its points are listed.
    set->SetItemValue(CParTypeV::TableEnableItem(0), 1, true);
    const CReportWriter writer(*set, DeviceHead(QStringLiteral("=cmd|' /C calc'!A0, \"x\"")));
    const QStringList lines = CsvLines(writer.Csv());
    ASSERT_GT(lines.size(), 1);
    // The identity: quoted for its comma and quotes, an apostrophe before its "=".
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",\"'=cmd|' /C calc'!A0, \"\"x\"\"\","))) << lines[1].toStdString();
    // A signed value with its unit ("-5.00 (%)") is no number: a
    // spreadsheet would run it, so it is text too.
    const QString point = set->FormatItemValue(20002, set->GetItemValue(20002), true);
    ASSERT_TRUE(point.startsWith(QLatin1Char('-'))) << point.toStdString();
    bool found = false;
    for (const QString& line : lines)
        found = found || line.contains(QStringLiteral(",20002,") + set->GetItemCaption(20002) + QStringLiteral(",'") +
                                       point + QLatin1Char(','));
    EXPECT_TRUE(found) << point.toStdString();
}

TEST(ReportWriter, HtmlShowsOutsideTextsAsText)
{
    auto set = CreateParameterSet(0);
    REPORTHEAD head = DeviceHead(QStringLiteral("<script>alert(1)</script>"));
    head.strCompareFile = QStringLiteral("a&b\"c<d>.cfg");
    // The set is compared with itself, so nothing can differ and the page must carry the message
    // checked last.
    const CReportWriter writer(*set, head, set.get());
    const QString html = writer.Html();
    // Left without its closing bracket, the search would also find a tag with attributes.
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("a&amp;b&quot;c&lt;d&gt;.cfg")));
    EXPECT_TRUE(html.contains(LangMessage(QStringLiteral("IDS_CMP_MSG01"))));
}

TEST(ReportWriter, MarksTheRowsTheComparisonWalkFindsDifferent)
{
    auto set = CreateParameterSet(3);
    auto other = set->Clone();
    other->SetItemString(58, QStringLiteral("9"), true);
    const CReportWriter writer(*set, DeviceHead(QStringLiteral("ZN4KM-1")), other.get());
    const COMPARERESULT expected = CompareParameterSets(*set, *other, 0x0F00);
    ASSERT_EQ(expected.nDiffering, 1);
    EXPECT_EQ(writer.Result().nDiffering, 1);
    EXPECT_EQ(writer.Html().count(QStringLiteral("<tr class=\"differs\">")), 1);
    const QStringList lines = CsvLines(writer.Csv());
    // Every compared row but the number of points of each linearizer,
    // which is off in both.
    EXPECT_EQ(lines.size(), static_cast<qsizetype>(expected.vecRows.size()) - 2 + 1);
    EXPECT_EQ(lines.filter(QStringLiteral(",20001,")).size(), 0);
    EXPECT_EQ(lines.filter(QStringLiteral(",20000,")).size(), 1);
    EXPECT_EQ(lines.filter(LangText(QStringLiteral("IDS_REPORT_DIFFERS_MARK"))).size(), 1);
}

namespace
{
// A table of a type V set switched on with its first points.
void SwitchOn(CParBase& set, int table, int points)
{
    set.SetItemValue(CParTypeV::TableEnableItem(table), 1, true);
    set.SetItemValue(CParTypeV::TableSizeItem(table), points, true);
    for (int p = 0; p < points; ++p) {
        set.SetItemValue(CParTypeV::TablePointItem(table, p, false), -50000 + 10000 * p, true);
        set.SetItemValue(CParTypeV::TablePointItem(table, p, true), -50000 + 10000 * p, true);
    }
}

// The items of a CSV report's rows of a section.
std::vector<int> ItemsOf(const std::vector<QStringList>& rows, const QString& section)
{
    std::vector<int> items;
    for (const QStringList& row : rows)
        if (row.value(0) == section)
            items.push_back(row.value(1).toInt());
    return items;
}

std::vector<int> TableItems(int table, int points)
{
    std::vector<int> items{CParTypeV::TableEnableItem(table), CParTypeV::TableSizeItem(table)};
    for (int p = 0; p < points; ++p)
        items.insert(items.end(),
                     {CParTypeV::TablePointItem(table, p, false), CParTypeV::TablePointItem(table, p, true)});
    return items;
}
} // namespace

TEST(ReportWriter, ATableThatIsOffIsOneLineAndATableThatIsOnListsOnlyItsPointsInUse)
{
    auto set = CreateParameterSet(0);
    SwitchOn(*set, 1, 5);
    // The file compared with holds table 3 on, which the set has off: that
    // table differs and shows the file's points; nothing else differs.
    auto compared = set->Clone();
    SwitchOn(*compared, 3, 4);
    struct Case
    {
        const char* name;
        const CParBase* compared;
        int table;
        std::vector<int> items; // the rows of the table's section
        bool off;
    };
    const Case cases[] = {
        {"a table that is on: its points in use", nullptr, 1, TableItems(1, 5), false},
        {"a table that is off: the row that says so", nullptr, 2, {CParTypeV::TableEnableItem(2)}, true},
        {"off here, off in the file", compared.get(), 0, {CParTypeV::TableEnableItem(0)}, true},
        {"off here, on in the file: the file's points", compared.get(), 3, TableItems(3, 4), false},
    };
    for (const Case& c : cases) {
        const CReportWriter writer(*set, DeviceHead(QStringLiteral("ZN4KV-1 Ver1.05")), c.compared);
        const QString section = set->GetSectionTitle(6 + c.table);
        const std::vector<QStringList> rows = clitest::ParseCsv(QString::fromUtf8(writer.Csv().mid(3)));
        EXPECT_EQ(ItemsOf(rows, section), c.items) << c.name;
        // The page says "off" in one line, or lists the same rows.
        const QString html = writer.Html();
        const QString line = FormatMessageText(LangText(QStringLiteral("IDS_REPORT_TABLE_OFF")), {section});
        EXPECT_EQ(html.contains(line.toHtmlEscaped()), c.off) << c.name;
        const QString table = QStringLiteral("<table id=\"section-%1\"").arg(6 + c.table);
        EXPECT_EQ(html.contains(table), !c.off) << c.name;
        if (!c.off) {
            const qsizetype begin = html.indexOf(table);
            const QString body = html.mid(begin, html.indexOf(QStringLiteral("</table>"), begin) - begin);
            // As many rows of values as the CSV has.
            EXPECT_EQ(body.count(QStringLiteral("</td></tr>")), static_cast<qsizetype>(c.items.size())) << c.name;
        }
        // What differs is still all there and counted.
        EXPECT_EQ(writer.Result().nDiffering,
                  c.compared ? CompareParameterSets(*set, *c.compared, 0x0F00).nDiffering : 0)
            << c.name;
    }
    const std::vector<QStringList> rows = clitest::ParseCsv(
        QString::fromUtf8(CReportWriter(*set, DeviceHead(QStringLiteral("ZN4KV-1")), compared.get()).Csv().mid(3)));
    int marked = 0;
    for (const QStringList& row : rows)
        marked += row.contains(LangText(QStringLiteral("IDS_REPORT_DIFFERS_MARK")));
    EXPECT_EQ(marked, CompareParameterSets(*set, *compared, 0x0F00).nDiffering);
}

TEST(ReportWriter, AReportOfFiveTablesThatAreOffTakesAFewPagesAndOneOfFullTablesMany)
{
    auto off = CreateParameterSet(0);
    auto full = off->Clone();
    for (int t = 0; t < CParTypeV::kTables; ++t)
        SwitchOn(*full, t, CParTypeV::kPoints);
    const CReportWriter few(*off, DeviceHead(QStringLiteral("ZN4KV-1 Ver1.05")));
    const CReportWriter many(*full, DeviceHead(QStringLiteral("ZN4KV-1 Ver1.05")));
    ASSERT_TRUE(few.Pdf().startsWith("%PDF"));
    ASSERT_TRUE(many.Pdf().startsWith("%PDF"));
    EXPECT_LE(few.PageCount(), 3);
    EXPECT_GT(many.PageCount(), 5 * few.PageCount());
}

TEST(ReportWriter, PdfIsMadeWithinTheProcessWithItsPageCount)
{
    auto set = CreateParameterSet(3);
    const CReportWriter writer(*set, DeviceHead(QStringLiteral("ZN4KM-1 Ver1.00")));
    // The count is known only after Pdf() has laid out the pages, so it is 0 before and must be
    // read after.
    EXPECT_EQ(writer.PageCount(), 0);
    const QByteArray pdf = writer.Pdf();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_GE(writer.PageCount(), 1);
    // One page object per page the writer counted.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page>>") +
                  pdf.count("/Type /Page "),
              writer.PageCount());
}

TEST(ReportWriter, AFailedSaveNamesThePathAndKeepsTheEarlierFile)
{
    auto set = CreateParameterSet(0);
    const CReportWriter writer(*set, DeviceHead(QStringLiteral("ZN4KV-1")));
    QTemporaryDir dir;
    const QString earlier = dir.filePath(QStringLiteral("r.csv"));
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    // A folder in the way of the new file.
    const QString blocked = dir.filePath(QStringLiteral("blocked.csv"));
    // A folder of that name stops the save for any user, whereas missing write permission would
    // not stop root.
    ASSERT_TRUE(QDir().mkpath(blocked));
    try {
        writer.Save(blocked, EReportFormat::Csv);
        ADD_FAILURE() << "saved over a folder";
    } catch (const CPrivateException& e) {
        // Only the start is compared, because a reason may follow. The second insert is left empty
        // here, and trimmed() removes the white space it leaves at the end.
        EXPECT_TRUE(e.GetErrorText().startsWith(
            FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_REPORT_SAVE_FAILED")), {blocked, QString()})
                .trimmed()))
            << e.GetErrorText().toStdString();
    }
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    // The same writer must still be usable after the failed save, and it replaces the old content
    // "earlier" in full.
    writer.Save(earlier, EReportFormat::Csv);
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), writer.Csv());
    // Only files are counted, so the blocking folder does not matter and r.csv is the single
    // entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left
}

// A report of a device holds only what a reading gave: a setting its type
// never transfers is empty in it (and as found), never counted as
// differing, while a report of a file shows it.
TEST(ReportWriter, ADeviceReadingLeavesEmptyWhatNoReadingGaveAndAFileShowsIt)
{
    for (const char letter : {'T', 'R', 'M', 'S'}) {
        CSimLink link(letter);
        const auto device = link.ReadSettings();
        // The file, and the backup as found: what the device holds, the
        // settings it never transfers changed in the file.
        const auto file = TestSupport::ChangedFile(*device, false);
        auto asFound = device->Clone();
        asFound->m_bDeviceSide = false;
        const std::vector<int> left = device->UntransferredRows();
        ASSERT_FALSE(left.empty());

        const CReportWriter writer(*device, DeviceHead(device->m_strModel), file.get(), asFound.get());
        EXPECT_EQ(writer.Result().nDiffering, 0) << letter;
        // Columns: section, item, caption, value, as found, compared, differs.
        const std::vector<QStringList> rows = clitest::ParseCsv(QString::fromUtf8(writer.Csv().mid(3)));
        int settings = 0;
        device->WalkRows([&](int item) { settings += device->GetCatalogKind(item) != PARKIND_HEADING; });
        ASSERT_EQ(static_cast<int>(rows.size()), settings + 1) << letter;
        int checked = 0;
        for (const QStringList& row : rows) {
            ASSERT_GT(row.size(), 6);
            const int item = row[1].toInt();
            if (std::find(left.begin(), left.end(), item) == left.end()) {
                if (item == 58) {
                    EXPECT_FALSE(row[3].isEmpty() || row[4].isEmpty()) << letter;
                }
                continue;
            }
            ++checked;
            EXPECT_EQ(row[2], device->GetItemCaption(item)) << letter << " " << item;
            EXPECT_TRUE(row[3].isEmpty()) << letter << " " << item;
            EXPECT_TRUE(row[4].isEmpty()) << letter << " " << item;
            EXPECT_EQ(row[5], file->ShownValue(item)) << letter << " " << item;
            EXPECT_TRUE(row[6].isEmpty()) << letter << " " << item;
        }
        EXPECT_EQ(checked, static_cast<int>(left.size())) << letter;

        REPORTHEAD head;
        head.strFile = QStringLiteral("commissioning.cfg");
        const std::vector<QStringList> fileRows =
            clitest::ParseCsv(QString::fromUtf8(CReportWriter(*file, head).Csv().mid(3)));
        int shown = 0;
        for (const QStringList& row : fileRows) {
            if (std::find(left.begin(), left.end(), row[1].toInt()) == left.end())
                continue;
            ++shown;
            EXPECT_FALSE(row[3].isEmpty()) << letter << " " << row[1].toStdString();
            EXPECT_EQ(row[3], file->ShownValue(row[1].toInt())) << letter << " " << row[1].toStdString();
        }
        EXPECT_EQ(shown, static_cast<int>(left.size())) << letter;
    }
}

TEST(ReportWriter, TheSettingsOfAPlanRowAreMarked)
{
    auto set = CreateParameterSet(0);
    auto file = set->Clone();
    REPORTHEAD head = DeviceHead(QStringLiteral("ZN4KV-1"));
    head.strCompareFile = QStringLiteral("/plans/ft.cfg");
    head.strPlan = QStringLiteral("plan.csv, line 3");
    // Two settings and a point of a table that is off: the point is listed
    // for its mark, although the table is off.
    head.vecPlanItems = {52, 1100, CParTypeV::TablePointItem(0, 1, true)};
    const CReportWriter writer(*set, head, file.get());
    ASSERT_TRUE(writer.HasPlan());
    const QStringList lines = CsvLines(writer.Csv());
    ASSERT_GT(lines.size(), 1);
    const QStringList header = clitest::CsvFields(lines[0]);
    const qsizetype plan = header.indexOf(LangText(QStringLiteral("IDS_REPORT_COL_PLAN")));
    ASSERT_GE(plan, 0) << lines[0].toStdString();
    const QString mark = LangText(QStringLiteral("IDS_REPORT_PLAN_MARK"));
    std::vector<int> marked;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = clitest::CsvFields(lines[i]);
        ASSERT_GT(fields.size(), plan);
        if (fields[plan] == mark)
            marked.push_back(fields[1].toInt());
        else
            EXPECT_TRUE(fields[plan].isEmpty()) << lines[i].toStdString();
    }
    EXPECT_EQ(marked, head.vecPlanItems);
    // The page names the plan's row and counts its settings.
    const QString html = writer.Html();
    EXPECT_TRUE(html.contains(FormatMessageText(LangText(QStringLiteral("IDS_REPORT_PLAN_ROW")), {head.strPlan, 3})));
    EXPECT_EQ(html.count(QStringLiteral("<td class=\"plan\">") + mark.toHtmlEscaped()), 3);

    // Without a plan there is no such column.
    const CReportWriter plain(*set, DeviceHead(QStringLiteral("ZN4KV-1")), file.get());
    EXPECT_FALSE(plain.HasPlan());
    EXPECT_FALSE(CsvLines(plain.Csv())[0].contains(LangText(QStringLiteral("IDS_REPORT_COL_PLAN"))));
}
