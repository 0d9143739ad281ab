// The plan of a batch: its CSV forms, its problems and the report names
// made from its rows.
#include "device/BatchPlan.h"
#include "CliOptions.h"

#include <gtest/gtest.h>

namespace
{
// One row a plan is expected to give. The strings are UTF-8 literals, so a case table can hold
// Japanese tags, and ExpectRows turns them into QString before comparing.
struct RowWant
{
    int line;
    const char* port;
    const char* file; // absolute
    // A missing tag is written as "". Qt's == takes a null and an empty QString as equal, so the
    // check does not tell the two apart.
    const char* tag;
};

// One expected problem. The text is built with CliText from the same id and arguments as the
// plan's message, so the tests do not depend on its wording.
struct ProblemWant
{
    // 0 stands for a problem of the whole plan, such as no header or no rows, where there is no
    // line to point at.
    int line;
    QString text;
};

void ExpectRows(const CBatchPlan& plan, const std::vector<RowWant>& want, const std::string& name)
{
    // ASSERT_EQ leaves just this function, which must return void for it. It keeps the loop from
    // indexing past a shorter list, while the calling test carries on with its next case.
    ASSERT_EQ(plan.m_vecRows.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        const BATCHROW& row = plan.m_vecRows[i];
        EXPECT_EQ(row.nLine, want[i].line) << name << " row " << i;
        EXPECT_EQ(row.strPort, QString::fromUtf8(want[i].port)) << name << " row " << i;
        EXPECT_EQ(row.strFilePath, QString::fromUtf8(want[i].file)) << name << " row " << i;
        EXPECT_EQ(row.strTag, QString::fromUtf8(want[i].tag)) << name << " row " << i;
    }
}

// Compares in order, so a case must list its problems the way Parse reports them: by line, and for
// one row without port and file, the port first.
void ExpectProblems(const CBatchPlan& plan, const std::vector<ProblemWant>& want, const std::string& name)
{
    ASSERT_EQ(plan.m_vecProblems.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(plan.m_vecProblems[i].nLine, want[i].line) << name << " problem " << i;
        EXPECT_EQ(plan.m_vecProblems[i].strText, want[i].text) << name << " problem " << i;
    }
}
} // namespace

TEST(BatchPlan, ReadsThePlansSpreadsheetsAndEditorsWrite)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        // Parse is not told the separator. It has to find it in the text, and the case checks what
        // it settled on.
        QChar separator;
        std::vector<RowWant> rows;
    };
    const Case cases[] = {
        {"commas, comments, blank lines, relative and absolute files",
         "# commissioning of line 4\n"
         "tag,port,file\n"
         "\n"
         "TT-101,/dev/ttyUSB0,tt101.cfg\n"
         "   # a comment after blanks\n"
         "TT-102, /dev/ttyUSB1 ,sub/../tt102.cfg\n"
         "PT-201,/dev/ttyUSB2,/srv/plans/pt201.cfg\n",
         QLatin1Char(','),
         {{4, "/dev/ttyUSB0", "/plans/tt101.cfg", "TT-101"},
          {6, "/dev/ttyUSB1", "/plans/tt102.cfg", "TT-102"},
          {7, "/dev/ttyUSB2", "/srv/plans/pt201.cfg", "PT-201"}}},
        {"a spreadsheet's export: byte order mark, semicolons, CR LF, empty cells",
         "\xEF\xBB\xBFPort;File;Tag\r\n/dev/ttyUSB0;tt101.cfg;TT-101;;\r\n;;;\r\n/dev/ttyUSB1;tt102.cfg;\r\n",
         QLatin1Char(';'),
         {{2, "/dev/ttyUSB0", "/plans/tt101.cfg", "TT-101"}, {4, "/dev/ttyUSB1", "/plans/tt102.cfg", ""}}},
        {"columns in any order, without a tag",
         "FILE,PORT\ntt101.cfg,COM3\n",
         QLatin1Char(','),
         {{2, "COM3", "/plans/tt101.cfg", ""}}},
        {"quoted fields keep their commas, quotes and blanks",
         "port,file,tag\n\"/dev/serial/by-id/usb-A,B\",\"name \"\"x\"\".cfg\", \" TT 1 \" \n",
         QLatin1Char(','),
         {{2, "/dev/serial/by-id/usb-A,B", "/plans/name \"x\".cfg", " TT 1 "}}},
        {"Japanese tags",
         "port,file,tag\n/dev/ttyUSB0,a.cfg,温度計１\n",
         QLatin1Char(','),
         {{2, "/dev/ttyUSB0", "/plans/a.cfg", "温度計１"}}},
        {"a quoted field holding line ends is one field; the rows after it keep their lines",
         "tag,port,file\n\"TT-101\nspare\r\nunit\",/dev/ttyUSB0,a.cfg\nTT-102,/dev/ttyUSB1,b.cfg\n",
         QLatin1Char(','),
         {{2, "/dev/ttyUSB0", "/plans/a.cfg", "TT-101\nspare\nunit"}, {5, "/dev/ttyUSB1", "/plans/b.cfg", "TT-102"}}},
        {"lines ended by CR alone, as old spreadsheets write them",
         "port,file\r# spare\r/dev/ttyUSB0,a.cfg\r\r/dev/ttyUSB1,b.cfg",
         QLatin1Char(','),
         {{3, "/dev/ttyUSB0", "/plans/a.cfg", ""}, {5, "/dev/ttyUSB1", "/plans/b.cfg", ""}}},
        {"byte order mark, semicolons and a quoted semicolon across a line end",
         "\xEF\xBB\xBFtag;port;file\r\n\"A;\r\nB\";/dev/ttyUSB0;a.cfg\r\n",
         QLatin1Char(';'),
         {{2, "/dev/ttyUSB0", "/plans/a.cfg", "A;\nB"}}},
    };
    for (const Case& c : cases) {
        // The second argument is the folder that relative file names are resolved against;
        // /srv/plans/pt201.cfg is absolute and stays as it is.
        const CBatchPlan plan = CBatchPlan::Parse(c.text, QStringLiteral("/plans"));
        ExpectProblems(plan, {}, c.name);
        EXPECT_EQ(plan.m_chSeparator, c.separator) << c.name;
        ExpectRows(plan, c.rows, c.name);
    }
}

TEST(BatchPlan, NamesTheLineOfEveryProblem)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        std::vector<ProblemWant> problems;
        // Rows that survive beside the problems. A bad row is dropped alone and the others are
        // kept, but a bad header leaves no rows at all.
        size_t goodRows;
    };
    const Case cases[] = {
        {"unknown column",
         "# plan\nport,file,tag,site\n/dev/ttyUSB0,a.cfg,T1,north\n",
         {{2, CliText("IDS_CLI_PLAN_UNKNOWN_COLUMN", {QStringLiteral("site")})}},
         0},
        {"no file column",
         "port;tag\n/dev/ttyUSB0;T1\n",
         {{1, CliText("IDS_CLI_PLAN_MISSING_COLUMN", {QStringLiteral("file")})}},
         0},
        {"a column twice",
         "port,file,Port\n",
         {{1, CliText("IDS_CLI_PLAN_COLUMN_TWICE", {QStringLiteral("Port")})}},
         0},
        {"only comments", "# nothing\n\n", {{0, CliText("IDS_CLI_PLAN_NO_HEADER")}}, 0},
        {"a header and no device", "port,file\n# later\n", {{0, CliText("IDS_CLI_PLAN_NO_ROWS")}}, 0},
        {"rows with missing or extra fields and bad bytes",
         "port,file,tag\n"
         ",a.cfg,T1\n"
         "/dev/ttyUSB1,,T2\n"
         "/dev/ttyUSB2,c.cfg,T3,extra\n"
         "/dev/ttyUSB4,e\xff.cfg,T5\n"
         "/dev/ttyUSB5,f.cfg,T6\n",
         {{2, CliText("IDS_CLI_PLAN_NO_PORT")},
          {3, CliText("IDS_CLI_PLAN_NO_FILE")},
          {4, CliText("IDS_CLI_PLAN_EXTRA_FIELDS", {3})},
          {5, CliText("IDS_CLI_PLAN_NOT_UTF8")}},
         1},
        {"a quote that is never closed takes the rest of the plan, and names the line it opened in",
         "port,file,tag\n"
         "/dev/ttyUSB0,a.cfg,T0\n"
         "/dev/ttyUSB3,\"d.cfg,T4\n"
         "/dev/ttyUSB5,f.cfg,T6\n",
         {{3, CliText("IDS_CLI_PLAN_OPEN_QUOTE")}},
         1},
        {"a line that is not UTF-8 inside a quoted field: told once, its row dropped",
         "port,file,tag\r"
         "/dev/ttyUSB0,\"a\r\xfe\rb.cfg\",T0\r"
         "/dev/ttyUSB1,c.cfg,T1\r",
         {{3, CliText("IDS_CLI_PLAN_NOT_UTF8")}},
         1},
        {"every row's problem at once, whatever comes first",
         "tag,port,file\n"
         "A,,a.cfg\n"
         "B,/dev/ttyUSB1,\n"
         "C,,\n",
         {{2, CliText("IDS_CLI_PLAN_NO_PORT")},
          {3, CliText("IDS_CLI_PLAN_NO_FILE")},
          {4, CliText("IDS_CLI_PLAN_NO_PORT")},
          {4, CliText("IDS_CLI_PLAN_NO_FILE")}},
         0},
    };
    for (const Case& c : cases) {
        const CBatchPlan plan = CBatchPlan::Parse(c.text, QStringLiteral("/plans"));
        ExpectProblems(plan, c.problems, c.name);
        EXPECT_EQ(plan.m_vecRows.size(), c.goodRows) << c.name;
        // Expected and actual text both come from CliText, so the comparison above would also pass
        // if both were empty. This check rules that out.
        for (const PLANPROBLEM& p : plan.m_vecProblems)
            EXPECT_FALSE(p.strText.isEmpty()) << c.name;
    }
}

// Tests the record reader directly, without the header, comment and path handling that Parse adds.
TEST(BatchPlan, ReadsOneCsvRecordAndLeavesThePositionAfterIt)
{
    struct Case
    {
        QString text;
        QChar separator;
        bool ok;
        QStringList fields;
        // An index into the text, past the line end that closed the record. For "a,b\r\nc,d" it is
        // 5, since CR LF is consumed as a pair; stopping at 4 would make the LF look like a blank
        // line. An unclosed quote leaves it at the end of the text.
        qsizetype next; // where the record left the position
        // Lets a caller keep its line count right across a record that spans several lines. CR LF
        // counts once, so "x\r\ny\r\nz" gives 2. The field itself keeps its CR LF here, whereas a
        // tag read through Parse holds LF.
        int lineEnds;   // inside quoted fields
    };
    const Case cases[] = {
        {QStringLiteral("a,b,c"), QLatin1Char(','), true, {"a", "b", "c"}, 5, 0},
        {QStringLiteral(" a , b ,"), QLatin1Char(','), true, {"a", "b", ""}, 8, 0},
        {QStringLiteral("a;b,c"), QLatin1Char(';'), true, {"a", "b,c"}, 5, 0},
        {QStringLiteral("\"a;b\";\"\"\"\""), QLatin1Char(';'), true, {"a;b", "\""}, 10, 0},
        {QStringLiteral("  \" x \"  ,y"), QLatin1Char(','), true, {" x ", "y"}, 11, 0},
        {QStringLiteral("a\"b,c"), QLatin1Char(','), true, {"a\"b", "c"}, 5, 0},
        {QStringLiteral("\"open,c"), QLatin1Char(','), false, {}, 7, 0},
        {QString(), QLatin1Char(','), true, {""}, 0, 0},
        // Each line end ends the record outside quotes: LF, CR LF, CR.
        {QStringLiteral("a,b\nc,d"), QLatin1Char(','), true, {"a", "b"}, 4, 0},
        {QStringLiteral("a,b\r\nc,d"), QLatin1Char(','), true, {"a", "b"}, 5, 0},
        {QStringLiteral("a,b\rc,d"), QLatin1Char(','), true, {"a", "b"}, 4, 0},
        // Inside quotes a line end belongs to the field, CR LF as one.
        {QStringLiteral("\"TT-1\nspare\",b\nc"), QLatin1Char(','), true, {"TT-1\nspare", "b"}, 15, 1},
        {QStringLiteral("\"x\r\ny\r\nz\",b"), QLatin1Char(','), true, {"x\r\ny\r\nz", "b"}, 11, 2},
        {QStringLiteral("\"never\nclosed,b\n"), QLatin1Char(','), false, {}, 16, 2},
    };
    for (const Case& c : cases) {
        QStringList fields;
        qsizetype pos = 0;
        // No count can be -1, so a reader that forgets to set the value fails even where 0 is
        // expected.
        int ends = -1;
        EXPECT_EQ(ReadCsvRecord(c.text, &pos, c.separator, &fields, &ends), c.ok) << c.text.toStdString();
        EXPECT_EQ(pos, c.next) << c.text.toStdString();
        EXPECT_EQ(ends, c.lineEnds) << c.text.toStdString();
        // After an unclosed quote the fields are left unchecked; the position and the count of
        // line ends are still compared.
        if (c.ok) {
            EXPECT_EQ(fields, c.fields) << c.text.toStdString();
        }
    }
}

TEST(BatchPlan, ReportNamesStayInTheReportFolder)
{
    struct Case
    {
        QString tag;
        QString port;
        QString stem;
    };
    // The tag wins over the port, and a port gives its last path part. A run of unsuitable
    // characters becomes one underscore, and those at either end are dropped: "TT 101 (spare)"
    // turns into TT_101_spare. Letters outside ASCII stay. If nothing is left, as with "...", the
    // stem is "device". Long tags are cut to 100 characters.
    const Case cases[] = {
        {QStringLiteral("TT-101"), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("TT-101")},
        {QString(), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("ttyUSB0")},
        {QString(), QStringLiteral("COM3"), QStringLiteral("COM3")},
        {QStringLiteral("../x"), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("x")},
        {QStringLiteral("../../etc/passwd"), QString(), QStringLiteral("etc_passwd")},
        {QStringLiteral("a/b\\c:d"), QString(), QStringLiteral("a_b_c_d")},
        {QStringLiteral(".hidden"), QString(), QStringLiteral("hidden")},
        {QStringLiteral("-rf"), QString(), QStringLiteral("rf")},
        {QStringLiteral("..."), QString(), QStringLiteral("device")},
        {QStringLiteral("TT 101 (spare)"), QString(), QStringLiteral("TT_101_spare")},
        {QStringLiteral("温度計 1"), QString(), QStringLiteral("温度計_1")},
        {QStringLiteral("x\x1b[2J\ty"), QString(), QStringLiteral("x_2J_y")},
        {QString(300, QLatin1Char('a')), QString(), QString(100, QLatin1Char('a'))},
    };
    for (const Case& c : cases) {
        BATCHROW row;
        row.strTag = c.tag;
        row.strPort = c.port;
        const QString stem = ReportFileStem(row);
        EXPECT_EQ(stem, c.stem) << c.tag.toStdString();
        // The two rules that hold whatever the tag: without a slash the name cannot lead into
        // another folder, and without a leading dot it is neither ".." nor a hidden file.
        EXPECT_FALSE(stem.contains(QLatin1Char('/')));
        EXPECT_FALSE(stem.startsWith(QLatin1Char('.')));
    }
}

TEST(BatchPlan, SettingColumnsKeepTheirCellsAndUnknownOnesAreRefused)
{
    // Setting columns by key and by caption, quoted, semicolons and CR LF;
    // an empty cell sets nothing, a protecting apostrophe is read off.
    const CBatchPlan plan = CBatchPlan::Parse("\xEF\xBB\xBFtag;file;P51;\"Input/Input type\";Input/User unit\r\n"
                                              "A;a.cfg;5;\"'-5 to +5 V DC\";'=kg\r\n"
                                              "B;b.cfg;;;\r\n",
                                              QStringLiteral("/plans"), nullptr, false);
    // The plan above has no port column. The last argument, false, lets that pass, and its rows
    // come out with an empty port.
    ExpectProblems(plan, {}, "settings");
    // Header names are kept as spelled and in order, with tag and file left out.
    EXPECT_EQ(plan.m_listSettingColumns, QStringList({"P51", "Input/Input type", "Input/User unit"}));
    ExpectRows(plan, {{2, "", "/plans/a.cfg", "A"}, {3, "", "/plans/b.cfg", "B"}}, "settings");
    // Stops the test here if the count is wrong, before the loop below indexes the settings.
    ASSERT_EQ(plan.m_vecRows[0].vecSettings.size(), 3u);
    // The apostrophe in '-5 and '=kg keeps a spreadsheet from taking the cell for a formula; it
    // must not reach the setting's text.
    const char* cells[] = {"5", "-5 to +5 V DC", "=kg"};
    for (int c = 0; c < 3; ++c) {
        // nColumn counts within m_listSettingColumns, not within the CSV record: P51 is the third
        // field of the line but column 0 here.
        EXPECT_EQ(plan.m_vecRows[0].vecSettings[c].nColumn, c);
        EXPECT_EQ(plan.m_vecRows[0].vecSettings[c].strText, QString::fromUtf8(cells[c]));
    }
    // Three empty cells give no entries, rather than three entries with empty text.
    EXPECT_TRUE(plan.m_vecRows[1].vecSettings.empty());

    struct Case
    {
        const char* name;
        QByteArray text;
        std::vector<ProblemWant> problems;
    };
    QByteArray wide = "port,file";
    // Together with port and file this makes kMaxColumns + 1 columns, one too many. The repeated
    // P51 would also be a column named twice, but the case expects the count to be the sole
    // problem.
    for (int c = 0; c < CBatchPlan::kMaxColumns - 1; ++c)
        wide += ",P51";
    const Case cases[] = {
        {"a column of no model",
         "port,file,Input/Input scael 0%\nCOM1,a.cfg,1\n",
         {{1, CliText("IDS_CLI_PLAN_UNKNOWN_COLUMN", {"Input/Input scael 0%"})}}},
        {"a column named twice",
         "port,file,P51,p51\nCOM1,a.cfg,1,2\n",
         {{1, CliText("IDS_CLI_PLAN_COLUMN_TWICE", {"p51"})}}},
        {"too many columns",
         wide + "\nCOM1,a.cfg\n",
         {{1, CliText("IDS_CLI_PLAN_TOO_MANY_COLUMNS", {CBatchPlan::kMaxColumns + 1, CBatchPlan::kMaxColumns})}}},
        // Without ports only plan make reads it; a batch needs them.
        {"no port column for a batch", "file,P51\na.cfg,1\n", {{1, CliText("IDS_CLI_PLAN_MISSING_COLUMN", {"port"})}}},
    };
    for (const Case& c : cases) {
        // Called without the last two arguments, Parse requires a port column, which is why
        // "file,P51" is refused here although a plan without ports passed above.
        const CBatchPlan refused = CBatchPlan::Parse(c.text, QStringLiteral("/plans"));
        ExpectProblems(refused, c.problems, c.name);
        EXPECT_TRUE(refused.m_vecRows.empty()) << c.name;
    }
}
