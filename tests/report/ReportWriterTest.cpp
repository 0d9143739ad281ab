// The report writer on its own: formats by name, texts from outside kept
// harmless, failures that keep what was there.
#include "report/ReportWriter.h"
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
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
REPORTHEAD DeviceHead(const QString& identity)
{
    REPORTHEAD head;
    head.strIdentity = identity;
    head.strPort = QStringLiteral("/dev/ttyUSB0");
    head.dtTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    return head;
}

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
    const CReportWriter writer(*set, DeviceHead(QStringLiteral("=cmd|' /C calc'!A0, \"x\"")));
    const QStringList lines = CsvLines(writer.Csv());
    ASSERT_GT(lines.size(), 1);
    // The identity: quoted for its comma and quotes, an apostrophe before its "=".
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",\"'=cmd|' /C calc'!A0, \"\"x\"\"\","))) << lines[1].toStdString();
    // Signed numbers stay numbers.
    const QString point = set->FormatItemValue(20002, set->GetItemValue(20002), true);
    ASSERT_TRUE(point.startsWith(QLatin1Char('-'))) << point.toStdString();
    bool found = false;
    for (const QString& line : lines)
        found = found || line.contains(QStringLiteral(",20002,") + set->GetItemCaption(20002) + QLatin1Char(',') +
                                       point + QLatin1Char(','));
    EXPECT_TRUE(found);
}

TEST(ReportWriter, HtmlShowsOutsideTextsAsText)
{
    auto set = CreateParameterSet(0);
    REPORTHEAD head = DeviceHead(QStringLiteral("<script>alert(1)</script>"));
    head.strCompareFile = QStringLiteral("a&b\"c<d>.cfg");
    const CReportWriter writer(*set, head, set.get());
    const QString html = writer.Html();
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
    EXPECT_EQ(lines.size(), static_cast<qsizetype>(expected.vecRows.size()) + 1);
    EXPECT_EQ(lines.filter(LangText(QStringLiteral("IDS_REPORT_DIFFERS_MARK"))).size(), 1);
}

TEST(ReportWriter, PdfIsMadeWithinTheProcessWithItsPageCount)
{
    auto set = CreateParameterSet(3);
    const CReportWriter writer(*set, DeviceHead(QStringLiteral("ZN4KM-1 Ver1.00")));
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
    ASSERT_TRUE(QDir().mkpath(blocked));
    try {
        writer.Save(blocked, EReportFormat::Csv);
        ADD_FAILURE() << "saved over a folder";
    } catch (const CPrivateException& e) {
        EXPECT_TRUE(e.GetErrorText().startsWith(
            FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_REPORT_SAVE_FAILED")), {blocked, QString()})
                .trimmed()))
            << e.GetErrorText().toStdString();
    }
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    writer.Save(earlier, EReportFormat::Csv);
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), writer.Csv());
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
