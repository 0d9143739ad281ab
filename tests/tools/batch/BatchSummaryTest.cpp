// The batch's summary (table and CSV), its exit code and its status lines.
#include "BatchSummary.h"
#include "BatchStatus.h"
#include "CliOptions.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{
// Fills the fields most tests need and leaves the backup, report and message at their defaults, so
// a test that looks at those sets them afterwards. A differing count of -1 goes with devices that
// were not read back, which the CSV shows as an empty field and not as 0. The tag is taken as
// UTF-8 so that the Chinese tag arrives whole.
BATCHRESULT Result(const char* tag, const char* port, EBatchResult result, int differing, double seconds)
{
    BATCHRESULT r;
    r.strTag = QString::fromUtf8(tag);
    r.strPort = QString::fromUtf8(port);
    r.strModel = QStringLiteral("ZN4KV-1");
    r.strFile = QStringLiteral("/plans/a.cfg");
    r.eResult = result;
    r.nDiffering = differing;
    r.dSeconds = seconds;
    return r;
}

// The display column at which each column of a table line starts.
std::vector<int> ColumnStarts(const QString& line)
{
    // A column starts at the first character of the line, or at one that follows two or more
    // blanks. A single blank inside a caption therefore does not split it: "Tag  Port no" gives 0
    // and 5. Positions are counted in terminal columns, not in characters, so a wide character
    // moves the next column by two.
    std::vector<int> starts;
    int column = 0;
    bool blankRun = true;
    int blanks = 0;
    // Goes by code point, since a character outside the basic plane takes two QChars and would be
    // measured in halves.
    for (const char32_t u : line.toUcs4()) {
        const QString c = QString::fromUcs4(&u, 1);
        if (c == QStringLiteral(" ")) {
            ++blanks;
        } else {
            if (blankRun && (starts.empty() || blanks >= 2))
                starts.push_back(column);
            blanks = 0;
        }
        blankRun = c == QStringLiteral(" ");
        column += DisplayWidth(c);
    }
    return starts;
}

QStringList CsvRows(const QByteArray& csv)
{
    // Rows end in CR LF while a line end inside a quoted field is a bare LF, so splitting at CR LF
    // keeps a message of two lines in its row. The empty piece after the last row end is dropped.
    QString text = QString::fromUtf8(csv);
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}
} // namespace

TEST(BatchSummary, TableHasAHeaderAndAlignedRowsInPlanOrder)
{
    // The second tag has four characters but takes 2+2+2+1 = 7 columns, one more than "TT-101",
    // and the third is empty. Padding by character count would shift the ports of these rows.
    const std::vector<BATCHRESULT> results = {
        Result("TT-101", "/dev/ttyUSB0", EBatchResult::Done, 0, 12.34),
        Result("温度計1", "/dev/ttyUSB1", EBatchResult::Differences, 3, 13.0),
        Result("", "/dev/ttyUSB2", EBatchResult::Failed, -1, 0.5),
        Result("PT-9", "/dev/ttyUSB3", EBatchResult::NotStarted, -1, 0),
    };
    const QStringList lines = BatchSummaryTable(results).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(CliText("IDS_CLI_BATCH_COLUMN_TAG")));
    EXPECT_TRUE(lines[0].endsWith(CliText("IDS_CLI_BATCH_COLUMN_TIME")));
    // Every port starts in the column of the header's "Port", whatever the
    // width of the tag before it.
    const int portColumn = ColumnStarts(lines[0]).at(1);
    for (int i = 1; i < 5; ++i) {
        const QString& line = lines[i];
        const qsizetype at = line.indexOf(QStringLiteral("/dev/ttyUSB"));
        ASSERT_GE(at, 0) << line.toStdString();
        // Measures the text left of the port by its display width, because the index of the port
        // in the string is smaller than its column when the tag has wide characters.
        EXPECT_EQ(DisplayWidth(line.left(at)), portColumn) << line.toStdString();
        EXPECT_FALSE(line.endsWith(QLatin1Char(' '))) << line.toStdString();
    }
    EXPECT_TRUE(lines[1].contains(CliText("IDS_CLI_BATCH_RESULT_DONE")));
    // Times are shown with one decimal: 12.34 becomes 12.3.
    EXPECT_TRUE(lines[1].endsWith(CliText("IDS_CLI_BATCH_SECONDS", {QStringLiteral("12.3")})));
    // In this pattern " +3 " means one or more blanks, the count and a blank; the plus sign is not
    // part of the table's text.
    EXPECT_TRUE(
        lines[2].contains(QRegularExpression(CliText("IDS_CLI_BATCH_RESULT_DIFFERENCES") + QStringLiteral(" +3 "))));
    EXPECT_TRUE(lines[3].contains(CliText("IDS_CLI_BATCH_RESULT_FAILED")));
    // A device never started has no time and nothing read back.
    EXPECT_TRUE(lines[4].endsWith(CliText("IDS_CLI_BATCH_RESULT_NOT_STARTED"))) << lines[4].toStdString();
}

TEST(BatchSummary, CsvHasFixedColumnsAndSafeFields)
{
    // This row gathers the fields that need care: a tag a spreadsheet would run as a formula,
    // quotes inside it, and a message with a line end.
    BATCHRESULT formula = Result("=HYPERLINK(\"x\")", "/dev/ttyUSB0", EBatchResult::Failed, -1, 1.26);
    formula.strMessage = QStringLiteral("The device does not respond.\nline two");
    BATCHRESULT done = Result("TT-101", "/dev/ttyUSB1", EBatchResult::Done, 0, 2);
    done.strBackup = QStringLiteral("/home/u/backups/a,b.cfg");
    done.strReport = QStringLiteral("/r/TT-101.pdf");
    const QByteArray csv = BatchSummaryCsv({formula, done, Result("T9", "COM3", EBatchResult::Interrupted, -1, 4)});
    // The file opens with the three bytes of the UTF-8 byte order mark, which have to be skipped
    // before the first column name can be compared.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList rows = CsvRows(csv.mid(3));
    ASSERT_EQ(rows.size(), 4) << csv.toStdString();
    EXPECT_EQ(rows[0],
              QStringLiteral("tag,port,model,result,differences,seconds,file,backup,report,message,plan_settings"));
    // The tag gets an apostrophe in front so that it is read as text, then its quotes are doubled
    // and the field is quoted. The differing count of -1 leaves its field empty, and 1.26 seconds
    // are rounded to 1.3.
    EXPECT_EQ(rows[1], QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\",/dev/ttyUSB0,ZN4KV-1,failed,,1.3,/plans/a.cfg,,,"
                                      "\"The device does not respond.\nline two\",0"));
    // Here the count of 0 is written out, which tells a device read back without differences from
    // one not read back. The comma in the backup's path puts that field in quotes, while the
    // report's path needs none.
    EXPECT_EQ(rows[2],
              QStringLiteral(
                  "TT-101,/dev/ttyUSB1,ZN4KV-1,ok,0,2.0,/plans/a.cfg,\"/home/u/backups/a,b.cfg\",/r/TT-101.pdf,,0"));
    EXPECT_EQ(rows[3], QStringLiteral("T9,COM3,ZN4KV-1,interrupted,,4.0,/plans/a.cfg,,,,0"));
}

TEST(BatchSummary, ExitCodeIsTheWorstResult)
{
    using R = EBatchResult;
    struct Case
    {
        std::vector<R> results;
        int code;
    };
    // A failed, interrupted or unstarted device outranks one with differences, and differences
    // outrank success. The third case has the failure in the middle, so neither the first nor the
    // last result can decide alone.
    const Case cases[] = {
        {{R::Done, R::Done}, kCliExitOk},
        {{R::Done, R::Differences}, kCliExitDifferences},
        {{R::Differences, R::Failed, R::Done}, kCliExitDevice},
        {{R::Done, R::Interrupted}, kCliExitDevice},
        {{R::Done, R::NotStarted}, kCliExitDevice},
    };
    for (const Case& c : cases) {
        std::vector<BATCHRESULT> results;
        for (R r : c.results)
            results.push_back(Result("T", "P", r, r == R::Differences ? 2 : 0, 1));
        EXPECT_EQ(BatchExitCode(results), c.code) << results.size();
    }
}

TEST(BatchSummary, TerminalWidthsOfTexts)
{
    struct Case
    {
        QString text;
        int width;
        int elideTo;
        QString elided;
    };
    // Three dots take three columns of the limit. "温度計" cut to 5 leaves 2 columns, room for one
    // wide character; "Writing the parameters" cut to 10 leaves 7, which "Writing" fills. With a
    // limit of 2 not even the dots fit, so two of them remain. The combining accent in the fourth
    // text adds no width.
    const Case cases[] = {
        {QStringLiteral("abc"), 3, 3, QStringLiteral("abc")},
        {QStringLiteral("温度計"), 6, 5, QStringLiteral("温...")},
        {QStringLiteral("ｱｲｳ"), 3, 3, QStringLiteral("ｱｲｳ")}, // half-width kana
        {QStringLiteral("e\u0301t\u00e9"), 3, 2, QStringLiteral("..")},
        {QStringLiteral("Writing the parameters"), 22, 10, QStringLiteral("Writing...")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text.toStdString();
        EXPECT_EQ(ElideToWidth(c.text, c.elideTo), c.elided) << c.text.toStdString();
        EXPECT_LE(DisplayWidth(ElideToWidth(c.text, c.elideTo)), c.elideTo);
        // Padding counts columns too and does not shorten a text that is already wider.
        EXPECT_EQ(DisplayWidth(PadToWidth(c.text, 30)), std::max(30, c.width));
    }
}

TEST(BatchStatus, PlainLinesNameTheirDeviceAndKeepControlsOut)
{
    QString text;
    QTextStream err(&text);
    CBatchStatus status(err, false, 80, 24, 2);
    EXPECT_FALSE(status.IsTerminal());
    status.Step(QStringLiteral("TT-101 (/dev/ttyUSB0)"), QStringLiteral("Writing..."));
    // The escape character is replaced by a question mark, so a tag cannot steer the terminal. The
    // message's two lines become two output lines, both with the device's name. The Draw that
    // follows adds nothing here, as the expected text ends with the message.
    status.Message(QStringLiteral("TT\x1b[2J"), QStringLiteral("first\nsecond"));
    status.Draw({DEVICESTATUS{QStringLiteral("TT-101"), QStringLiteral("Writing..."), 40}});
    err.flush();
    EXPECT_EQ(
        text,
        CliText("IDS_CLI_BATCH_LINE", {QStringLiteral("TT-101 (/dev/ttyUSB0)"), QStringLiteral("Writing...")}) +
            QStringLiteral("\n") + CliText("IDS_CLI_BATCH_LINE", {QStringLiteral("TT?[2J"), QStringLiteral("first")}) +
            QStringLiteral("\n") + CliText("IDS_CLI_BATCH_LINE", {QStringLiteral("TT?[2J"), QStringLiteral("second")}) +
            QStringLiteral("\n"));
}

TEST(BatchStatus, TerminalRedrawsOneLinePerDeviceInPlace)
{
    QString text;
    QTextStream err(&text);
    const int columns = 60;
    CBatchStatus status(err, true, columns, 24, 2);
    ASSERT_TRUE(status.IsTerminal());
    std::vector<DEVICESTATUS> devices = {
        {QStringLiteral("TT-101"), QStringLiteral("Writing the parameters to the device..."), 50},
        {QStringLiteral("温度計-102"), QStringLiteral("waiting"), -1},
    };
    status.Draw(devices);
    err.flush();
    // The first drawing moves nowhere; it clears below the cursor.
    ASSERT_TRUE(text.startsWith(QStringLiteral("\r\x1b[J"))) << text.toStdString();
    // The prefix checked above is four characters long: the carriage return and the three of the
    // clear sequence.
    QStringList lines = text.mid(4).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Names are padded to the widest one, 温度計-102 with 10 columns, and two blanks follow, so the
    // bar starts at column 12. At 50 percent, 10 of its 20 cells are filled. The other device has
    // a percentage of -1 and gets no bar.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("TT-101      [##########----------]  50% Writing")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("温度計-102  waiting"))) << lines[1].toStdString();
    // A line must stay short of the full width: one that wrapped would take two rows, and the
    // later move up by one row per device would end too low.
    for (const QString& line : lines)
        EXPECT_LT(DisplayWidth(line), columns) << line.toStdString();

    // Nothing changed: nothing written.
    text.clear();
    status.Draw(devices);
    err.flush();
    EXPECT_TRUE(text.isEmpty());

    // A message goes above the status lines, which are drawn again.
    status.Message(QStringLiteral("TT-101"), QStringLiteral("The report was written."));
    // The changed percentage makes this Draw differ from the last one. The output starts by moving
    // up two rows, the number of devices drawn before, and clearing from there, so the message
    // takes the place of the old status lines.
    devices[0].nPercent = 100;
    status.Draw(devices);
    err.flush();
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("\x1b[2A\r\x1b[J") +
        CliText("IDS_CLI_BATCH_LINE", {QStringLiteral("TT-101"), QStringLiteral("The report was written.")}) +
        QStringLiteral("\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[####################] 100% ")));
}

TEST(BatchStatus, ATerminalTooLowForEveryDeviceGetsPlainLines)
{
    QString text;
    QTextStream err(&text);
    // Ten rows for nine devices are too few, so the object reports no terminal although it was
    // told there is one, and steps are written as plain lines.
    CBatchStatus status(err, true, 80, 10, 9);
    EXPECT_FALSE(status.IsTerminal());
    status.Step(QStringLiteral("T1"), QStringLiteral("waiting"));
    err.flush();
    EXPECT_EQ(text,
              CliText("IDS_CLI_BATCH_LINE", {QStringLiteral("T1"), QStringLiteral("waiting")}) + QLatin1Char('\n'));
}
