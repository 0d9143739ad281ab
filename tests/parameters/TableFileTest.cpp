/*
 * Reads and writes point tables through CTableFile, which keeps x and y as the number in the text
 * times 10000, so 100 becomes 1000000. A read searches for the line that opens the block, gathers
 * points up to the closing brace and passes over lines that give none. It fails as a whole for a
 * value out of range, a 112th point, fewer than two points or a block without its start or end.
 * The tests place bytes in a temporary folder and compare the resulting vectors, file bytes or
 * failure text with what is expected.
 */
#include "parameters/TableFile.h"

#include "platform/Exception.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using TestSupport::FailureOf;
using TestSupport::Message;

namespace
{
class TableFileTest : public ::testing::Test
{
protected:
    QString Path(const char* name = "table.txt") const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Truncating lets one test put several texts at the same path in turn. The file is closed when
    // f goes out of scope, so the bytes are on hand before a reader opens the path.
    QString Put(const QByteArray& bytes, const char* name = "table.txt") const
    {
        const QString path = Path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    // Reads bytes; the failure text, or "" on success.
    QString ReadText(const QByteArray& bytes, CTableFile* table) const
    {
        const QString path = Put(bytes);
        // FailureOf gives a marker text when nothing was thrown. Turning it into an empty string
        // lets callers compare success with QString().
        return FailureOf([&] { table->Read(path); }).replace(QStringLiteral("<no failure>"), QString());
    }

    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // The test framework builds a new fixture for each test, so each one starts with an empty
    // folder that is removed afterwards.
    QTemporaryDir m_dir;
};

using Points = std::vector<double>;

// x runs from 0 to 99 and then starts again, so tables of more than 100 points hold x values that
// fall back. Reading accepts them, as rising order is checked separately by FirstNonRisingPoint.
QByteArray PointLines(int count, const char* value = "50")
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += QByteArray::number(i % 100) + ", " + value + "\n";
    return lines;
}
} // namespace

TEST_F(TableFileTest, ReadsTheBlockAfterACommentLine)
{
    CTableFile table;
    EXPECT_EQ(ReadText("// linearization of the probe\n{\n0, 0\n100, 100\n}\n", &table), QString());
    EXPECT_EQ(table.m_vecX, (Points{0, 1000000}));
    EXPECT_EQ(table.m_vecY, (Points{0, 1000000}));
}

TEST_F(TableFileTest, SkipsMalformedPointLinesAndDropsTheThirdDecimal)
{
    CTableFile table;
    const QByteArray text = "lines before the block are ignored, 12, 13\n"
                            "  \t/ a comment, 1, 2\n"
                            "\t  {  anything after the brace\n"
                            "12.345, 50\n"
                            "abc, 5\n"
                            "1;2\n"
                            "1,2,3\n"
                            ", 5\n"
                            "\t // a comment inside\n"
                            "\n"
                            "   \t\n"
                            "  7.5 ignored after a blank,  -2.25 this too\n"
                            "1, \t2\n"         // a tab before a value
                            "1x, 2\n"          // no blank after the number
                            "-, 2\n"           // a sign without digits
                            "  ,  \n"          // both values blank
                            "99999999999, 1\n" // beyond any number the scale holds
                            "}\n"
                            "7, 7\n"; // after the block: never read
    EXPECT_EQ(ReadText(text, &table), QString());
    // Four lines give points. 12.345 is cut to 12.34 and stored as 123400, a missing value as in
    // ", 5" counts as 0, text after a number and a blank is dropped, and two blank values give the
    // point 0, 0.
    EXPECT_EQ(table.m_vecX, (Points{123400, 0, 75000, 0}));
    EXPECT_EQ(table.m_vecY, (Points{500000, 50000, -22500, 0}));
}

TEST_F(TableFileTest, ValuesBeyondMinusFiveToOneHundredFiveFailTheWholeRead)
{
    const QString outside = Message("IDS_TFE_MSG03");
    struct Case
    {
        const char* line;
        bool ok;
    };
    // The third decimal is cut before the range is checked, so 105.009 passes as 105.00 while
    // 105.01 fails. Both limits themselves are allowed.
    const Case cases[] = {
        {"105.00, 0", true},  {"-5.00, 0", true},  {"0, 105", true},      {"0, -5", true},
        {"105.01, 0", false}, {"-5.01, 0", false}, {"0, 105.01", false},  {"0, -5.01", false},
        {"105.009, 0", true}, {"-5.009, 0", true}, {"1000000, 0", false}, {"0, -1000000", false},
    };
    for (const Case& c : cases) {
        CTableFile table;
        // The point 0, 0 comes first so that an accepted line makes up the two points a table
        // needs, and the case line alone decides the outcome.
        const QString failure = ReadText(QByteArray("{\n0, 0\n") + c.line + "\n}\n", &table);
        if (c.ok)
            EXPECT_EQ(failure, QString()) << c.line;
        else
            EXPECT_EQ(failure, outside) << c.line;
    }
}

TEST_F(TableFileTest, HoldsAtMost111Points)
{
    CTableFile table;
    EXPECT_EQ(ReadText("{\n" + PointLines(111) + "}\n", &table), QString());
    EXPECT_EQ(table.m_vecX.size(), 111u);
    EXPECT_EQ(table.m_vecY.size(), 111u);
    // Point 110 has x = 110 % 100 = 10, stored as 100000.
    EXPECT_EQ(table.m_vecX[110], 100000.0);
    // Skipped lines do not count; the 112th valid one does, before its range.
    EXPECT_EQ(ReadText("{\n" + PointLines(111) + "junk\nx, 1\n}\n", &table), QString());
    EXPECT_EQ(ReadText("{\n" + PointLines(111) + "1, 1\n}\n", &table), Message("IDS_TFE_MSG04"));
    EXPECT_EQ(ReadText("{\n" + PointLines(111) + "1, 500\n}\n", &table), Message("IDS_TFE_MSG04"));
}

TEST_F(TableFileTest, BlockMustBeStartedEndedAndHoldTwoPoints)
{
    // The same message stands for a badly framed or too short block and for a value out of range,
    // so the text alone does not tell these causes apart.
    const QString invalid = Message("IDS_TFE_MSG03");
    const char* texts[] = {
        "{\n0, 0\n100, 100\n",    // no block end
        "0, 0\n100, 100\n}\n",    // no block start
        "{\n0, 0\n}\n",           // one point
        "{\n}\n",                 // none
        "",                       // an empty file
        "}\n{\n0, 0\n100, 100\n", // the end before the start is an ignored line
    };
    for (const char* text : texts) {
        CTableFile table;
        EXPECT_EQ(ReadText(text, &table), invalid) << text;
    }
}

TEST_F(TableFileTest, ReadsLfAndCrLfFilesAndAFinalLineWithoutItsEnd)
{
    // The third text begins with a UTF-8 byte order mark, which must not keep the opening brace
    // from being found, and it has no blank after the commas.
    for (const QByteArray& text : {QByteArray("{\r\n-5, 0\r\n105, 100\r\n}\r\n"), QByteArray("{\n-5, 0\n105, 100\n}"),
                                   QByteArray("\xEF\xBB\xBF{\r\n-5,0\r\n105,100\r\n}")}) {
        CTableFile table;
        EXPECT_EQ(ReadText(text, &table), QString()) << text.toStdString();
        EXPECT_EQ(table.m_vecX, (Points{-50000, 1050000}));
        EXPECT_EQ(table.m_vecY, (Points{0, 1000000}));
    }
}

TEST_F(TableFileTest, WritesTheBlockWithTwoDecimalsAndCrLf)
{
    CTableFile table;
    table.m_vecX = {-50000, 1050000};
    table.m_vecY = {0, 1000000};
    table.Write(Path());
    // The line ends are CR LF on every platform, and the comma is followed by one blank.
    EXPECT_EQ(ReadAll(Path()), QByteArray("{\r\n-5.00, 0.00\r\n105.00, 100.00\r\n}\r\n"));

    // Values between hundredths are cut, as the set's integers are shown.
    table.m_vecX = {123456.9, 500000};
    table.m_vecY = {99.0, -12345};
    table.Write(Path());
    // Cutting goes towards zero for either sign: 123456.9 is written as 12.34, 99 as 0.00 and
    // -12345 as -1.23, not -1.24.
    EXPECT_EQ(ReadAll(Path()), QByteArray("{\r\n12.34, 0.00\r\n50.00, -1.23\r\n}\r\n"));

    // A table without points still writes its two braces, although a read would refuse such a
    // block for lack of points.
    CTableFile empty;
    empty.Write(Path());
    EXPECT_EQ(ReadAll(Path()), QByteArray("{\r\n}\r\n"));
}

TEST_F(TableFileTest, AWrittenTableReadsBackTheSame)
{
    CTableFile table;
    for (int i = 0; i < 111; ++i) {
        // x covers the full range from -50000 to 1050000. The steps of 10000 and 9500 are
        // multiples of 100, so two decimals lose nothing and the vectors can be compared exactly.
        table.m_vecX.push_back(-50000 + i * 10000);
        table.m_vecY.push_back(1050000 - i * 9500);
    }
    table.Write(Path());
    CTableFile back;
    back.Read(Path());
    EXPECT_EQ(back.m_vecX, table.m_vecX);
    EXPECT_EQ(back.m_vecY, table.m_vecY);
}

TEST_F(TableFileTest, FilesThatCannotBeOpenedOrCreated)
{
    const QString cannot = Message("IDS_TFE_MSG01");
    CTableFile table;
    table.m_vecX = {0, 1000000};
    table.m_vecY = {0, 1000000};
    EXPECT_EQ(FailureOf([&] { CTableFile().Read(Path("missing.txt")); }), cannot);
    // A folder and an empty path have to end in the same message as a missing file.
    EXPECT_EQ(FailureOf([&] { CTableFile().Read(m_dir.path()); }), cannot);
    EXPECT_EQ(FailureOf([&] { CTableFile().Read(QString()); }), cannot);
    // A FIFO would block the reader until someone writes into it.
    const QString fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(FailureOf([&] { CTableFile().Read(fifo); }), cannot);

    EXPECT_EQ(FailureOf([&] { table.Write(m_dir.path()); }), cannot);
    EXPECT_EQ(FailureOf([&] { table.Write(Path("no-such-folder/table.txt")); }), cannot);
    EXPECT_EQ(FailureOf([&] { table.Write(fifo); }), cannot);
    EXPECT_EQ(FailureOf([&] { table.Write(QString()); }), cannot);
    // Refused writes may leave no file behind, not even a temporary one. The FIFO does not show up
    // in this list because QDir::Files passes over system entries.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(TableFileTest, AFailedWriteKeepsThePreviousFile)
{
    const QString path = Put("{\n0, 0\n100, 100\n}\n");
    CTableFile table;
    // At no less than 12 bytes a line, 111 points come to far more than the 64 bytes allowed
    // below, so the write has to fail partway.
    for (int i = 0; i < 111; ++i) {
        table.m_vecX.push_back(i * 9000);
        table.m_vecY.push_back(i * 9000);
    }
    // A disk that fills up: the file-size limit fails the write for any
    // user, root included.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process. With the signal ignored, the write that passes the
    // limit returns an error instead, which Write can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Just the soft limit is lowered, so the old value can be set again without special rights.
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    const QString failure = FailureOf([&] { table.Write(path); });
    // The limit holds for the whole process, so it is lifted before any check runs that might
    // write output of its own.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(failure, Message("IDS_TFE_MSG02"));
    EXPECT_EQ(ReadAll(path), QByteArray("{\n0, 0\n100, 100\n}\n"));
    // The previous bytes are still there, and no half-written file may remain beside them.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("table.txt")});
}

TEST_F(TableFileTest, LinesBeyondTheLengthLimitStillFrameTheBlockButGiveNoPoint)
{
    const QByteArray pad(CTableFile::kMaxLineLength, ' ');
    CTableFile table;
    const QByteArray text = "/" + QByteArray(100000, 'c') + "\n"                           // a long comment
                            + "{" + QByteArray(100000, 'x') + "\n"                         //
                            + "1, 1\n"                                                     //
                            + "2, 2 " + QByteArray(CTableFile::kMaxLineLength, 'z') + "\n" //
                            + "3, 3" + pad.left(CTableFile::kMaxLineLength - 4) + "\n"     // just fits
                            + "4, 4\n"                                                     //
                            + "}" + QByteArray(100000, 'y') + "\n";
    EXPECT_EQ(ReadText(text, &table), QString());
    // The overlong lines with the braces still open and close the block, but "2, 2" followed by
    // more than the limit is dropped. "3, 3" is four characters long and is padded to exactly
    // kMaxLineLength, so it counts.
    EXPECT_EQ(table.m_vecX, (Points{10000, 30000, 40000}));
}

TEST_F(TableFileTest, AnyBytesEndInAMessageOrAValidTable)
{
    const QStringList messages = {Message("IDS_TFE_MSG01"), Message("IDS_TFE_MSG02"), Message("IDS_TFE_MSG03"),
                                  Message("IDS_TFE_MSG04")};
    std::vector<QByteArray> inputs;
    inputs.push_back(QByteArray(10 * 1024 * 1024, 'A'));                  // one very long line
    inputs.push_back("{\n" + QByteArray(3 * 1024 * 1024, '1') + ", 1\n"); // a huge number, no end
    static const char kNul[] = "{\n0, 0\0\n1\0, 1\n5, 5\n6, 6\n}\n";
    // The length is given explicitly because a plain string constructor would stop at the first
    // NUL. Taking one off leaves out the terminator of the literal.
    inputs.push_back(QByteArray(kNul, sizeof kNul - 1));                  // NUL bytes
    inputs.push_back("{\n" + PointLines(10000) + "}\n");                  // 10,000 lines
    inputs.push_back("{\n" + PointLines(10000, "x") + "1, 1\n2, 2\n}\n"); // 10,000 skipped lines
    // The fixed seed yields the same inputs in each run, so a failing input can be produced again.
    QRandomGenerator random(20240611);
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes(static_cast<int>(random.bounded(1, 4096)), '\0');
        for (char& b : bytes) {
            // Mostly the characters of a table, so that some files get far.
            static const char kAlphabet[] = "{}/,.- \t\r\n0123456789";
            // One byte in four may have any value. The others come from the alphabet, whose
            // terminator is left out by the minus one.
            b = random.bounded(4) == 0 ? static_cast<char>(random.bounded(256))
                                       : kAlphabet[random.bounded(static_cast<int>(sizeof kAlphabet - 1))];
        }
        // About half of the inputs get an opening brace up front, as random bytes would seldom
        // reach the code that handles points.
        inputs.push_back((random.bounded(2) ? "{\n" : "") + bytes);
    }
    int valid = 0;
    for (const QByteArray& bytes : inputs) {
        CTableFile table;
        const QString failure = ReadText(bytes, &table);
        if (!failure.isEmpty()) {
            EXPECT_TRUE(messages.contains(failure)) << failure.toStdString();
            continue;
        }
        ++valid;
        ASSERT_EQ(table.m_vecX.size(), table.m_vecY.size());
        EXPECT_GE(table.m_vecX.size(), 2u);
        EXPECT_LE(table.m_vecX.size(), 111u);
        for (size_t p = 0; p < table.m_vecX.size(); ++p) {
            for (double v : {table.m_vecX[p], table.m_vecY[p]}) {
                EXPECT_GE(v, -50000.0);
                EXPECT_LE(v, 1050000.0);
                // Two decimals at a scale of 10000 make every stored value a multiple of 100.
                EXPECT_EQ(std::fmod(v, 100.0), 0.0);
            }
        }
    }
    EXPECT_GE(valid, 2); // the NUL file and the one after 10,000 skipped lines
}

// A read tells how many lines inside the block gave no point, and which was
// the first (its number in the file and its text); lines outside the block,
// blank lines and comments are not counted.
TEST_F(TableFileTest, ReadCountsTheLinesItSkipsAndKeepsTheFirst)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        int skipped;
        int firstLine;
        const char* firstText;
    };
    const QByteArray longLine = "1" + QByteArray(CTableFile::kMaxLineLength + 10, '0') + ", 5\n";
    const Case cases[] = {
        {"clean", "// a table\nheader line\n{\n0, 0\n\n/ note\n100, 100\n}\n", 0, 0, ""},
        {"no comma", "{\n0, 0\n50 50\n100, 100\n}\n", 1, 3, "50 50"},
        {"not numbers", "title\n{\n0, 0\nabc, 5\n1;2\n1,2,3\n100, 100\n}\n", 3, 4, "abc, 5"},
        {"tab before a value", "{\n0, 0\n5,\t6\n100, 100\n}\n", 1, 3, "5,\t6"},
        {"CR LF lines", "{\r\n0, 0\r\n  x y  \r\n100, 100\r\n}\r\n", 1, 3, "x y"},
        {"too long", "{\n0, 0\n" + longLine + "100, 100\n}\n", 1, 3, nullptr},
    };
    for (const Case& c : cases) {
        CTableFile table;
        EXPECT_EQ(ReadText(c.text, &table), QString()) << c.name;
        EXPECT_EQ(table.m_nSkippedLines, c.skipped) << c.name;
        EXPECT_EQ(table.m_nFirstSkippedLine, c.firstLine) << c.name;
        // A null text marks the overlong line, of which just the beginning is compared.
        if (c.firstText)
            EXPECT_EQ(table.m_strFirstSkippedLine, QString::fromLatin1(c.firstText)) << c.name;
        else
            EXPECT_TRUE(table.m_strFirstSkippedLine.startsWith(QStringLiteral("1000"))) << c.name;
        EXPECT_EQ(table.m_vecX.size(), 2u) << c.name;
    }
    // A second read starts counting anew.
    CTableFile table;
    ReadText("{\n0, 0\nbad\n100, 100\n}\n", &table);
    // Without a count of 1 from the first read, the zeros below would not show that the second
    // read resets anything.
    ASSERT_EQ(table.m_nSkippedLines, 1);
    ReadText("{\n0, 0\n100, 100\n}\n", &table);
    EXPECT_EQ(table.m_nSkippedLines, 0);
    EXPECT_EQ(table.m_nFirstSkippedLine, 0);
    EXPECT_EQ(table.m_strFirstSkippedLine, QString());
}

TEST(TableFile, FirstNonRisingPointFindsTheFirstXNotAboveThePreviousOne)
{
    struct Case
    {
        Points x;
        int point;
    };
    // The result is the index of the later point of the offending pair, so {0, 500000, 400000,
    // ...} gives 2. Lists with fewer than two points have no pair and give -1.
    const Case cases[] = {
        {{}, -1},
        {{5}, -1},
        {{0, 1000000}, -1},
        {{-50000, 0, 1, 1050000}, -1},
        {{0, 0}, 1},                       // equal is not rising
        {{0, 500000, 400000, 1000000}, 2}, // falls back
        {{0, 100, 100, 50}, 2},            // the first of two
        {{100, 0}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTableFile::FirstNonRisingPoint(c.x), c.point) << c.x.size();
        // The member form works on the table's own m_vecX and has to agree with the static one.
        CTableFile table;
        table.m_vecX = c.x;
        EXPECT_EQ(table.FirstNonRisingPoint(), c.point);
    }
}
