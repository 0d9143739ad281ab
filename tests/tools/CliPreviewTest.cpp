// orvanto-cli's looks before a download: the dry run, the rows a download
// prints before it writes, and the comparison of two parameter files.
#include "parameters/ParTypeV.h"
#include "parameters/SetComparison.h"
#include "tools/CliRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>

using namespace clitest;

namespace
{
// A file with the device's settings but for the filter time and the display
// timeout.
QString SaveChangedCopy(CDeviceSimulator& simulator, const QTemporaryDir& dir, std::unique_ptr<CParBase>* set)
{
    *set = UploadDirectly(simulator);
    (*set)->m_bDeviceSide = false;
    // Picks a value that differs from the device's whatever that is: a device at "7" gets "8", any
    // other gets "7". The caller keeps the changed set through the pointer it passed in.
    const QString filter = (*set)->GetItemString(58) == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7");
    (*set)->SetItemString(58, filter, true);
    (*set)->SetItemString(30009, QStringLiteral("45"), true);
    // The name is fixed, so a second call with the same folder replaces the first file.
    const QString path = dir.filePath(QStringLiteral("changed.cfg"));
    (*set)->SaveFile(path);
    return path;
}

// Takes off the closing summary of a comparison and leaves the rows. The list is passed by value,
// so the caller's own stays whole.
QStringList WithoutLast(QStringList lines)
{
    // removeLast() must not be called on an empty list.
    if (!lines.isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

// Runs compare and then a dry run on the same device and file, and holds the two against each
// other: exit code, rows, JSON and the commands sent. A real download at the end shows that the
// dry run then has nothing left to list.
TEST(CliPreview, DryRunListsWhatCompareListsAndWritesNothing)
{
    auto simulator = StartSimulator('V');
    QTemporaryDir dir;
    std::unique_ptr<CParBase> file;
    const QString path = SaveChangedCopy(*simulator, dir, &file);
    // A second set read from the device itself, kept as the reference for the check that no
    // setting has moved.
    const auto before = UploadDirectly(*simulator);
    const QString port = simulator->PortPath();
    // One profile for all the runs, so the check for a backup folder below covers each of them.
    const CliProfile profile;

    // The direct readings above are in the record too; cleared, it will hold the commands of the
    // compare alone.
    simulator->ClearCommands();
    const CliResult compare = RunCli({QStringLiteral("--port"), port, QStringLiteral("compare"), path}, profile);
    ASSERT_EQ(compare.nExitCode, 1) << compare.strErr.toStdString();
    // Two changed settings and the closing count make three lines.
    ASSERT_EQ(compare.OutLines().size(), 3) << compare.strOut.toStdString();
    const std::vector<QByteArray> compareCommands = simulator->Commands();

    simulator->ClearCommands();
    const CliResult dry = RunCli(
        {QStringLiteral("--port"), port, QStringLiteral("download"), QStringLiteral("--dry-run"), path}, profile);
    EXPECT_EQ(dry.nExitCode, 1) << dry.strErr.toStdString();
    EXPECT_EQ(dry.OutLines(), compare.OutLines());
    // The commands of a compare, which only reads, and one block more: the
    // status reading of the check a download makes before it reads.
    const std::vector<QByteArray> dryCommands = simulator->Commands();
    // Asserted because the next lines depend on it: the subtraction is unsigned and would wrap,
    // and std::mismatch reads as many entries of the second list as the first one has.
    ASSERT_GT(dryCommands.size(), compareCommands.size());
    const size_t extra = dryCommands.size() - compareCommands.size();
    // Finds where the two lists part. With A B C for the compare and A S S B C for the dry run,
    // extra is 2 and at is 1; leaving out the entries 1 and 2 gives A B C again. The equality
    // below thus holds only if the extra commands form one unbroken block.
    const size_t at =
        static_cast<size_t>(std::mismatch(compareCommands.begin(), compareCommands.end(), dryCommands.begin()).first -
                            compareCommands.begin());
    std::vector<QByteArray> withoutStatus(dryCommands.begin(), dryCommands.begin() + static_cast<qsizetype>(at));
    withoutStatus.insert(withoutStatus.end(), dryCommands.begin() + static_cast<qsizetype>(at + extra),
                         dryCommands.end());
    EXPECT_EQ(withoutStatus, compareCommands);
    EXPECT_LT(extra, 100u); // a reading of the settings is more than 1000
    // FirstModeWrite gives the size of the list when it finds no such write, so equality means
    // that there is none.
    EXPECT_EQ(FirstModeWrite(dryCommands), dryCommands.size());
    const CliResult dryJson = RunCli({QStringLiteral("--port"), port, QStringLiteral("download"),
                                      QStringLiteral("--dry-run"), QStringLiteral("--json"), path},
                                     profile);
    const CliResult compareJson =
        RunCli({QStringLiteral("--port"), port, QStringLiteral("compare"), QStringLiteral("--json"), path}, profile);
    EXPECT_EQ(dryJson.nExitCode, 1);
    // The whole JSON text must be the same, not just its rows.
    EXPECT_EQ(dryJson.strOut, compareJson.strOut);

    // Only reads reached the device: no operating mode, no setting, no backup.
    EXPECT_TRUE(simulator->ModeHistory().empty());
    EXPECT_EQ(SettingStrings(*UploadDirectly(*simulator)), SettingStrings(*before));
    // The folder itself must be absent, so not even an empty one was made for the model.
    EXPECT_FALSE(QDir(profile.BackupFolder(QStringLiteral("ZN4KV-1"))).exists());

    // Once the device holds the file, a dry run finds nothing to change.
    ASSERT_EQ(RunCli({QStringLiteral("--port"), port, QStringLiteral("download"), path}, profile).nExitCode, 0);
    const CliResult after = RunCli(
        {QStringLiteral("--port"), port, QStringLiteral("download"), QStringLiteral("--dry-run"), path}, profile);
    EXPECT_EQ(after.nExitCode, 0) << after.strErr.toStdString();
    // With nothing to change, the output is this one line and the exit code goes from 1 to 0.
    EXPECT_EQ(after.OutLines(), QStringList{LangMessage(QStringLiteral("IDS_CMP_MSG01"))});
}

TEST(CliPreview, DryRunOfAFileOfAnotherModelIsRefusedWithTheDownloadsMessage)
{
    auto simulator = StartSimulator('V');
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typeS.cfg"));
    // The set made here is of the model ZN4KS-1 and the simulator is a ZN4KV-1, so the two cannot
    // be compared row by row.
    CreateParameterSet(4)->SaveFile(path);
    const CliResult run = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download"),
                                  QStringLiteral("--dry-run"), path});
    EXPECT_EQ(run.nExitCode, 4);
    // Two lines are expected: the first names the file, the port and both models, the second is
    // the text that a refused download shows. stdout stays empty, so no half-made list of changes
    // is left there.
    EXPECT_EQ(run.strErr.trimmed(),
              English("IDS_CLI_PLAN_OTHER_MODEL",
                      {path, QStringLiteral("ZN4KS-1"), simulator->PortPath(), QStringLiteral("ZN4KV-1")}) +
                  QLatin1Char('\n') + LangMessage(QStringLiteral("IDS_MSG_DIF_DEVIE_DOWNLOAD_ERROR")));
    EXPECT_TRUE(run.strOut.isEmpty());
    EXPECT_TRUE(simulator->ModeHistory().empty());
}

// Works in two passes. The first downloads to a healthy device and records the commands, which
// tells at which one the writing starts. The second repeats the download on a device that falls
// silent at just that command, and looks at what had been printed by then.
TEST(CliPreview, DownloadPrintsTheRowsItWillChangeBeforeItWrites)
{
    QTemporaryDir dir;
    // These three outlive the first simulator, because the second pass needs its order of
    // commands, its rows and the file.
    std::vector<QByteArray> writeOrder;
    QStringList changeLines;
    QString path;
    {
        auto simulator = StartSimulator('V');
        std::unique_ptr<CParBase> file;
        path = SaveChangedCopy(*simulator, dir, &file);
        const CliProfile profile;
        const CliResult compare =
            RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("compare"), path}, profile);
        ASSERT_EQ(compare.nExitCode, 1);
        // The closing line of compare is dropped because a download ends its rows with a count
        // text of its own.
        changeLines = WithoutLast(compare.OutLines());
        ASSERT_EQ(changeLines.size(), 2);

        // Needed for the second pass: the position of the first write must be counted from the
        // download's first command, and the earlier upload and compare would shift it.
        simulator->ClearCommands();
        const CliResult run =
            RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download"), path}, profile);
        ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
        const QStringList backups = QDir(profile.BackupFolder(QStringLiteral("ZN4KV-1"))).entryList(QDir::Files);
        // The profile is new, so the one file in the folder is the backup of this run. Its name is
        // read from the folder, not predicted.
        ASSERT_EQ(backups.size(), 1);
        const QString backup = profile.BackupFolder(QStringLiteral("ZN4KV-1")) + QLatin1Char('/') + backups.first();
        // The order is part of the check: the rows, their count, the backup, and last the message
        // that the download is done.
        EXPECT_EQ(run.OutLines(), (changeLines + QStringList{English("IDS_DLPREVIEW_COUNT", {2}),
                                                             English("IDS_CLI_BACKUP_DONE", {backup}),
                                                             English("IDS_CLI_DOWNLOAD_DONE", {path})}));
        writeOrder = simulator->Commands();
    }

    // The rows are out before the first write: a device that falls silent
    // at the first write of the download still got them printed.
    const size_t firstWrite = FirstModeWrite(writeOrder);
    // If no write were found, the index would equal the size of the list, and the second device
    // would not fall silent where the test needs it to.
    ASSERT_LT(firstWrite, writeOrder.size());
    CSimOptions options;
    options.m_chType = 'V';
    // The index of the first write is also the number of commands before it. With the write at
    // index 5, the commands 0 to 4 are answered and the write is not.
    options.m_nNoAnswerAfter = static_cast<int>(firstWrite);
    // A fresh device holds what the first one held before the download.
    auto silent = StartSimulator(options);
    const CliResult failed = RunCli({QStringLiteral("--port"), silent->PortPath(), QStringLiteral("download"), path});
    EXPECT_EQ(failed.nExitCode, 3) << failed.strErr.toStdString();
    const QStringList lines = failed.OutLines();
    // Checked before the cut: two rows and the count have to be there. Lines after them are
    // allowed and not compared.
    ASSERT_GE(lines.size(), 3) << failed.strOut.toStdString();
    EXPECT_EQ(lines.mid(0, 3), (changeLines + QStringList{English("IDS_DLPREVIEW_COUNT", {2})}));
}

// Saves a base set and a variant of it, compares them with the tool, and builds the expected
// output from CompareParameterSets on the same two sets in memory. The JSON form is then checked
// against those sets too.
TEST(CliPreview, CompareOfTwoFilesNeedsNoDevice)
{
    QTemporaryDir dir;
    auto base = CreateParameterSet(0);
    const QString basePath = dir.filePath(QStringLiteral("a.cfg"));
    base->SaveFile(basePath);

    // A rows value of -1 means that there must be differences but their number is left open.
    struct Case
    {
        const char* name;
        // A function and not a ready set, so that each case makes its variant from the base when
        // its turn comes.
        std::function<std::unique_ptr<CParBase>()> other;
        int exitCode;
        int rows;
    };
    const Case cases[] = {
        {"equal", [&] { return base->Clone(); }, 0, 0},
        {"one row",
         [&] {
             auto set = base->Clone();
             set->SetItemString(58, QStringLiteral("9"), true);
             return set;
         },
         1, 1},
        {"a table point",
         [&] {
             auto set = base->Clone();
             auto* v = dynamic_cast<CParTypeV*>(set.get());
             v->m_anTableEnable[0] = 1;
             v->m_anTableSize[0] = 3;
             for (int p = 0; p < 3; ++p) {
                 v->m_anTableX[0][p] = p * 500000;
                 v->m_anTableY[0][p] = p * 500000;
             }
             return set;
         },
         1, -1},
        {"another model", [] { return CreateParameterSet(3); }, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CParBase> other = c.other();
        // The same name for every case; each save replaces the file of the case before.
        const QString otherPath = dir.filePath(QStringLiteral("b.cfg"));
        other->SaveFile(otherPath);
        // No port anywhere: the profile names none and none is given.
        const CliResult run = RunCli({QStringLiteral("compare"), basePath, QStringLiteral("--with"), otherPath});
        EXPECT_EQ(run.nExitCode, c.exitCode) << run.strErr.toStdString();
        // Sets of different models are refused before any row is made, so there is nothing to
        // compare below and the loop goes on to the next case.
        if (c.exitCode == 4) {
            EXPECT_EQ(run.strErr.trimmed(), LangMessage(QStringLiteral("IDS_MSG_LOAD_PAR_DIF_MODEL")));
            EXPECT_TRUE(run.strOut.isEmpty());
            continue;
        }
        // The same walk as the program's comparison, the other file where the
        // device stands.
        const COMPARERESULT expected = CompareParameterSets(*other, *base, 0x0F00);
        QStringList lines;
        // The result holds equal rows as well, so those that do not differ are passed over. The
        // names in the lines are bare, without the folder.
        for (const COMPAREROW& row : expected.vecRows)
            if (row.bDiffers)
                lines << English("IDS_CLI_FILES_DIFFERENCE",
                                 {row.strSectionName, row.strCaption, QStringLiteral("b.cfg"), row.strFirstText,
                                  QStringLiteral("a.cfg"), row.strSecondText});
        lines << (expected.nDiffering
                      ? FormatMessageText(LangMessage(QStringLiteral("IDS_CMP_MSG02")), {expected.nDiffering})
                      : LangMessage(QStringLiteral("IDS_CMP_MSG01")));
        EXPECT_EQ(run.OutLines(), lines);
        if (c.rows >= 0)
            EXPECT_EQ(expected.nDiffering, c.rows);
        else
            EXPECT_GT(expected.nDiffering, 0);
        // The expected lines come from the program's own comparison. For the one known change this
        // also looks for the caption and the value 9 directly, so an error shared by both sides
        // would show.
        if (c.rows == 1) {
            EXPECT_TRUE(run.strOut.contains(base->GetItemCaption(58)));
            EXPECT_TRUE(run.strOut.contains(other->FormatItemValue(58, 9, true)));
        }

        const CliResult json = RunCli(
            {QStringLiteral("compare"), QStringLiteral("--json"), basePath, QStringLiteral("--with"), otherPath});
        EXPECT_EQ(json.nExitCode, c.exitCode);
        // Text that is not valid JSON gives an empty object here, and the checks of the two paths
        // then fail.
        const QJsonObject root = QJsonDocument::fromJson(json.strOut.toUtf8()).object();
        // The JSON gives the full paths, unlike the bare names in the printed rows.
        EXPECT_EQ(root.value(QStringLiteral("file")).toString(), basePath);
        EXPECT_EQ(root.value(QStringLiteral("with")).toString(), otherPath);
        EXPECT_EQ(root.value(QStringLiteral("differences")).toInt(), expected.nDiffering);
        const QJsonArray rows = root.value(QStringLiteral("rows")).toArray();
        ASSERT_EQ(rows.size(), expected.nDiffering);
        // The settings in the JSON are the raw strings of the items, not the formatted texts of
        // the printed rows, so they can be held against GetItemString. No row may carry two equal
        // settings.
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            const int item = row.value(QStringLiteral("item")).toInt();
            EXPECT_EQ(row.value(QStringLiteral("with_setting")).toString(), other->GetItemString(item));
            EXPECT_EQ(row.value(QStringLiteral("file_setting")).toString(), base->GetItemString(item));
            EXPECT_NE(row.value(QStringLiteral("with_setting")), row.value(QStringLiteral("file_setting")));
        }
    }
}

TEST(CliPreview, AFileThatCannotBeLoadedIsAFileFailureOnEitherSide)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.cfg"));
    CreateParameterSet(0)->SaveFile(good);
    const QString missing = dir.filePath(QStringLiteral("missing.cfg"));
    // The missing file stands once on each side, and both times the message must name it and not
    // the good one.
    for (const QStringList& args : {QStringList{QStringLiteral("compare"), good, QStringLiteral("--with"), missing},
                                    QStringList{QStringLiteral("compare"), missing, QStringLiteral("--with"), good}}) {
        const CliResult run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 4) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.strErr.contains(missing)) << run.strErr.toStdString();
    }
}

TEST(CliPreview, OptionsThatMeanNothingTogetherAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.cfg"));
    // The file is not created, so a code of 2 and not the 4 of a file failure shows that the
    // options are judged on their own. The last line names two files for download, which has no
    // use for --with.
    for (const QStringList& args :
         {QStringList{QStringLiteral("download"), QStringLiteral("--json"), path},
          QStringList{QStringLiteral("download"), QStringLiteral("--dry-run"), QStringLiteral("--verify"), path},
          QStringList{QStringLiteral("upload"), QStringLiteral("--dry-run"), path},
          QStringList{QStringLiteral("download"), QStringLiteral("--with"), path, path}}) {
        const CliResult run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.strOut.isEmpty());
    }
}

// A device that holds every setting of the file is told so and left alone,
// with and without a backup: no write, no operating mode, exit code 0.
TEST(CliPreview, ADeviceThatHoldsTheFileIsNeitherWrittenNorSwitched)
{
    // Uploads a file from each of the five types and downloads it straight back with three sets of
    // options, which makes 15 rounds, each with its own simulator and profile.
    QTemporaryDir dir;
    for (char type : {'V', 'T', 'R', 'M', 'S'}) {
        for (const QStringList& options :
             {QStringList{}, QStringList{QStringLiteral("--no-backup")}, QStringList{QStringLiteral("--verify")}}) {
            const std::string name = std::string(1, type) + " " + options.join(QLatin1Char(' ')).toStdString();
            auto simulator = StartSimulator(type);
            const CliProfile profile;
            const QString path = dir.filePath(QStringLiteral("held.cfg"));
            const QStringList port{QStringLiteral("--port"), simulator->PortPath()};
            ASSERT_EQ(RunCli(port + QStringList{QStringLiteral("upload"), path}, profile).nExitCode, 0) << name;
            // The upload's commands go out of the record, so the checks at the end see those of
            // the download alone.
            simulator->ClearCommands();
            const CliResult run =
                RunCli(port + QStringList{QStringLiteral("download")} + options + QStringList{path}, profile);
            EXPECT_EQ(run.nExitCode, 0) << name << run.strErr.toStdString();
            // The file is loaded again to learn the model, which names the backup folder, and to
            // work out the note on what was not transferred.
            auto file = CreateParameterSet(TypeOfLetter(type));
            file->LoadFile(path);
            QStringList expected{English("IDS_DLPREVIEW_NOTHING_WRITTEN")};
            // The note is expected just when the set yields one, and it stands between the main
            // message and the backup line.
            if (const QString note = UntransferredText(*file); !note.isEmpty())
                expected << note;
            const QString folder = profile.BackupFolder(file->m_strModel);
            const QStringList backups = QDir(folder).entryList(QDir::Files);
            if (!options.contains(QStringLiteral("--no-backup"))) {
                // A backup is made even though nothing is written, unless --no-backup is given.
                // The new profile makes it the one file in the folder.
                ASSERT_EQ(backups.size(), 1) << name;
                expected << English("IDS_CLI_BACKUP_DONE", {folder + QLatin1Char('/') + backups.first()});
            } else {
                EXPECT_TRUE(backups.isEmpty()) << name;
            }
            EXPECT_EQ(run.OutLines(), expected) << name << run.strOut.toStdString();
            EXPECT_TRUE(run.strErr.isEmpty()) << name << run.strErr.toStdString();
            // The device was only read.
            const std::vector<QByteArray> commands = simulator->Commands();
            // Guards the next check: for an empty record FirstModeWrite and the size would both be
            // 0, and a download that did not look at the device would pass.
            EXPECT_GT(commands.size(), 10u) << name;
            EXPECT_EQ(FirstModeWrite(commands), commands.size()) << name;
            EXPECT_TRUE(simulator->ModeHistory().empty()) << name;
        }
    }
}

// A table whose X falls is told on import (its point and the line of the
// table file), before a download and its dry run (the point and the line of
// the parameter file), and the commands go on with their own exit codes.
TEST(CliPreview, ATableWhoseXFallsIsWarnedOfAndTheCommandsGoOn)
{
    QTemporaryDir dir;
    // The file starts with table 0 enabled but without points; the two imports below fill them in.
    auto base = std::make_unique<CParTypeV>();
    base->m_anTableEnable[0] = 1;
    const QString path = dir.filePath(QStringLiteral("v.cfg"));
    base->SaveFile(path);
    const QString falling = dir.filePath(QStringLiteral("falling.txt"));
    const QString rising = dir.filePath(QStringLiteral("rising.txt"));
    for (const auto& [file, text] : {std::pair{falling, QByteArray("// falls\n{\n0, 0\n50, 90\n40, 100\n}\n")},
                                     std::pair{rising, QByteArray("{\n0, 0\n40, 90\n50, 100\n}\n")}}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    // Points are counted from 1 here: point 3 at 40.00 lies below point 2 at 50.00.
    const QString point3 = FormatMessageText(LangMessage(QStringLiteral("IDS_TFE_NOT_RISING")),
                                             {3, QStringLiteral("40.00"), 2, QStringLiteral("50.00")});

    // The rising table goes first to show that a good one gives no warning. The falling one must
    // come second, since it replaces the points in the file and the rest of the test needs it
    // there.
    const CliResult good =
        RunCli({QStringLiteral("table"), QStringLiteral("import"), path, QStringLiteral("0"), rising});
    EXPECT_EQ(good.nExitCode, 0) << good.strErr.toStdString();
    EXPECT_TRUE(good.strErr.isEmpty()) << good.strErr.toStdString();
    const CliResult imported =
        RunCli({QStringLiteral("table"), QStringLiteral("import"), path, QStringLiteral("0"), falling});
    EXPECT_EQ(imported.nExitCode, 0);
    EXPECT_EQ(imported.OutLines(), QStringList{English("IDS_CLI_TABLE_IMPORTED", {0, path, 3, falling})});
    // The 5 is the line in the table file. The success message still goes to stdout, the warning
    // to stderr.
    EXPECT_EQ(imported.strErr.trimmed(), English("IDS_CLI_TABLE_FILE_NOT_RISING", {5, falling, point3}));

    // The parameter file's line that holds the X of the third point.
    const int line = LineStartingWith(path, QStringLiteral("P%1=40.00").arg(CParTypeV::TablePointItem(0, 2, false)));
    // Without a line found, the warning expected below would be built on a meaningless number.
    ASSERT_GT(line, 0);
    const QString warning = FallingTableWarning(line, path);

    auto simulator = StartSimulator('V');
    const QStringList port{QStringLiteral("--port"), simulator->PortPath()};
    // Supplies the rows that the dry run has to print; the warning must not get in among them.
    const CliResult compare = RunCli(port + QStringList{QStringLiteral("compare"), path});
    ASSERT_EQ(compare.nExitCode, 1);
    const CliResult dry = RunCli(port + QStringList{QStringLiteral("download"), QStringLiteral("--dry-run"), path});
    EXPECT_EQ(dry.nExitCode, 1);
    EXPECT_EQ(dry.strErr.trimmed(), warning);
    EXPECT_EQ(dry.OutLines(), compare.OutLines());
    const CliResult json = RunCli(
        port + QStringList{QStringLiteral("download"), QStringLiteral("--dry-run"), QStringLiteral("--json"), path});
    EXPECT_EQ(json.nExitCode, 1);
    EXPECT_EQ(json.strErr.trimmed(), warning);
    // With the warning on stderr, stdout stays one JSON object that a script can read.
    EXPECT_TRUE(QJsonDocument::fromJson(json.strOut.toUtf8()).isObject());
    const CliResult run = RunCli(port + QStringList{QStringLiteral("download"), path});
    EXPECT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    EXPECT_EQ(run.strErr.trimmed(), warning);
    // Written as it is: the device cannot be asked either.
    EXPECT_EQ(simulator->TableSize(1, 45), 3);
    // The device holds X in ten-thousandths, so 40.00 becomes 400000. The index 2 is again the
    // third point, now written although it falls.
    EXPECT_EQ(simulator->TableX(1, 45, 2), 400000);
}
