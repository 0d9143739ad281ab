// orvanto-cli against simulated devices: a download counts as written only
// what it sends, and every text a device holds comes back into it through a
// parameter file and through a backup.
#include "support/ChangedFile.h"
#include "tools/CliRun.h"

#include <gtest/gtest.h>

using namespace clitest;

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{
QStringList Args(const CDeviceSimulator& simulator, std::initializer_list<QString> rest)
{
    QStringList args{QStringLiteral("--port"), simulator.PortPath()};
    args << QStringList(rest);
    return args;
}

// The path a download names for the settings it found.
QString BackupNamedIn(const CliResult& run)
{
    const QString prefix = English("IDS_CLI_BACKUP_DONE", {QString()}).section(QLatin1Char('"'), 0, 0);
    for (const QString& line : run.OutLines())
        if (line.startsWith(prefix))
            return line.section(QLatin1Char('"'), 1, 1);
    return {};
}

class CliNotTransferred : public ::testing::TestWithParam<char>
{
};
} // namespace

// A file that differs from the device only in settings its type never
// transfers: no change before the download, nothing differing after it,
// nothing for a comparison with the device; two files still differ there.
TEST_P(CliNotTransferred, SettingsTheTypeNeverTransfersAreNoChangeAndAreNamedOnce)
{
    const char letter = GetParam();
    auto simulator = StartSimulator(letter);
    const CliProfile profile;
    QTemporaryDir dir;
    const QString read = dir.filePath(QStringLiteral("device.cfg"));
    const QString changed = dir.filePath(QStringLiteral("changed.cfg"));
    ASSERT_EQ(RunCli(Args(*simulator, {QStringLiteral("upload"), read}), profile).nExitCode, 0);
    auto uploaded = CreateParameterSet(TypeOfLetter(letter));
    uploaded->LoadFile(read);
    const auto file = TestSupport::ChangedFile(*uploaded, false);
    const std::vector<int> left = file->UntransferredRows();
    ASSERT_FALSE(left.empty());
    file->SaveFile(changed);

    const CliResult compare = RunCli(Args(*simulator, {QStringLiteral("compare"), changed}), profile);
    EXPECT_EQ(compare.nExitCode, 0) << compare.strOut.toStdString();
    EXPECT_EQ(compare.OutLines(), QStringList{LangMessage(QStringLiteral("IDS_CMP_MSG01"))});

    const CliResult files = RunCli({QStringLiteral("compare"), changed, QStringLiteral("--with"), read}, profile);
    EXPECT_EQ(files.nExitCode, 1);
    EXPECT_EQ(files.OutLines().size(), static_cast<qsizetype>(left.size()) + 1) << files.strOut.toStdString();

    // The device holds every setting the download transfers: nothing is
    // written, and what it never transfers is named once.
    simulator->ClearCommands();
    const CliResult run =
        RunCli(Args(*simulator, {QStringLiteral("download"), QStringLiteral("--verify"), changed}), profile);
    EXPECT_EQ(run.nExitCode, 0) << run.strOut.toStdString() << run.strErr.toStdString();
    const QString backup = BackupNamedIn(run);
    ASSERT_FALSE(backup.isEmpty()) << run.strOut.toStdString();
    const QString note = UntransferredText(*file);
    EXPECT_EQ(run.OutLines(),
              (QStringList{English("IDS_DLPREVIEW_NOTHING_WRITTEN"), note, English("IDS_CLI_BACKUP_DONE", {backup})}));
    EXPECT_EQ(run.strOut.count(note), 1);
    EXPECT_TRUE(simulator->ModeHistory().empty());
    EXPECT_EQ(FirstModeWrite(simulator->Commands()), simulator->Commands().size());
}

INSTANTIATE_TEST_SUITE_P(TwoOutputTypes, CliNotTransferred, ::testing::Values('T', 'R', 'M', 'S'),
                         [](const auto& info) { return std::string(1, info.param); });

namespace
{
struct UnitCase
{
    const char* name;
    char letter;
    QByteArray unit;
};

class CliUserUnit : public ::testing::TestWithParam<UnitCase>
{
};
} // namespace

// Upload, file, download, and the download of a backup: the device ends up
// holding the very bytes it held, for texts the editor would not take.
TEST_P(CliUserUnit, ComesBackIntoTheDeviceByteForByte)
{
    const UnitCase& c = GetParam();
    auto simulator = StartSimulator(c.letter);
    const CliProfile profile;
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("device.cfg"));
    const QString other = dir.filePath(QStringLiteral("other.cfg"));
    simulator->SetValue(1, 19, c.unit);
    const CliResult upload = RunCli(Args(*simulator, {QStringLiteral("upload"), saved}), profile);
    ASSERT_EQ(upload.nExitCode, 0) << upload.strErr.toStdString();
    // Right after the upload the file is what the device holds.
    const CliResult compare = RunCli(Args(*simulator, {QStringLiteral("compare"), saved}), profile);
    EXPECT_EQ(compare.nExitCode, 0) << compare.strOut.toStdString() << compare.strErr.toStdString();

    simulator->SetValue(1, 19, "kg/h");
    ASSERT_EQ(RunCli(Args(*simulator, {QStringLiteral("upload"), other}), profile).nExitCode, 0);
    const CliResult download = RunCli(Args(*simulator, {QStringLiteral("download"), saved}), profile);
    ASSERT_EQ(download.nExitCode, 0) << download.strOut.toStdString() << download.strErr.toStdString();
    EXPECT_EQ(simulator->Value(1, 19), c.unit);

    // Overwritten, then restored from the backup the overwriting made.
    const CliResult overwrite = RunCli(Args(*simulator, {QStringLiteral("download"), other}), profile);
    ASSERT_EQ(overwrite.nExitCode, 0) << overwrite.strErr.toStdString();
    EXPECT_EQ(simulator->Value(1, 19), QByteArray("kg/h"));
    const QString backup = BackupNamedIn(overwrite);
    ASSERT_FALSE(backup.isEmpty()) << overwrite.strOut.toStdString();
    const CliResult restore = RunCli(Args(*simulator, {QStringLiteral("download"), backup}), profile);
    ASSERT_EQ(restore.nExitCode, 0) << restore.strOut.toStdString() << restore.strErr.toStdString();
    EXPECT_EQ(simulator->Value(1, 19), c.unit);
}

INSTANTIATE_TEST_SUITE_P(TextsOnlyADeviceHolds, CliUserUnit,
                         ::testing::Values(UnitCase{"V_fourteen", 'V', "degC per 100 m"},
                                           UnitCase{"V_blanks", 'V', " mA "}, UnitCase{"V_quoted", 'V', "'mA'"},
                                           UnitCase{"V_double_quoted", 'V', "\"mA\""},
                                           UnitCase{"M_fourteen", 'M', "degC per 100 m"},
                                           UnitCase{"S_special_and_long", 'S',
                                                    "\x81"
                                                    "C per 1000 m3/h "}),
                         [](const auto& info) { return std::string(info.param.name); });

// A new device's tables hold two points each: the reads of upload and
// compare take those, or every point with --whole-tables; either way the
// device compares equal with the file saved from it.
TEST(CliTables, ReadAsFarAsTheirCountOrWholeWithTheOption)
{
    auto simulator = StartSimulator('V');
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("device.cfg"));
    const auto pointReads = [&] {
        int n = 0;
        for (const QByteArray& c : simulator->Commands())
            n += c.startsWith("DX") ? 1 : 0;
        simulator->ClearCommands();
        return n;
    };
    struct Case
    {
        QStringList args;
        int points;
    };
    const Case cases[] = {
        {{QStringLiteral("upload"), path}, 5 * 2},
        {{QStringLiteral("upload"), QStringLiteral("--whole-tables"), path}, 5 * 111},
        {{QStringLiteral("compare"), path}, 5 * 2},
        {{QStringLiteral("compare"), QStringLiteral("--whole-tables"), path}, 5 * 111},
    };
    for (const Case& c : cases) {
        QStringList args{QStringLiteral("--port"), simulator->PortPath()};
        args << c.args;
        const CliResult run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 0) << c.args.join(' ').toStdString() << run.strErr.toStdString();
        EXPECT_EQ(pointReads(), c.points) << c.args.join(' ').toStdString();
    }
}
