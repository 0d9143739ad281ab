// orvanto-cli table export / import as a user runs them: a child process
// on parameter and table files in a temporary folder.
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParTypeV.h"
#include "platform/MessageFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// What one child run left behind. The exit code stays -1 when the child timed out or did not exit
// normally, so a test expecting 0, 2 or 4 fails instead of reading a stale success.
struct TableRun
{
    int nExitCode = -1;
    QString strOut;
    QString strErr;
};

// Runs the child to its end and hands back both output streams. A child still unfinished after the
// wait is recorded as a non-fatal failure, and the caller goes on with an empty result whose exit
// code is -1.
TableRun RunCli(const QStringList& args)
{
    QTemporaryDir profile; // neither the user's nor another test's settings
    QProcess process;
    // The child inherits the whole environment except its settings folder. The environment has to
    // be in place before start(), and the temporary profile lives until this function returns, by
    // which time the child has ended.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.path());
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvanto-cli"), args);
    TableRun run;
    // waitForFinished also returns false when the program could not be started, so a missing
    // orvanto-cli beside the test binary is reported here too. After kill() the second wait reaps
    // the child before the QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "orvanto-cli did not finish: " << args.join(QLatin1Char(' ')).toStdString();
        return run;
    }
    // exitCode() has meaning only after a normal exit, so a crash is turned into -1.
    run.nExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.strOut = QString::fromUtf8(process.readAllStandardOutput());
    run.strErr = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The table number is passed as text, exactly as it would be typed. Command lines with missing,
// extra or misplaced arguments cannot be expressed here and go to RunCli directly.
TableRun RunTable(const char* action, const QString& parameterFile, const char* table, const QString& tableFile)
{
    return RunCli(
        {QStringLiteral("table"), QString::fromLatin1(action), parameterFile, QString::fromLatin1(table), tableFile});
}

// Builds the expected message from the same text resources in the test process, so the tests
// compare whole messages without repeating their wording.
QString English(const char* key, std::initializer_list<CFormatArg> args = {})
{
    return FormatMessageText(LangText(QString::fromLatin1(key)), args);
}

// A file that cannot be opened gives the same empty array as an empty file, so compare with
// content known to be non-empty, or check existence separately.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT leaves only this helper: the test is marked as failed but its next statements still
// run. The file is closed on return, so a child started afterwards sees all the bytes.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A type V set whose table t is in use with an S-curve of size points; the
// points after them are 0, as the program leaves them.
std::unique_ptr<CParTypeV> SetWithSCurve(int t, int size)
{
    auto set = std::make_unique<CParTypeV>();
    set->m_anTableEnable[t] = 1;
    set->m_anTableSize[t] = size;
    for (int p = 0; p < CParTypeV::kPoints; ++p) {
        const bool used = p < size;
        // size must be at least 2, because the points are spread evenly from 0 to 100 over size -
        // 1 steps. With 21 points, point 10 lies at 100 * 10 / 20 = 50.
        const double x = 100.0 * p / (size - 1);
        const double y = 100.0 / (1.0 + std::exp(-(x - 50.0) / 10.0));
        // Values are stored as ten-thousandths and rounded here to whole hundredths, so the two
        // decimals of a table file lose nothing. Point 0 has y = 100 / (1 + e^5) = 0.669, which
        // rounds to 67 hundredths and is stored as 6700, exported as 0.67.
        set->m_anTableX[t][p] = used ? static_cast<int>(std::lround(x * 100)) * 100 : 0;
        set->m_anTableY[t][p] = used ? static_cast<int>(std::lround(y * 100)) * 100 : 0;
    }
    return set;
}

// Reads the file into a fresh set, so what a test then checks comes from the file the child wrote
// and not from a set already in memory.
std::unique_ptr<CParTypeV> Load(const QString& path)
{
    auto set = std::make_unique<CParTypeV>();
    set->LoadFile(path);
    return set;
}
} // namespace

TEST(CliTable, ExportThenImportOfTheSameTableLeavesTheParameterFileAsItWas)
{
    QTemporaryDir dir;
    const QString parameters = dir.filePath(QStringLiteral("device.cfg"));
    const QString table = dir.filePath(QStringLiteral("curve.txt"));
    SetWithSCurve(2, 21)->SaveFile(parameters);
    // The reference is taken from the file as the program itself saves it, so the later
    // comparisons are byte for byte, covering format as well as values.
    const QByteArray before = ReadFile(parameters);

    const TableRun exported = RunTable("export", parameters, "2", table);
    ASSERT_EQ(exported.nExitCode, 0) << exported.strErr.toStdString();
    EXPECT_EQ(exported.strOut.trimmed(), English("IDS_CLI_TABLE_EXPORTED", {2, parameters, 21, table}));
    const QList<QByteArray> lines = ReadFile(table).split('\n');
    // Fatal on purpose: the indexed checks below would run past the list if the file were shorter.
    ASSERT_EQ(lines.size(), 24); // "{", 21 points, "}" and the end after the last line end
    // Splitting at the line feed leaves the carriage return on each line, which pins the exported
    // line ends to CR LF.
    EXPECT_EQ(lines[0], QByteArray("{\r"));
    EXPECT_EQ(lines[1], QByteArray("0.00, 0.67\r"));
    EXPECT_EQ(lines[11], QByteArray("50.00, 50.00\r"));
    EXPECT_EQ(lines[21], QByteArray("100.00, 99.33\r"));
    EXPECT_EQ(lines[22], QByteArray("}\r"));
    EXPECT_EQ(ReadFile(parameters), before);

    const TableRun imported = RunTable("import", parameters, "2", table);
    ASSERT_EQ(imported.nExitCode, 0) << imported.strErr.toStdString();
    EXPECT_EQ(imported.strOut.trimmed(), English("IDS_CLI_TABLE_IMPORTED", {2, parameters, 21, table}));
    // The import rewrites the same size, the same two-decimal points and zeros after them, so not
    // one byte may differ.
    EXPECT_EQ(ReadFile(parameters), before);
}

TEST(CliTable, ImportSetsTheSizeAndClearsTheLaterPointsOfThatTableOnly)
{
    QTemporaryDir dir;
    const QString parameters = dir.filePath(QStringLiteral("device.cfg"));
    const QString table = dir.filePath(QStringLiteral("three.txt"));
    // Table 1 starts with 30 points and gets 3, so points 3 to 29 hold old values that the import
    // has to clear.
    auto original = SetWithSCurve(1, 30);
    // A second table in use, with a recognisable value, would show an import that touched more
    // than table 1.
    original->m_anTableEnable[4] = 1;
    original->m_anTableSize[4] = 3;
    original->m_anTableX[4][2] = 777700;
    original->SaveFile(parameters);
    // Prepared in a spreadsheet: a title row, LF line ends.
    WriteFile(table, "Probe 7 linearization\n{\n-5,0\n50.5,80.25\n105,100\n}\n");

    const TableRun run = RunTable("import", parameters, "1", table);
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    const auto loaded = Load(parameters);
    EXPECT_EQ(loaded->m_anTableSize[1], 3);
    // The file's -5 becomes -5 * 10000 = -50000, and 50.5 becomes 505000. An x below 0 or above
    // 100 is accepted here, as are numbers without decimals.
    EXPECT_EQ(loaded->m_anTableX[1][0], -50000);
    EXPECT_EQ(loaded->m_anTableX[1][1], 505000);
    EXPECT_EQ(loaded->m_anTableY[1][1], 802500);
    EXPECT_EQ(loaded->m_anTableY[1][2], 1000000);
    for (int p = 3; p < CParTypeV::kPoints; ++p)
        EXPECT_TRUE(loaded->m_anTableX[1][p] == 0 && loaded->m_anTableY[1][p] == 0) << p;
    // Every other row as it was.
    original->m_anTableSize[1] = 3;
    // The imported points are copied into the original set, so the byte comparison below judges
    // everything else in the file: the other tables and all remaining settings.
    for (int p = 0; p < CParTypeV::kPoints; ++p) {
        original->m_anTableX[1][p] = loaded->m_anTableX[1][p];
        original->m_anTableY[1][p] = loaded->m_anTableY[1][p];
    }
    const QString expected = dir.filePath(QStringLiteral("expected.cfg"));
    original->SaveFile(expected);
    EXPECT_EQ(ReadFile(parameters), ReadFile(expected));
}

TEST(CliTable, ABadTableFileLeavesTheParameterFileUntouched)
{
    QTemporaryDir dir;
    const QString parameters = dir.filePath(QStringLiteral("device.cfg"));
    SetWithSCurve(0, 11)->SaveFile(parameters);
    const QByteArray before = ReadFile(parameters);

    QByteArray tooMany = "{\n";
    // The remainder keeps x between 0 and 99, so the values stay in range and the number of rows,
    // 112, is what must be refused.
    for (int i = 0; i < 112; ++i)
        tooMany += QByteArray::number(i % 100) + ", 50\n";
    tooMany += "}\n";
    const QString many = dir.filePath(QStringLiteral("many.txt"));
    WriteFile(many, tooMany);
    const QString binary = dir.filePath(QStringLiteral("binary.txt"));
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end. The literal is split after \x7f because E is a hex digit and would otherwise be read as
    // part of the escape.
    WriteFile(binary, QByteArray("\x7f"
                                 "ELF\x02\x01\x01\0\0\0{\n1, 1\n\0\xff\n",
                                 21));
    const QString unended = dir.filePath(QStringLiteral("unended.txt"));
    // The closing brace is missing, so a file cut off in the middle must not be taken for a
    // shorter table.
    WriteFile(unended, "{\n0, 0\n100, 100\n");
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    // A y of 105.01 is just beyond the 105 that the import test above has accepted for x.
    WriteFile(outside, "{\n0, 0\n100, 105.01\n}\n");
    struct Case
    {
        QString path;
        const char* key;
    };
    // Three kinds of failure are told apart: too many points, content that is no valid table, and
    // a path that cannot be read as a file, here a folder and a missing name.
    const Case cases[] = {
        {many, "IDS_TFE_MSG04"},       {binary, "IDS_TFE_MSG03"},
        {unended, "IDS_TFE_MSG03"},    {outside, "IDS_TFE_MSG03"},
        {dir.path(), "IDS_TFE_MSG01"}, {dir.filePath(QStringLiteral("absent.txt")), "IDS_TFE_MSG01"},
    };
    for (const Case& c : cases) {
        const TableRun run = RunTable("import", parameters, "0", c.path);
        EXPECT_EQ(run.nExitCode, 4) << c.key;
        EXPECT_TRUE(run.strOut.isEmpty()) << run.strOut.toStdString();
        EXPECT_EQ(run.strErr.trimmed(), LangMessage(QString::fromLatin1(c.key))) << c.path.toStdString();
        EXPECT_EQ(ReadFile(parameters), before) << c.key;
    }
    // The wildcard would also match a temporary or backup file named after the parameter file, so
    // a refused import must leave nothing beside it.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("device.cfg*")}, QDir::Files),
              QStringList{QStringLiteral("device.cfg")});
}

TEST(CliTable, FilesThatCannotServeAreFileFailures)
{
    QTemporaryDir dir;
    const QString parameters = dir.filePath(QStringLiteral("device.cfg"));
    SetWithSCurve(0, 11)->SaveFile(parameters);
    const QString table = dir.filePath(QStringLiteral("table.txt"));
    WriteFile(table, "{\n0, 0\n100, 100\n}\n");

    // Exporting into a folder, or where no folder is.
    TableRun run = RunTable("export", parameters, "0", dir.path());
    EXPECT_EQ(run.nExitCode, 4);
    EXPECT_EQ(run.strErr.trimmed(), LangMessage(QStringLiteral("IDS_TFE_MSG01")));
    // The parent folder does not exist, and the export is expected to fail rather than create it.
    run = RunTable("export", parameters, "0", dir.filePath(QStringLiteral("none/table.txt")));
    EXPECT_EQ(run.nExitCode, 4);

    // A parameter file that is missing, or of another type.
    const QString absent = dir.filePath(QStringLiteral("absent.cfg"));
    for (const char* action : {"export", "import"}) {
        run = RunTable(action, absent, "0", table);
        EXPECT_EQ(run.nExitCode, 4) << action;
        EXPECT_EQ(run.strErr.trimmed(), English("IDS_CLI_CANNOT_READ_FILE", {absent})) << action;
    }
    // A failed import must not leave a new parameter file under the missing name.
    EXPECT_FALSE(QFile::exists(absent));
    const QString typeT = dir.filePath(QStringLiteral("type-t.cfg"));
    // A valid parameter file of a type other than V: it is readable, so the refusal has to name
    // the type and not a read error.
    CreateParameterSet(1)->SaveFile(typeT);
    const QByteArray before = ReadFile(typeT);
    for (const char* action : {"export", "import"}) {
        run = RunTable(action, typeT, "0", table);
        EXPECT_EQ(run.nExitCode, 4) << action;
        EXPECT_EQ(run.strErr.trimmed(), English("IDS_CLI_TABLE_NOT_TYPE_V", {typeT})) << action;
    }
    EXPECT_EQ(ReadFile(typeT), before);
    // The failed exports were aimed at this existing table file, so its content shows that nothing
    // was written before the parameter file was checked.
    EXPECT_EQ(ReadFile(table), QByteArray("{\n0, 0\n100, 100\n}\n"));
}

TEST(CliTable, WrongTableArgumentsExitWithTwo)
{
    struct Case
    {
        QStringList args;
        QString message;
    };
    // The named files are not created by this test. Exit code 2 instead of 4 therefore shows that
    // the arguments are judged before any file is opened. The cases cover too few and too many
    // arguments, an unknown action, a table number out of range or not numeric, and an option of
    // other commands.
    const Case cases[] = {
        {{QStringLiteral("table")}, English("IDS_CLI_ERR_TABLE_ARGUMENTS")},
        {{QStringLiteral("table"), QStringLiteral("export"), QStringLiteral("a.cfg"), QStringLiteral("1")},
         English("IDS_CLI_ERR_TABLE_ARGUMENTS")},
        {{QStringLiteral("table"), QStringLiteral("export"), QStringLiteral("a.cfg"), QStringLiteral("1"),
          QStringLiteral("t.txt"), QStringLiteral("u.txt")},
         English("IDS_CLI_ERR_TABLE_ARGUMENTS")},
        {{QStringLiteral("table"), QStringLiteral("merge"), QStringLiteral("a.cfg"), QStringLiteral("1"),
          QStringLiteral("t.txt")},
         English("IDS_CLI_ERR_TABLE_ACTION", {"merge"})},
        {{QStringLiteral("table"), QStringLiteral("import"), QStringLiteral("a.cfg"), QStringLiteral("5"),
          QStringLiteral("t.txt")},
         English("IDS_CLI_ERR_TABLE_NUMBER", {"5"})},
        {{QStringLiteral("table"), QStringLiteral("import"), QStringLiteral("a.cfg"), QStringLiteral("one"),
          QStringLiteral("t.txt")},
         English("IDS_CLI_ERR_TABLE_NUMBER", {"one"})},
        {{QStringLiteral("table"), QStringLiteral("--csv"), QStringLiteral("export"), QStringLiteral("a.cfg"),
          QStringLiteral("1"), QStringLiteral("t.txt")},
         English("IDS_CLI_ERR_OPTION_NOT_FOR_COMMAND", {"--csv", "table"})},
    };
    for (const Case& c : cases) {
        const TableRun run = RunCli(c.args);
        EXPECT_EQ(run.nExitCode, 2) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.strOut.isEmpty());
        // Only the start is compared, so further text may follow the message.
        EXPECT_TRUE(run.strErr.startsWith(c.message)) << run.strErr.toStdString();
    }
}

TEST(CliTable, HelpDescribesTheCommandAndTheUsageNamesIt)
{
    const TableRun topic = RunCli({QStringLiteral("help"), QStringLiteral("table")});
    EXPECT_EQ(topic.nExitCode, 0);
    EXPECT_EQ(topic.strOut.trimmed(), English("IDS_CLI_HELP_TABLE"));
    // Both ways of asking for help must print the same text.
    EXPECT_EQ(RunCli({QStringLiteral("table"), QStringLiteral("--help")}).strOut, topic.strOut);
    EXPECT_TRUE(RunCli({QStringLiteral("--help")}).strOut.contains(QStringLiteral("  table export|import ")));
}

TEST(CliTable, ParameterFilesThatCannotLoadSayWhereOrHowBig)
{
    QTemporaryDir dir;
    const QString parameters = dir.filePath(QStringLiteral("device.cfg"));
    SetWithSCurve(0, 11)->SaveFile(parameters);
    const QByteArray good = ReadFile(parameters);
    const QString table = dir.filePath(QStringLiteral("table.txt"));

    // A value mended wrongly by hand: its key and line.
    const QByteArray bad = QByteArray(good).replace("P1051=4.000\r\n", "P1051=4.0x0\r\n");
    // If the replaced text did not occur in the saved file, the test would go on with a good file;
    // this stops it first.
    ASSERT_NE(bad, good);
    const int line = static_cast<int>(bad.left(bad.indexOf("P1051=")).count('\n')) + 1;
    WriteFile(parameters, bad);
    TableRun run = RunTable("export", parameters, "0", table);
    EXPECT_EQ(run.nExitCode, 4);
    EXPECT_TRUE(run.strErr.startsWith(QStringLiteral("P1051 (line %1): ").arg(line))) << run.strErr.toStdString();

    // Far beyond any parameter file: refused with the limit.
    WriteFile(parameters, good + QByteArray(3 * 1024 * 1024, ';'));
    // The file still begins with the good content, but the 3 MiB of padding puts it over the limit
    // of 2 * 1024 * 1024 = 2097152 bytes that the message must state.
    run = RunTable("export", parameters, "0", table);
    EXPECT_EQ(run.nExitCode, 4);
    EXPECT_TRUE(run.strErr.contains(parameters)) << run.strErr.toStdString();
    EXPECT_TRUE(run.strErr.contains(QString::number(2 * 1024 * 1024))) << run.strErr.toStdString();
    // Neither failed export may have created the table file.
    EXPECT_FALSE(QFile::exists(table));
}

TEST(CliTable, AnExportThroughALinkAnotherUserPlantedInASharedFolderIsRefused)
{
    // Another user plants /tmp/shared/table.txt -> the user's own notes; the
    // user's export to that name must not overwrite the notes.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user needs root to be made here; "
                        "scripts/shared-link-check.sh runs this with two unprivileged users";
    QTemporaryDir dir;
    const QString parameters = dir.filePath(QStringLiteral("device.cfg"));
    SetWithSCurve(0, 11)->SaveFile(parameters);
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    WriteFile(notes, "my notes\n");
    QTemporaryDir sharedDir;
    // Mode 01777 makes the folder writable for everyone with the sticky bit set, like /tmp.
    ASSERT_EQ(::chmod(QFile::encodeName(sharedDir.path()).constData(), 01777), 0);
    const QString planted = sharedDir.filePath(QStringLiteral("table.txt"));
    ASSERT_EQ(::symlink(QFile::encodeName(notes).constData(), QFile::encodeName(planted).constData()), 0);
    // lchown changes the owner of the link itself; chown would follow it and give away the notes
    // file instead. The id only has to differ from root, under which this test runs.
    ASSERT_EQ(::lchown(QFile::encodeName(planted).constData(), 4202, 4202), 0);

    const TableRun run = RunTable("export", parameters, "0", planted);
    EXPECT_EQ(run.nExitCode, 4);
    EXPECT_TRUE(run.strErr.contains(planted)) << run.strErr.toStdString();
    // The refusal must name the folder as well as the link, so the user can see where the problem
    // lies.
    EXPECT_TRUE(run.strErr.contains(sharedDir.path())) << run.strErr.toStdString();
    EXPECT_EQ(ReadFile(notes), QByteArray("my notes\n"));
}
