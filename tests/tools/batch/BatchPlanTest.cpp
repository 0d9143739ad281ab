// The plan of a batch: its CSV forms, its problems and the report names
// made from its rows.
#include "BatchPlan.h"
#include "CliOptions.h"

#include <gtest/gtest.h>

namespace
{
// What a parsed row must hold. The texts are UTF-8 literals, turned into QString only when
// compared, so a case can spell out a Japanese tag directly.
struct RowWant
{
    int line;
    const char* port;
    const char* file; // absolute
    const char* tag;
};

struct ProblemWant
{
    // 0 stands for a problem of the plan as a whole, such as a missing header, which belongs to no
    // single line.
    int line;
    QString text;
};

// A wrong row count ends this helper before the loop can index past either list, but the calling
// test goes on to its next case. The name is streamed so that a failure tells which case it came
// from.
void ExpectRows(const CBatchPlan& plan, const std::vector<RowWant>& want, const std::string& name)
{
    ASSERT_EQ(plan.m_vecRows.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        const BATCHROW& row = plan.m_vecRows[i];
        EXPECT_EQ(row.nLine, want[i].line) << name << " row " << i;
        EXPECT_EQ(row.strPort, QString::fromUtf8(want[i].port)) << name << " row " << i;
        EXPECT_EQ(row.strFilePath, QString::fromUtf8(want[i].file)) << name << " row " << i;
        EXPECT_EQ(row.strTag, QString::fromUtf8(want[i].tag)) << name << " row " << i;
    }
}

// Problems are compared by position, so they must come in the order of the list. An empty list
// demands a plan without problems.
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
    };
    for (const Case& c : cases) {
        const CBatchPlan plan = CBatchPlan::Parse(c.text, QStringLiteral("/plans"));
        ExpectProblems(plan, {}, c.name);
        // Parse is not told the separator; it has to find it from the text itself.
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
        // How many rows survive beside the problems. It is 0 in the cases where the header is at
        // fault, even with a well-formed device row below it.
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
        {"rows with missing or extra fields, an open quote and bad bytes",
         "port,file,tag\n"
         ",a.cfg,T1\n"
         "/dev/ttyUSB1,,T2\n"
         "/dev/ttyUSB2,c.cfg,T3,extra\n"
         "/dev/ttyUSB3,\"d.cfg,T4\n"
         "/dev/ttyUSB4,e\xff.cfg,T5\n"
         "/dev/ttyUSB5,f.cfg,T6\n",
         {{2, CliText("IDS_CLI_PLAN_NO_PORT")},
          {3, CliText("IDS_CLI_PLAN_NO_FILE")},
          {4, CliText("IDS_CLI_PLAN_EXTRA_FIELDS", {3})},
          {5, CliText("IDS_CLI_PLAN_OPEN_QUOTE")},
          {6, CliText("IDS_CLI_PLAN_NOT_UTF8")}},
         1},
    };
    for (const Case& c : cases) {
        const CBatchPlan plan = CBatchPlan::Parse(c.text, QStringLiteral("/plans"));
        ExpectProblems(plan, c.problems, c.name);
        EXPECT_EQ(plan.m_vecRows.size(), c.goodRows) << c.name;
        // The wanted texts come from CliText as well, so two empty texts would compare equal. This
        // catches a problem that has nothing to say.
        for (const PLANPROBLEM& p : plan.m_vecProblems)
            EXPECT_FALSE(p.strText.isEmpty()) << c.name;
    }
}

TEST(BatchPlan, SplitsCsvLines)
{
    struct Case
    {
        QString line;
        QChar separator;
        bool ok;
        QStringList fields;
    };
    // A quote opens a quoted field only where the field begins, after blanks if there are some; in
    // a"b it is an ordinary character. Inside quotes, a doubled quote stands for one, so four
    // quotes in a row give a single quote. A separator at the end adds an empty field, and an
    // empty line gives one empty field, not none.
    const Case cases[] = {
        {QStringLiteral("a,b,c"), QLatin1Char(','), true, {"a", "b", "c"}},
        {QStringLiteral(" a , b ,"), QLatin1Char(','), true, {"a", "b", ""}},
        {QStringLiteral("a;b,c"), QLatin1Char(';'), true, {"a", "b,c"}},
        {QStringLiteral("\"a;b\";\"\"\"\""), QLatin1Char(';'), true, {"a;b", "\""}},
        {QStringLiteral("  \" x \"  ,y"), QLatin1Char(','), true, {" x ", "y"}},
        {QStringLiteral("a\"b,c"), QLatin1Char(','), true, {"a\"b", "c"}},
        {QStringLiteral("\"open,c"), QLatin1Char(','), false, {}},
        {QString(), QLatin1Char(','), true, {""}},
    };
    for (const Case& c : cases) {
        QStringList fields;
        EXPECT_EQ(SplitCsvLine(c.line, c.separator, &fields), c.ok) << c.line.toStdString();
        // After a failed split the test asks nothing of the list's content.
        if (c.ok) {
            EXPECT_EQ(fields, c.fields) << c.line.toStdString();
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
    // The tag names the report, and without one the last part of the port's path does. A run of
    // other characters becomes one underscore and is dropped at either end: in "TT 101 (spare)"
    // the blank and bracket together give one underscore and the closing bracket vanishes. Letters
    // of other scripts stay. "..." leaves nothing, so the name falls back to device, and 300
    // letters are cut to 100.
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
        // Checked apart from the wanted stem, so the rule holds for later cases too: a slash would
        // lead into another folder, and a leading dot would hide the file on Unix.
        EXPECT_FALSE(stem.contains(QLatin1Char('/')));
        EXPECT_FALSE(stem.startsWith(QLatin1Char('.')));
    }
}
