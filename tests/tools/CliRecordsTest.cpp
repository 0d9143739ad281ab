// orvanto-cli download's as-found backup and the report command.
#include "parameters/Catalogue.h"
#include "parameters/ParTypeV.h"
#include "parameters/SetComparison.h"
#include "platform/MessageFormatter.h"
#include "tools/CliRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <cerrno>
#include <gtest/gtest.h>

using namespace clitest;

namespace
{
// Whether an item is a row of a linearization table (its enable, its size
// or one of its points), and of which.
int TableOf(int item)
{
    // Each table owns a block of kTableItemStride consecutive item numbers that starts at its
    // enable item, so whole division by the stride gives the table: the enable item of table 1
    // lies one stride past first and gives 1. The upper bound is the enable item of a table one
    // past the last, hence the strict comparison. Anything outside the blocks gives -1, which
    // callers test with >= 0 because table 0 is a valid answer.
    const int first = CParTypeV::TableEnableItem(0);
    return item >= first && item < CParTypeV::TableEnableItem(CParTypeV::kTables)
               ? (item - first) / CParTypeV::kTableItemStride
               : -1;
}

QStringList FilesIn(const QString& folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file would show up in the
    // counts the tests check. Subfolders are not listed, and a folder that does not exist gives an
    // empty list.
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Saves a fresh set of type 0 with two settings changed, the file most backup tests download. It
// lies inside dir, so dir has to outlive every use of the path, and a second call with the same
// dir overwrites the first file.
QString SaveEditedFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("edited.cfg"));
    auto file = CreateParameterSet(0);
    // Item 58 is the setting the simulator keeps under (1, 71). Tests give the device another
    // value there first, so that the 7 from this file is a visible change.
    file->SetItemString(58, QStringLiteral("7"), true);
    file->SetItemString(30009, QStringLiteral("45"), true);
    file->SaveFile(path);
    return path;
}

// The rows a report of set holds: every walked row that is not a heading,
// but of a linearization table that is off only the row that says so, and
// of one that is on only its points in use.
std::vector<COMPAREROW> ReportRows(const CParBase& set)
{
    std::vector<COMPAREROW> rows;
    // The set is compared with itself, so the comparison serves purely as a walk over the items
    // and no row is here because of a difference.
    for (const COMPAREROW& row : CompareParameterSets(set, set, 0x0F00).vecRows) {
        const int table = TableOf(row.nItem);
        if (table >= 0) {
            const int enable = CParTypeV::TableEnableItem(table);
            // -1 stands for a table that is off. It must differ from 0, because a table that is on
            // with no points in use still keeps its enable and size rows.
            const int used = set.GetItemValue(enable) ? set.GetItemValue(CParTypeV::TableSizeItem(table)) : -1;
            // Two consecutive items make up one point, so halving the offset from the first point
            // item gives the point's index. With used = 3, offsets 0 to 5 give points 0 to 2 and
            // stay, while offset 6 gives point 3 and is dropped.
            const int point = (row.nItem - CParTypeV::TablePointItem(table, 0, false)) / 2;
            // The && binds tighter than the ?:, so this reads as two separate rules: for a table
            // that is off, drop all but the enable row; for one that is on, drop only points at or
            // past the count. The test against the size item keeps the enable and size rows out of
            // the point arithmetic.
            if (used < 0 ? row.nItem != enable : row.nItem > CParTypeV::TableSizeItem(table) && point >= used)
                continue;
        }
        rows.push_back(row);
    }
    return rows;
}

// The page count and the page texts come from two separate programs, so a test can check one
// against the other.
struct Pdf
{
    QByteArray bytes;
    // Stays 0 when pdfinfo gives no count, since converting an empty capture to a number yields 0.
    int pages = 0;
    QStringList pageTexts;
};

// Reads a PDF with the poppler tools: its page count and each page's text.
Pdf ReadPdf(const QString& path)
{
    Pdf pdf;
    pdf.bytes = ReadFile(path);
    QProcess info;
    // Needs pdfinfo and pdftotext on the search path; a program that cannot be started makes the
    // wait below return false and the test fail.
    info.start(QStringLiteral("pdfinfo"), {path});
    // EXPECT rather than ASSERT, here and in the other helpers that return a value: a fatal
    // assertion returns without a value and compiles only in void functions.
    EXPECT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString() << info.readAllStandardError().toStdString();
    pdf.pages = m.captured(1).toInt();
    QProcess toText;
    // The -layout option keeps the cells of a row side by side on one line, which the row patterns
    // of the PDF test rely on. The final "-" sends the text to standard output instead of a file.
    toText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(toText.waitForFinished(30000));
    // The layout sets "ff" and "fi" as ligatures; compatibility
    // normalisation spells them out again.
    pdf.pageTexts = QString::fromUtf8(toText.readAllStandardOutput())
                        .normalized(QString::NormalizationForm_KC)
                        .split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so the split leaves one piece too many: "A\fB\f"
    // gives "A", "B" and an empty string. Only that one piece is removed, so a blank last page
    // would still be counted as a page.
    if (!pdf.pageTexts.isEmpty() && pdf.pageTexts.last().trimmed().isEmpty())
        pdf.pageTexts.removeLast();
    return pdf;
}

// The CSV rows after the header, split into fields; checks the BOM and CR LF.
std::vector<QStringList> CsvRows(const QByteArray& bytes, QStringList* header)
{
    // The mark is three bytes long in UTF-8, which is why the text below starts at byte 3; left
    // in, it would become part of the first header field.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // Lines are cut before they are split into fields, so this works as long as no field holds a
    // CR LF of its own. The line end after the last row leaves an empty piece, which is removed so
    // that it does not count as a row.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    std::vector<QStringList> rows;
    for (const QString& line : lines)
        rows.push_back(CsvFields(line));
    // With no lines at all, *header is left as the caller passed it and the result is empty.
    // Otherwise the first line moves to *header, and index 0 of the result is the first setting.
    if (!rows.empty()) {
        *header = rows.front();
        rows.erase(rows.begin());
    }
    return rows;
}
} // namespace

TEST(CliBackup, DownloadSavesTheSettingsFoundBeforeWriting)
{
    auto simulator = StartSimulator('V');
    // Must differ from the 7 in the edited file, or neither the change list nor the restore would
    // have anything to show for this setting.
    simulator->SetValue(1, 71, "5");
    // Read straight from the simulator ahead of the run, because the download overwrites these
    // values; this is the reference for the change list, the backup and the restore.
    const auto before = UploadDirectly(*simulator);
    QTemporaryDir dir;
    const QString path = SaveEditedFile(dir);
    const CliProfile profile;
    const CliResult run =
        RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download"), path}, profile);
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();

    const QString folder = profile.BackupFolder(QStringLiteral("ZN4KV-1"));
    const QStringList files = FilesIn(folder);
    // Fatal, because files.first() below needs an entry.
    ASSERT_EQ(files.size(), 1);
    const QString backup = folder + QLatin1Char('/') + files.first();
    auto file = CreateParameterSet(0);
    file->LoadFile(path);
    // The settings about to change come first, before anything is written.
    EXPECT_EQ(run.OutLines(), (ChangeLines(*before, *file) + QStringList{English("IDS_CLI_BACKUP_DONE", {backup}),
                                                                         English("IDS_CLI_DOWNLOAD_DONE", {path})}));
    // The backup must load as an ordinary parameter file, which is what allows it to be handed to
    // download again further down.
    auto saved = CreateParameterSet(0);
    ASSERT_NO_THROW(saved->LoadFile(backup));
    EXPECT_EQ(SettingStrings(*saved), SettingStrings(*before));
    EXPECT_EQ(saved->GetItemString(58), QStringLiteral("5"));
    // And then the file was written.
    EXPECT_EQ(simulator->Value(1, 71), QByteArray("7"));

    // A restore is a download of the backup.
    const CliResult restore =
        RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download"), backup}, profile);
    ASSERT_EQ(restore.nExitCode, 0) << restore.strErr.toStdString();
    // The restore has to bring back every setting, not just item 58. It runs with the same profile
    // and makes a backup of its own, which accounts for the second file counted below.
    EXPECT_EQ(SettingStrings(*UploadDirectly(*simulator)), SettingStrings(*before));
    EXPECT_EQ(FilesIn(folder).size(), 2); // the first backup is kept
}

TEST(CliBackup, BackupFolderThatCannotBeMadeStopsTheDownloadBeforeAnyWrite)
{
    auto simulator = StartSimulator('V');
    // Remembered before the run, so the check at the end does not depend on the simulator's
    // starting value.
    const QByteArray kept = simulator->Value(1, 71);
    QTemporaryDir dir;
    const QString path = SaveEditedFile(dir);
    const CliProfile profile;
    // A regular file where the backups folder should be: fails for root too.
    const QString backups = profile.DataFolder() + QStringLiteral("/Vesnari/ORVANTO/backups");
    // Only the parent is created, which leaves the name backups free for the regular file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(backups).path()));
    {
        // The inner scope closes the file before the tool runs.
        QFile file(backups);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const CliResult run =
        RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download"), path}, profile);
    // A backup that cannot be stored ends with 4; the next test shows 3 for a device that stops
    // answering.
    EXPECT_EQ(run.nExitCode, 4);
    // The path in the message is the model's folder below backups. Making it fails with ENOTDIR
    // because one component of the path is a regular file.
    EXPECT_EQ(run.strErr.trimmed(),
              FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_BACKUP_FAILED")),
                                {backups + QStringLiteral("/ZN4KV-1"), CMessageFormatter(ENOTDIR).m_strMessage}) +
                  QLatin1Char('\n') + English("IDS_CLI_NOTHING_WRITTEN"));
    // Not even the list of changes is printed when the backup fails.
    EXPECT_TRUE(run.strOut.isEmpty()) << run.strOut.toStdString();
    // The simulator records changes of mode, and a download makes one before it writes settings;
    // an empty history therefore shows that the run stopped ahead of the writing.
    EXPECT_TRUE(simulator->ModeHistory().empty());
    EXPECT_EQ(simulator->Value(1, 71), kept);
}

TEST(CliBackup, ADeviceThatFallsSilentDuringTheBackupIsLeftUntouched)
{
    CSimOptions options;
    options.m_chType = 'V';
    // 200 commands end inside the backup's reading: the next test asserts that a download sends
    // more than 200 commands before it begins to write.
    options.m_nNoAnswerAfter = 200;
    auto simulator = StartSimulator(options);
    QTemporaryDir dir;
    const QString path = SaveEditedFile(dir);
    const CliProfile profile;
    const CliResult run =
        RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download"), path}, profile);
    EXPECT_EQ(run.nExitCode, 3);
    EXPECT_EQ(run.strErr.trimmed(), FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_BACKUP_READ_FAILED")),
                                                      {SilentOn(simulator->PortPath())}) +
                                        QLatin1Char('\n') + English("IDS_CLI_NOTHING_WRITTEN"));
    EXPECT_TRUE(simulator->ModeHistory().empty());
    // Holds whether the folder was never made or is empty; either way no partly read backup is
    // left behind.
    EXPECT_TRUE(FilesIn(profile.BackupFolder(QStringLiteral("ZN4KV-1"))).isEmpty());
}

TEST(CliBackup, SwitchedOffByOptionOrProfileTheDownloadStillReadsAndListsButKeepsNoFile)
{
    // The two ways to switch the backup off: a command-line option, or a profile text written
    // before the run. Each case uses one of them, so each is shown to work without the other.
    struct Case
    {
        const char* name;
        bool option;
        QByteArray profileText;
    };
    const Case cases[] = {
        {"--no-backup", true, QByteArray()},
        {"profile", false, "[Settings]\nBackupBeforeDownload=0\n"},
    };
    QTemporaryDir dir;
    const QString path = SaveEditedFile(dir);
    auto file = CreateParameterSet(0);
    file->LoadFile(path);
    // Measures a download with its backup once, as the yardstick for the command count of both
    // cases.
    const DownloadCommands withBackup = CountDownloadCommands('V', path);
    // Without this lower bound, the comparison of counts below would also hold if neither kind of
    // download read the settings at all.
    ASSERT_GT(withBackup.nBeforeWriting, 200u);
    for (const Case& c : cases) {
        auto simulator = StartSimulator('V');
        simulator->SetValue(1, 71, "5");
        const auto before = UploadDirectly(*simulator);
        // The direct upload above sent commands of its own; left in the record, they would add to
        // the count of commands before the first write.
        simulator->ClearCommands();
        // A new profile for each case, so the settings text of one cannot reach the other.
        const CliProfile profile;
        if (!c.profileText.isEmpty())
            profile.Write(c.profileText);
        QStringList args{QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download")};
        if (c.option)
            args << QStringLiteral("--no-backup");
        args << path;
        const CliResult run = RunCli(args, profile);
        ASSERT_EQ(run.nExitCode, 0) << c.name << " " << run.strErr.toStdString();
        // The preview is the download's, whether or not a file keeps the reading.
        EXPECT_EQ(run.OutLines(), ChangeLines(*before, *file) + QStringList{English("IDS_CLI_DOWNLOAD_DONE", {path})})
            << c.name;
        // Checks the top folder rather than the backups folder, so an empty folder left behind
        // would fail as well.
        EXPECT_FALSE(QFileInfo::exists(profile.DataFolder() + QStringLiteral("/Vesnari"))) << c.name;
        // Before the first write, the very reading a download with its
        // backup makes.
        EXPECT_EQ(FirstModeWrite(simulator->Commands()), withBackup.nBeforeWriting) << c.name;
        EXPECT_EQ(simulator->Value(1, 71), QByteArray("7")) << c.name;
    }
}

TEST(CliReport, CsvHoldsOneRowPerSettingWithTheValuesTheListsShow)
{
    auto simulator = StartSimulator('V');
    simulator->SetValue(1, 71, "5");
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("report.csv"));
    const CliResult run = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("report"), out});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    EXPECT_EQ(run.OutLines(), QStringList{English("IDS_CLI_REPORT_DONE", {out})});
    // Read after the report, straight from the simulator, so the expected captions and values do
    // not pass through the tool being tested.
    const auto device = UploadDirectly(*simulator);

    QStringList header;
    const std::vector<QStringList> rows = CsvRows(ReadFile(out), &header);
    const std::vector<COMPAREROW> reported = ReportRows(*device);
    // Fatal, as the row-by-row checks make little sense once the counts differ.
    ASSERT_EQ(rows.size(), reported.size());
    EXPECT_EQ(header.mid(0, 4),
              (QStringList{LangText(QStringLiteral("IDS_LIST_COL5")), English("IDS_REPORT_COL_ITEM"),
                           LangText(QStringLiteral("IDS_LIST_COL6")), English("IDS_REPORT_COL_VALUE")}));
    QSet<int> items;
    for (const QStringList& row : rows) {
        // The columns are read by position: 0 section, 1 item number, 2 caption, 3 value, 4 model,
        // 5 identity and 7 port. Equal lengths of row and header guard the indexing.
        ASSERT_EQ(row.size(), header.size());
        const int item = row[1].toInt();
        items.insert(item);
        EXPECT_EQ(row[2], device->GetItemCaption(item)) << item;
        // A value with a sign and a unit ("-5.00 (%)") is no number, so it
        // is kept from running as a formula (a leading apostrophe).
        const QString value = device->FormatItemValue(item, device->GetItemValue(item), true);
        const bool signedText = value.startsWith(QLatin1Char('-')) || value.startsWith(QLatin1Char('+'));
        EXPECT_EQ(row[3], signedText ? QLatin1Char('\'') + value : value) << item;
        EXPECT_EQ(row[4], QStringLiteral("ZN4KV-1"));
        EXPECT_EQ(row[5], QStringLiteral("ZN4KV-1 Ver1.05"));
        EXPECT_EQ(row[7], simulator->PortPath());
    }
    EXPECT_EQ(items.size(), static_cast<qsizetype>(rows.size())); // each setting once
    // With equal row counts and no item twice, finding each expected item is enough to prove that
    // the two sets of items are the same.
    for (const COMPAREROW& row : reported)
        EXPECT_TRUE(items.contains(row.nItem)) << row.nItem;
    EXPECT_TRUE(items.contains(58));
    EXPECT_FALSE(items.contains(65000)); // headings are no settings
    // The device's tables are off: each is its one row.
    for (int t = 0; t < CParTypeV::kTables; ++t) {
        // The enable row stays because it is the one that says the table is off; the size row
        // stands here for all the rows that must go.
        EXPECT_TRUE(items.contains(CParTypeV::TableEnableItem(t))) << t;
        EXPECT_FALSE(items.contains(CParTypeV::TableSizeItem(t))) << t;
    }
}

// Two devices of one model answer the same identity: a backup's name
// cannot tell whose it is. A report shows values as found only from the
// backup the user names, never from another device's backup of the day.
TEST(CliReport, ValuesAsFoundComeOnlyFromTheBackupTheUserNames)
{
    // Both devices share the model and therefore the backup folder. Three different filter times
    // tell the sources apart: 5 in A's backup, 9 in B's, and 7 on both devices once the file is
    // downloaded.
    auto a = StartSimulator('V');
    auto b = StartSimulator('V');
    a->SetValue(1, 71, "5"); // filter time as found
    b->SetValue(1, 71, "9");
    QTemporaryDir dir;
    const QString path = SaveEditedFile(dir); // filter time 7
    const CliProfile profile;
    const QString folder = profile.BackupFolder(QStringLiteral("ZN4KV-1"));
    // Runs a download and returns the path of the backup it added. The backup is found by
    // comparing the folder's listing before and after the run, since its name does not tell which
    // device it came from.
    const auto downloadInto = [&](const CDeviceSimulator& sim) {
        const QStringList known = FilesIn(folder);
        const CliResult run =
            RunCli({QStringLiteral("--port"), sim.PortPath(), QStringLiteral("download"), path}, profile);
        EXPECT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
        QStringList added = FilesIn(folder);
        for (const QString& name : known)
            added.removeAll(name);
        EXPECT_EQ(added.size(), 1);
        // An empty string reports that nothing was added. The lambda returns a value and so cannot
        // stop the test itself; the ASSERT lines after the two calls do that.
        return added.isEmpty() ? QString() : folder + QLatin1Char('/') + added.first();
    };
    const QString backupA = downloadInto(*a);
    const QString backupB = downloadInto(*b);
    ASSERT_FALSE(backupA.isEmpty());
    ASSERT_FALSE(backupB.isEmpty());

    // The filter time's row of a report: the value it holds and, if there is
    // such a column, the value as found; the header tells.
    struct Row
    {
        QStringList header;
        QString held;
        QString asFound; // empty: no such column
    };
    // Writes a CSV report of sim with the given options and returns the row of item 58. If the
    // item is missing, held stays empty and the callers' startsWith checks fail.
    const auto report = [&](const CDeviceSimulator& sim, const QStringList& options, int exitCode = 0) {
        const QString out = dir.filePath(QStringLiteral("as-left.csv"));
        // Each call writes to the same name, so the earlier report is removed first; otherwise a
        // run that wrote nothing could pass on old content.
        QFile::remove(out);
        const CliResult run = RunCli(QStringList{QStringLiteral("--port"), sim.PortPath(), QStringLiteral("report")} +
                                         options + QStringList{out},
                                     profile);
        EXPECT_EQ(run.nExitCode, exitCode) << run.strErr.toStdString();
        Row row;
        const std::vector<QStringList> rows = CsvRows(ReadFile(out), &row.header);
        // The column exists only in some reports, so it is looked up by its heading; -1 means it
        // is absent and leaves asFound empty.
        const qsizetype column = row.header.indexOf(English("IDS_REPORT_COL_AS_FOUND"));
        for (const QStringList& r : rows)
            if (r[1] == QLatin1String("58")) {
                row.held = r[3];
                row.asFound = column >= 0 ? r[column] : QString();
            }
        return row;
    };

    // B's report of its own: no column, although A's backup of today has
    // B's model and identity in its name.
    const Row plain = report(*b, {});
    EXPECT_TRUE(plain.held.startsWith(QStringLiteral("7"))) << plain.held.toStdString();
    EXPECT_FALSE(plain.header.contains(English("IDS_REPORT_COL_AS_FOUND")))
        << plain.header.join(QLatin1Char('|')).toStdString();

    // With the backup B's download took: B's values as found.
    const Row named = report(*b, {QStringLiteral("--as-found"), backupB});
    EXPECT_TRUE(named.held.startsWith(QStringLiteral("7"))) << named.held.toStdString();
    // 9 can come only from B's backup: the device now holds 7, and A's backup holds 5.
    EXPECT_TRUE(named.asFound.startsWith(QStringLiteral("9"))) << named.asFound.toStdString();
    // The HTML names the backup it took the values from.
    const QString html = dir.filePath(QStringLiteral("as-left.html"));
    ASSERT_EQ(RunCli({QStringLiteral("--port"), b->PortPath(), QStringLiteral("report"), QStringLiteral("--as-found"),
                      backupB, html},
                     profile)
                  .nExitCode,
              0);
    const QString page = QString::fromUtf8(ReadFile(html));
    EXPECT_TRUE(page.contains(English("IDS_REPORT_AS_FOUND_FILE")));
    EXPECT_TRUE(page.contains(QFileInfo(backupB).fileName()));
    // Both backups lie in the same folder, so this shows that the report names the chosen one and
    // does not list its neighbours.
    EXPECT_FALSE(page.contains(QFileInfo(backupA).fileName()));

    // A backup of another model is refused before the device is read.
    const QString other = dir.filePath(QStringLiteral("typeM.cfg"));
    // Type 3 is a different model from the simulated device, so its file cannot serve as values
    // found on it.
    CreateParameterSet(3)->SaveFile(other);
    // Starts the count afresh, so the limit checked below covers the refused run alone.
    b->ClearCommands();
    const CliResult refused = RunCli({QStringLiteral("--port"), b->PortPath(), QStringLiteral("report"),
                                      QStringLiteral("--as-found"), other, dir.filePath(QStringLiteral("x.csv"))},
                                     profile);
    EXPECT_EQ(refused.nExitCode, 4);
    EXPECT_EQ(refused.strErr.trimmed(), English("IDS_CLI_AS_FOUND_OTHER_MODEL",
                                                {other, CreateParameterSet(3)->m_strModel, QStringLiteral("ZN4KV-1")}));
    EXPECT_LE(b->Commands().size(), 3u); // the identification alone
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.csv"))));
}

TEST(CliReport, JapaneseRunWritesJapaneseTextsThatSpreadsheetsRead)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file.cfg"));
    CreateParameterSet(0)->SaveFile(file);
    const QString out = dir.filePath(QStringLiteral("report.csv"));
    const CliResult run = RunCli({QStringLiteral("--lang"), QStringLiteral("ja"), QStringLiteral("report"),
                                  QStringLiteral("--file"), file, out});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    // The expected texts are looked up in a database loaded here from the Japanese file, apart
    // from the run that wrote the report.
    CResourceDatabase japanese;
    japanese.Load(QStringLiteral("Japanese.lng"));
    QStringList header;
    const std::vector<QStringList> rows = CsvRows(ReadFile(out), &header);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(header.first(), japanese.GetText(QStringLiteral("IDS_LIST_COL5")));
    EXPECT_EQ(rows.front().first(), japanese.GetText(QStringLiteral("IDS_SEC1")));
    EXPECT_EQ(rows.front()[2],
              japanese.GetParameterText(QStringLiteral("PARAMETER"), QStringLiteral("IDS_CAP_INPUT_TYPE")));
    // For a report made from a file, the last column names that file, and the row check below
    // expects the path exactly as it was given on the command line.
    EXPECT_EQ(header.last(), japanese.GetText(QStringLiteral("IDS_REPORT_FILE")));
    EXPECT_EQ(rows.front().last(), file);
}

TEST(CliReport, HtmlIsOneWellFormedPageHoldingEverySection)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file.cfg"));
    auto set = CreateParameterSet(0);
    // Text a browser must not take for markup.
    set->SetItemString(57, QStringLiteral("<b>&"), true);
    set->SaveFile(file);
    const QString out = dir.filePath(QStringLiteral("report.html"));
    const CliResult run = RunCli({QStringLiteral("report"), QStringLiteral("--file"), file, out});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();

    const QByteArray html = ReadFile(out);
    // Fatal, because the XML reading below supposes a page from its very first byte.
    ASSERT_TRUE(html.startsWith("<!DOCTYPE html>"));
    // Self-contained: nothing is fetched from elsewhere.
    for (const char* reference : {"src=", "href=", "url(", "@import"})
        EXPECT_FALSE(html.contains(reference)) << reference;

    // Reading the page as XML is stricter than a browser would be: an unclosed element or a bare
    // "&" counts as an error.
    QXmlStreamReader xml(html);
    QStringList sectionTables;
    QStringList offTables;
    QStringList texts;
    // The loop also ends at the first error, so the lists may be incomplete; hasError is therefore
    // asserted before any of them is compared.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("table") &&
            xml.attributes().value(QStringLiteral("class")) == QLatin1String("settings"))
            sectionTables << xml.attributes().value(QStringLiteral("id")).toString();
        if (xml.isStartElement() && xml.attributes().value(QStringLiteral("class")) == QLatin1String("table-off"))
            offTables << xml.attributes().value(QStringLiteral("id")).toString();
        // The reader hands out text with its escapes resolved, so the value set above as "<b>&"
        // can be compared in plain form. The contains checks on this list need a whole piece of
        // text to be equal, not just a part of it.
        if (xml.isCharacters())
            texts << xml.text().toString();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    // The settings sections as tables; the five linearization tables of a
    // fresh set, which are off, a line each.
    QStringList expected;
    QStringList expectedOff;
    // Walks the sections until one has no items. Ids count from 0 and title names from 1, so
    // section 0 is "section-0" with the title IDS_SEC1. Sections 0 to 5 hold settings; those from
    // 6 on are the linearization tables.
    for (int section = 0; set->GetItemCount(section) > 0; ++section) {
        const QString title = LangText(QStringLiteral("IDS_SEC%1").arg(section + 1));
        if (section < 6) {
            expected << QStringLiteral("section-%1").arg(section);
            EXPECT_TRUE(texts.contains(title)) << section;
        } else {
            expectedOff << QStringLiteral("section-%1").arg(section);
            EXPECT_TRUE(texts.contains(English("IDS_REPORT_TABLE_OFF", {title}))) << section;
        }
    }
    EXPECT_EQ(sectionTables, expected);
    EXPECT_EQ(offTables, expectedOff);
    // Fixes the number as well, since the expected list comes from the same set and would shrink
    // along with it.
    EXPECT_EQ(offTables.size(), 5);
    EXPECT_TRUE(texts.contains(set->FormatItemValue(57, set->GetItemValue(57), true)));
    EXPECT_FALSE(texts.contains(set->GetItemCaption(24223))); // a point of a table that is off
    EXPECT_TRUE(texts.contains(file));
}

TEST(CliReport, PdfHasAHeaderOnEveryPageAndAsManyPagesAsItsRowsNeed)
{
    QTemporaryDir dir;
    struct Case
    {
        int type;
        int pages;
    };
    std::vector<Case> results;
    // Type 0 is the larger model with its kTables tables, type 3 the smaller one with two; the
    // page counts of both are compared at the end.
    for (int type : {0, 3}) {
        const QString file = dir.filePath(QStringLiteral("file%1.cfg").arg(type));
        auto set = CreateParameterSet(type);
        set->SaveFile(file);
        const QString out = dir.filePath(QStringLiteral("report%1.pdf").arg(type));
        const CliResult run = RunCli({QStringLiteral("report"), QStringLiteral("--file"), file, out});
        ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
        const Pdf pdf = ReadPdf(out);
        ASSERT_TRUE(pdf.bytes.startsWith("%PDF"));
        ASSERT_GE(pdf.pages, 1);
        // pdfinfo and pdftotext must agree on the number of pages; this also makes the indexing in
        // the loop below valid.
        ASSERT_EQ(pdf.pageTexts.size(), pdf.pages);
        for (int n = 0; n < pdf.pages; ++n) {
            const QString& page = pdf.pageTexts[n];
            // Title and model are escaped because they may hold characters that have a meaning in
            // a pattern. The space around the bar is left open, as the layout output pads it to
            // fit the page.
            const QRegularExpression header(QRegularExpression::escape(English("IDS_REPORT_TITLE")) +
                                            QStringLiteral("\\s+\\|\\s+") +
                                            QRegularExpression::escape(set->m_strModel));
            // section(…, 0, 0) takes the first line alone, so a title further down the page does
            // not count.
            EXPECT_TRUE(page.section(QLatin1Char('\n'), 0, 0).contains(header)) << "page " << n + 1;
            EXPECT_TRUE(page.contains(English("IDS_REPORT_PAGE", {n + 1, pdf.pages}))) << "page " << n + 1;
        }
        // Every setting is there, none twice, and the last one ends the last
        // page: no page is empty and none is missing.
        const QString all = pdf.pageTexts.join(QLatin1Char('\n'));
        const std::vector<COMPAREROW> rows = ReportRows(*set);
        int tablesOff = 0;
        for (const COMPAREROW& row : rows) {
            // The item number must start the line and be followed by space, so item 5 does not
            // match the row of item 58. The caption is filled in last, so a percent sign in it is
            // not taken for a placeholder.
            const QRegularExpression line(
                QStringLiteral("(^|\\n)\\s*%1\\s+%2").arg(row.nItem).arg(QRegularExpression::escape(row.strCaption)));
            // A table that is off is its one line, without its rows.
            const bool off = TableOf(row.nItem) >= 0;
            EXPECT_EQ(all.count(line), off ? 0 : 1) << row.nItem;
            if (off)
                tablesOff += all.count(English("IDS_REPORT_TABLE_OFF", {row.strSectionName}));
        }
        // Counted over the whole document, so a line missing for one table or printed twice for
        // another changes the sum.
        EXPECT_EQ(tablesOff, type == 0 ? CParTypeV::kTables : 2); // type M: its two linearizers
        // More than five line ends means that a page carries rows and not just its header and page
        // number.
        for (const QString& page : pdf.pageTexts)
            EXPECT_TRUE(page.count(QLatin1Char('\n')) > 5);
        results.push_back({type, pdf.pages});
    }
    // Tables that are off take no pages: the four-channel type needs few
    // more than a two-output type.
    EXPECT_LE(results[0].pages, 3);
    EXPECT_LE(results[1].pages, results[0].pages);
}

TEST(CliReport, CompareMarksExactlyTheRowsCompareReports)
{
    auto simulator = StartSimulator('V');
    const CliProfile profile;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("device.cfg"));
    const QString port = simulator->PortPath();
    // The uploaded file matches the device at this moment. The two values are changed only
    // afterwards, so they are what makes device and file differ.
    ASSERT_EQ(RunCli({QStringLiteral("--port"), port, QStringLiteral("upload"), file}, profile).nExitCode, 0);
    simulator->SetValue(1, 71, "9");  // filter time
    simulator->SetValue(5, 10, "45"); // a display setting

    const CliResult compare =
        RunCli({QStringLiteral("--port"), port, QStringLiteral("compare"), QStringLiteral("--json"), file}, profile);
    // Exit code 1 says that differences were found; the reports with --compare below must end with
    // the same code.
    ASSERT_EQ(compare.nExitCode, 1) << compare.strErr.toStdString();
    QSet<int> compared;
    for (const QJsonValue& row :
         QJsonDocument::fromJson(compare.strOut.toUtf8()).object().value(QStringLiteral("rows")).toArray())
        compared.insert(row.toObject().value(QStringLiteral("item")).toInt());
    // A lower bound, as two settings were changed. It also keeps the set comparisons below from
    // passing with nothing marked anywhere.
    ASSERT_GE(compared.size(), 2);

    const QString csv = dir.filePath(QStringLiteral("report.csv"));
    const QString html = dir.filePath(QStringLiteral("report.html"));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    for (const QString& out : {csv, html, pdf}) {
        const CliResult run =
            RunCli({QStringLiteral("--port"), port, QStringLiteral("report"), QStringLiteral("--compare"), file, out},
                   profile);
        EXPECT_EQ(run.nExitCode, 1) << out.toStdString() << run.strErr.toStdString();
        EXPECT_EQ(run.OutLines(), (QStringList{English("IDS_CLI_REPORT_DONE", {out}),
                                               FormatMessageText(LangMessage(QStringLiteral("IDS_CMP_MSG02")),
                                                                 {static_cast<int>(compared.size())})}));
    }

    QStringList header;
    QSet<int> marked;
    // With --compare, column 5 holds the mark, whereas a plain report has the identity there; the
    // header check after the loop confirms it. An empty field means that the row does not differ.
    for (const QStringList& row : CsvRows(ReadFile(csv), &header))
        if (!row[5].isEmpty()) {
            EXPECT_EQ(row[5], English("IDS_REPORT_DIFFERS_MARK"));
            marked.insert(row[1].toInt());
        }
    EXPECT_EQ(header[5], English("IDS_REPORT_COL_DIFFERS"));
    EXPECT_EQ(marked, compared);

    QSet<int> htmlMarked;
    QXmlStreamReader xml(ReadFile(html));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("tr") &&
            xml.attributes().value(QStringLiteral("class")) == QLatin1String("differs")) {
            // Moves from the row to its first child, which holds the item number; in the CSV that
            // number is the second column. The next line then reads the cell through to its end.
            xml.readNextStartElement(); // the item's cell
            htmlMarked.insert(xml.readElementText().toInt());
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(htmlMarked, compared);

    const Pdf read = ReadPdf(pdf);
    const QString summary =
        FormatMessageText(LangMessage(QStringLiteral("IDS_CMP_MSG02")), {static_cast<int>(compared.size())});
    EXPECT_TRUE(read.pageTexts.first().contains(summary));
    // Counts the mark in the whole text, so it must appear once for each differing row and nowhere
    // else, neither in a heading nor in a legend.
    EXPECT_EQ(read.pageTexts.join(QLatin1Char('\n')).count(English("IDS_REPORT_DIFFERS_MARK")), compared.size());
}

TEST(CliReport, ReportThatCannotBeWrittenFailsWithFourAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file.cfg"));
    CreateParameterSet(0)->SaveFile(file);
    // Two ways for the target to be unusable: its folder does not exist, or its name already
    // belongs to a folder.
    const QString missingFolder = dir.filePath(QStringLiteral("no-such-folder/report.pdf"));
    const QString folderAsReport = dir.filePath(QStringLiteral("folder.html"));
    ASSERT_TRUE(QDir().mkpath(folderAsReport));
    for (const QString& out : {missingFolder, folderAsReport}) {
        const CliResult run = RunCli({QStringLiteral("report"), QStringLiteral("--file"), file, out});
        EXPECT_EQ(run.nExitCode, 4) << out.toStdString();
        EXPECT_TRUE(run.strErr.contains(out)) << run.strErr.toStdString();
        EXPECT_TRUE(run.strOut.isEmpty());
    }
    // The folder in the report's place must be neither replaced nor removed by the failed run.
    EXPECT_TRUE(QFileInfo(folderAsReport).isDir());
    // FilesIn leaves out folder.html, which is a folder, but would show a hidden temporary file.
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("file.cfg")});

    // A file-size limit cuts the write short: no partial report, no
    // temporary file, and an earlier report stays as it was.
    const QString out = dir.filePath(QStringLiteral("report.pdf"));
    {
        // The inner scope closes the file, so its text is on disk before the tool runs.
        QFile earlier(out);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier report");
    }
    const CliResult run = RunCliWithFileSizeLimit(8, {QStringLiteral("report"), QStringLiteral("--file"), file, out});
    // On POSIX systems, writing past a file-size limit raises a signal that by default ends the
    // process, so a normal exit is checked separately from the exit code.
    EXPECT_TRUE(run.bNormalExit);
    EXPECT_EQ(run.nExitCode, 4) << run.strErr.toStdString();
    EXPECT_EQ(ReadFile(out), QByteArray("earlier report"));
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{QStringLiteral("file.cfg"), QStringLiteral("report.pdf")}));
}

TEST(CliReport, FilesOfOtherModelsAndWrongNamesAreRefusedBeforeTheDevice)
{
    QTemporaryDir dir;
    const QString typeV = dir.filePath(QStringLiteral("v.cfg"));
    const QString typeM = dir.filePath(QStringLiteral("m.cfg"));
    CreateParameterSet(0)->SaveFile(typeV);
    CreateParameterSet(3)->SaveFile(typeM);
    const QString out = dir.filePath(QStringLiteral("r.csv"));

    // Both sides are files here, so the mismatch is found with no device connected; the message
    // names both paths.
    const CliResult files =
        RunCli({QStringLiteral("report"), QStringLiteral("--file"), typeV, QStringLiteral("--compare"), typeM, out});
    EXPECT_EQ(files.nExitCode, 4);
    EXPECT_EQ(files.strErr.trimmed(), English("IDS_CLI_FILES_OF_OTHER_MODELS", {typeV, typeM}));

    auto simulator = StartSimulator('V');
    const CliResult device = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("report"),
                                     QStringLiteral("--compare"), typeM, out});
    EXPECT_EQ(device.nExitCode, 4);
    EXPECT_EQ(device.strErr.trimmed(), LangMessage(QStringLiteral("IDS_MSG_DIF_DEVIE_COMPARE_ERROR")));
    EXPECT_LE(simulator->CommandCount(), 3u); // the identification only

    // An ending that stands for no report format is an error in the command line and gives 2,
    // unlike the 4 for files that do not fit.
    const CliResult name = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("report"),
                                   dir.filePath(QStringLiteral("r.txt"))});
    EXPECT_EQ(name.nExitCode, 2);
    EXPECT_TRUE(name.strErr.startsWith(English("IDS_CLI_ERR_REPORT_FORMAT", {dir.filePath(QStringLiteral("r.txt"))})));
    // Both refused comparisons were given this path, so neither may have created it.
    EXPECT_FALSE(QFile::exists(out));
}

TEST(CliBackup, ADownloadThatFailsHalfWayNamesTheBackupThatPutsTheDeviceBack)
{
    CSimOptions options;
    options.m_chType = 'V';
    // The reading below takes about 230 commands (its tables as far as
    // their count); the tool's run then goes silent about 850 commands in:
    // past the identification, the status check and the backup's reading
    // (about 250), inside the writing (about 1200).
    options.m_nNoAnswerAfter = 1080;
    auto simulator = StartSimulator(options);
    simulator->SetValue(1, 71, "5");
    // Faults are off for this reading, so it cannot be cut short; its commands still count toward
    // the limit.
    simulator->SetFaults(false);
    const auto before = UploadDirectly(*simulator);
    // Guards the estimate above: below 300 commands here, more than 780 remain for the run, which
    // gets it past the backup's reading.
    ASSERT_LT(simulator->CommandCount(), 300u);
    simulator->SetFaults(true);

    QTemporaryDir dir;
    const QString path = SaveEditedFile(dir);
    const CliProfile profile;
    const CliResult run =
        RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download"), path}, profile);
    EXPECT_EQ(run.nExitCode, 3);
    // The opposite of the earlier test of a silent device, where this history must be empty.
    EXPECT_FALSE(simulator->ModeHistory().empty()); // the writing had begun
    const QString folder = profile.BackupFolder(QStringLiteral("ZN4KV-1"));
    ASSERT_EQ(FilesIn(folder).size(), 1);
    const QString backup = folder + QLatin1Char('/') + FilesIn(folder).first();
    auto file = CreateParameterSet(0);
    file->LoadFile(path);
    // The settings about to change were printed before the writing began.
    EXPECT_EQ(run.OutLines(), (ChangeLines(*before, *file) + QStringList{English("IDS_CLI_BACKUP_DONE", {backup})}));
    // The failure says what the silent device may hold, and names the
    // backup and the command that restores it.
    const QStringList lines = run.strErr.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines, QStringList{SilentOn(simulator->PortPath())} +
                         PartWrittenLines(path, simulator->PortPath(), backup, false));

    // That command, word for word, once the device answers again.
    simulator->SetFaults(false);
    // Takes the command out of the last line of the message, from the program's name to the end.
    // The split at single blanks works because no argument here contains one, and mid(1) drops the
    // program's name, which RunCli is not given in the other calls either.
    const QString command = lines.last().mid(lines.last().indexOf(QStringLiteral("orvanto-cli")));
    const CliResult restore = RunCli(command.split(QLatin1Char(' ')).mid(1), profile);
    ASSERT_EQ(restore.nExitCode, 0) << restore.strErr.toStdString();
    // The device was left with a mix of old and new values, so equality here shows that the
    // restore covers settings on both sides of the break.
    EXPECT_EQ(SettingStrings(*UploadDirectly(*simulator)), SettingStrings(*before));
}
