// orvanto-cli batch as a user runs it: a child process working through a
// plan against several simulated transmitters at once, each on its own
// pseudo-terminal.
#include "CliOptions.h"
#include "DeviceSteps.h"
#include "device/BatchPlan.h"
#include "parameters/ParTypeV.h"
#include "parameters/SetComparison.h"
#include "platform/MessageFormatter.h"
#include "platform/ProfileFile.h"
#include "tools/CliRun.h"
#include "tools/DevSimLine.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <signal.h>
#include <thread>
#include <unistd.h>

using namespace clitest;

namespace
{
constexpr int kAllChannels = 0x0F00;

// Starts from the defaults of the type and applies the edits. Each value is read back at once, so
// it must be given in the form the set itself returns, such as "2.000" for item 1051; a value
// changed on entry would make later comparisons misleading. A subfolder in the name has to exist
// already.
QString SaveSet(const QTemporaryDir& dir, const char* name, int type,
                std::initializer_list<std::pair<int, const char*>> edits)
{
    auto set = CreateParameterSet(type);
    for (const auto& [item, value] : edits) {
        set->SetItemString(item, QString::fromLatin1(value), true);
        EXPECT_EQ(set->GetItemString(item), QString::fromLatin1(value)) << item;
    }
    const QString path = dir.filePath(QString::fromLatin1(name));
    set->SaveFile(path);
    return path;
}

// The file's own MODEL entry picks the type, so the caller need not know it. The set is cloned
// because the list of types goes away when the function returns.
std::unique_ptr<CParBase> LoadSet(const QString& path)
{
    CDeviceType types;
    CProfileFile file;
    file.Read(path);
    auto set = types.Find(file.GetString(QStringLiteral("HEAD"), QStringLiteral("MODEL"), QString(), 30))->Clone();
    set->LoadFile(path);
    return set;
}

// Writes to the same plan.csv each time, so a folder holds one plan at a time and a test with
// several cases must run a plan before writing the next. The file is closed on return, which puts
// its text on disk before the child process reads it.
QString WritePlan(const QTemporaryDir& dir, const QString& text)
{
    const QString path = dir.filePath(QStringLiteral("plan.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    return path;
}

// summary.csv by column name, one map per device.
std::vector<std::map<QString, QString>> ReadSummary(const QString& folder)
{
    const QByteArray bytes = ReadFile(folder + QStringLiteral("/summary.csv"));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Parsed as CSV and not split at line ends, since a message of several lines lies in one
    // quoted field.
    const std::vector<QStringList> rows = ParseCsv(QString::fromUtf8(bytes.mid(3)));
    std::vector<std::map<QString, QString>> devices;
    if (rows.empty()) {
        ADD_FAILURE() << "no summary.csv in " << folder.toStdString();
        // The empty result makes the caller's check of the size stop the test before it looks up a
        // row.
        return devices;
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].size(), rows[0].size()) << rows[r].join(QLatin1Char('|')).toStdString();
        std::map<QString, QString> device;
        // Stops at the shorter of header and row, so a short row is reported by the check above
        // instead of being read past its end.
        for (qsizetype c = 0; c < rows[0].size() && c < rows[r].size(); ++c)
            device[rows[0][c]] = rows[r][c];
        devices.push_back(device);
    }
    return devices;
}

// A line of the batch's standard error: a device's name and its text.
QString DeviceLine(const QString& name, const QString& text)
{
    return English("IDS_CLI_BATCH_LINE", {name, text});
}

QString DeviceName(const QString& tag, const QString& port)
{
    return tag.isEmpty() ? port : English("IDS_CLI_BATCH_DEVICE", {tag, port});
}

// The lines of the batch's standard error that belong to the device named
// name, without the name.
QStringList LinesOf(const QString& err, const QString& name)
{
    // Formatting the line with an empty text leaves just what stands before the text. This relies
    // on the text being the last part of the line.
    const QString prefix = DeviceLine(name, QString());
    QStringList lines;
    for (const QString& line : err.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            lines << line.mid(prefix.size());
    return lines;
}

// Whether lines holds each of wanted, in that order (others between them).
bool InOrder(const QStringList& lines, const QStringList& wanted)
{
    qsizetype at = 0;
    for (const QString& line : wanted) {
        at = lines.indexOf(line, at);
        if (at < 0)
            return false;
        // Steps past the line just found, so one line cannot serve for two wanted ones: for {a, a}
        // the output must hold a twice.
        ++at;
    }
    return true;
}

// The fields of the row of item in the text of a PDF report ("58  Filter
// time  7 (s)  5 (s)"), split at runs of blanks; empty when there is none.
QStringList PdfRow(const QString& path, int item)
{
    // Needs the pdftotext program on the machine running the tests. The layout option keeps the
    // columns of the page apart by blanks, on which the splitting depends, and the final "-" sends
    // the text to standard output.
    QProcess toText;
    toText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(toText.waitForFinished(30000));
    const QString text = QString::fromUtf8(toText.readAllStandardOutput());
    // Two or more blanks separate fields, so the single one in "7 (s)" stays inside its field. The
    // row in the example above gives "58", "Filter time", "7 (s)" and "5 (s)".
    const QRegularExpression blanks(QStringLiteral("\\s{2,}"));
    // The blank after the number keeps item 5 from matching the row of item 58. The first row that
    // fits is taken.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QString::number(item) + QStringLiteral(" ")))
            return line.trimmed().split(blanks);
    return {};
}

// Asks every 20 ms and once more after the last pause, so a condition that comes true during that
// pause still counts. The limit adds up the pauses alone; the time the condition itself takes
// comes on top.
bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}
} // namespace

TEST(CliBatch, EveryDeviceEndsWithItsFileAndABackup)
{
    QTemporaryDir dir;
    const QString v1 = SaveSet(dir, "tt101.cfg", 0, {{58, "7"}, {30009, "45"}});
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    const QString v2 = SaveSet(dir, "sub/tt102.cfg", 0, {{58, "5"}, {1051, "2.000"}});
    const QString t = SaveSet(dir, "ft201.cfg", 1, {{58, "7"}});
    std::vector<std::unique_ptr<CDeviceSimulator>> sims;
    for (char type : {'V', 'V', 'T'})
        sims.push_back(StartSimulator(type));
    const QStringList files{v1, v2, t};
    // Makes sure that no device holds its file beforehand. Otherwise the comparison after the run
    // would succeed even if nothing had been written.
    for (size_t i = 0; i < sims.size(); ++i)
        ASSERT_NE(CompareParameterSets(*UploadDirectly(*sims[i]), *LoadSet(files[i]), kAllChannels).nDiffering, 0);

    // Relative names are taken from the plan's folder, whatever the
    // working folder of the run.
    const QString plan = WritePlan(dir, QStringLiteral("# line 4\ntag,port,file\nTT-101,%1,tt101.cfg\n"
                                                       "TT-102,%2,sub/tt102.cfg\n,%3,%4\n")
                                            .arg(sims[0]->PortPath(), sims[1]->PortPath(), sims[2]->PortPath(), t));
    const QString reports = dir.filePath(QStringLiteral("reports"));
    // Kept in a variable and handed to the run so that the test can ask the same profile for its
    // backup folders afterwards.
    const CliProfile profile;
    const CliResult run = RunCli(
        {QStringLiteral("batch"), QStringLiteral("--verify"), QStringLiteral("--report-dir"), reports, plan}, profile);
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();

    const QString models[] = {QStringLiteral("ZN4KV-1"), QStringLiteral("ZN4KV-1"), CreateParameterSet(1)->m_strModel};
    const QString tags[] = {QStringLiteral("TT-101"), QStringLiteral("TT-102"), QString()};
    const auto summary = ReadSummary(reports);
    ASSERT_EQ(summary.size(), 3u);
    QSet<QString> backups;
    for (size_t i = 0; i < sims.size(); ++i) {
        const auto device = UploadDirectly(*sims[i]);
        // Reads the simulator directly instead of trusting the batch's summary. The mode check
        // that follows makes sure the device was also returned to normal operation.
        EXPECT_EQ(CompareParameterSets(*device, *LoadSet(files[i]), kAllChannels).nDiffering, 0) << i;
        EXPECT_EQ(sims[i]->OperatingMode(), 0);

        const auto& row = summary[i];
        EXPECT_EQ(row.at(QStringLiteral("tag")), tags[i]);
        EXPECT_EQ(row.at(QStringLiteral("port")), sims[i]->PortPath());
        EXPECT_EQ(row.at(QStringLiteral("model")), models[i]);
        EXPECT_EQ(row.at(QStringLiteral("result")), QStringLiteral("ok"));
        EXPECT_EQ(row.at(QStringLiteral("differences")), QStringLiteral("0"));
        EXPECT_EQ(row.at(QStringLiteral("file")), files[i]);
        EXPECT_TRUE(row.at(QStringLiteral("message")).isEmpty());

        // The backup holds what the device held before: the defaults.
        const QString backup = row.at(QStringLiteral("backup"));
        EXPECT_EQ(QFileInfo(backup).absolutePath(), profile.BackupFolder(models[i]));
        EXPECT_EQ(CompareParameterSets(*LoadSet(backup), *CreateParameterSet(device->m_nType), kAllChannels).nDiffering,
                  0);
        backups.insert(backup);

        const QString report = row.at(QStringLiteral("report"));
        EXPECT_EQ(QFileInfo(report).absolutePath(), reports);
        EXPECT_TRUE(ReadFile(report).startsWith("%PDF-")) << report.toStdString();

        // The single download's messages, each named by its device.
        const QString name = DeviceName(tags[i], sims[i]->PortPath());
        // The line end is part of the text looked for, so the message must close its line and not
        // just begin it.
        for (const QString& message :
             {English("IDS_CLI_BACKUP_DONE", {backup}), English("IDS_CLI_DOWNLOAD_DONE", {files[i]}),
              LangMessage(QStringLiteral("IDS_CMP_MSG01")), English("IDS_CLI_REPORT_DONE", {report})})
            EXPECT_TRUE(run.strErr.contains(DeviceLine(name, message) + QLatin1Char('\n')))
                << message.toStdString() << "\n"
                << run.strErr.toStdString();
    }
    // The two devices of one model save into the same folder, possibly at the same moment. Three
    // different paths, two of them in that folder, show that neither backup replaced the other.
    EXPECT_EQ(backups.size(), 3);
    EXPECT_EQ(QDir(profile.BackupFolder(QStringLiteral("ZN4KV-1"))).entryList(QDir::Files).size(), 2);

    // The table: a header and a row per device in the plan's order.
    const QStringList lines = run.OutLines();
    ASSERT_EQ(lines.size(), 4) << run.strOut.toStdString();
    EXPECT_TRUE(lines[0].startsWith(English("IDS_CLI_BATCH_COLUMN_TAG")));
    for (int i = 0; i < 3; ++i) {
        // Columns are padded to their longest entry (/dev/pts/9 beside /dev/pts/10).
        const QRegularExpression portAndModel(QRegularExpression::escape(sims[i]->PortPath()) +
                                              QStringLiteral(" {2,}") + QRegularExpression::escape(models[i]));
        EXPECT_TRUE(lines[i + 1].contains(portAndModel)) << lines[i + 1].toStdString();
        EXPECT_TRUE(lines[i + 1].contains(English("IDS_CLI_BATCH_RESULT_DONE"))) << lines[i + 1].toStdString();
    }
}

TEST(CliBatch, AFaultyDeviceFailsAloneAndTheOthersFinish)
{
    struct Case
    {
        const char* name;
        int silentAfter;
        bool backup;
    };
    QTemporaryDir dir;
    const QString v = SaveSet(dir, "v.cfg", 0, {{58, "7"}});
    const QString t = SaveSet(dir, "t.cfg", 1, {{58, "7"}});
    // The device is read before it is written, backup or not.
    const size_t writing = CountDownloadCommands('V', v, {QStringLiteral("--no-backup")}).nBeforeWriting;
    // The first device falls silent after 40 commands, while its backup is still being read, so
    // nothing can have been written. The second does so 25 commands after the writing began; if
    // 200 commands came before it, that would be at 225.
    const Case cases[] = {
        {"silent while it is backed up", 40, true},
        {"silent while it is written", static_cast<int>(writing) + 25, false},
    };
    for (const Case& c : cases) {
        CSimOptions faulty;
        faulty.m_nNoAnswerAfter = c.silentAfter;
        // A locked type T answers every write and keeps its settings; it
        // answers its status word with no value, so it is not refused: the
        // verification finds the difference.
        CSimOptions locked;
        locked.m_chType = 'T';
        locked.m_bLocked = true;
        auto good = StartSimulator('V');
        auto bad = StartSimulator(faulty);
        auto kept = StartSimulator(locked);
        kept->SetEmptyAnswer(0, 1, true);
        // The plan puts its columns in another order than the tests above, since they are found by
        // name. The first device is sound, the second falls silent and the third is locked.
        const QString plan = WritePlan(dir, QStringLiteral("port,file,tag\n%1,v.cfg,A\n%2,v.cfg,B\n%3,t.cfg,C\n")
                                                .arg(good->PortPath(), bad->PortPath(), kept->PortPath()));
        // A folder for each case, so the second case cannot read the summary of the first.
        const QString reports = dir.filePath(QStringLiteral("reports-%1").arg(c.silentAfter));
        QStringList args{QStringLiteral("batch"), QStringLiteral("--verify"), QStringLiteral("--report-dir"), reports};
        if (!c.backup)
            args << QStringLiteral("--no-backup");
        const CliResult run = RunCli(args << plan);
        // One device succeeds and one merely differs, but the failed one decides the exit code.
        EXPECT_EQ(run.nExitCode, 3) << c.name << run.strErr.toStdString();

        // The failure is the one a single download meets on such a device.
        auto alone = StartSimulator(faulty);
        QStringList single{QStringLiteral("--port"), alone->PortPath(), QStringLiteral("download")};
        if (!c.backup)
            single << QStringLiteral("--no-backup");
        const CliResult reference = RunCli(single << v);
        ASSERT_EQ(reference.nExitCode, 3) << c.name;

        // Its commands name its own port. (The batch names each device with
        // its port on every line: its messages need not repeat it.)
        const QString message =
            reference.strErr.trimmed()
                .replace(SilentOn(alone->PortPath()), LangMessage(QStringLiteral("IDS_MSG_GICOMMAND_NOT_RESPONDING")))
                .replace(alone->PortPath(), bad->PortPath());
        const QStringList lines = message.split(QLatin1Char('\n'));
        const QString silent = LangMessage(QStringLiteral("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
        // With a backup only the closing line is compared here, which says that nothing was
        // written. Without one the full list is: the silence, then what a partly written device
        // needs.
        if (c.backup)
            EXPECT_EQ(lines.last(), English("IDS_CLI_NOTHING_WRITTEN")) << c.name;
        else
            EXPECT_EQ(lines, QStringList{silent} + PartWrittenLines(v, bad->PortPath(), QString(), false)) << c.name;

        const auto summary = ReadSummary(reports);
        ASSERT_EQ(summary.size(), 3u) << c.name;
        EXPECT_EQ(summary[0].at(QStringLiteral("result")), QStringLiteral("ok")) << c.name;
        EXPECT_EQ(summary[1].at(QStringLiteral("result")), QStringLiteral("failed")) << c.name;
        // The summary keeps the message whole in one field, line ends included, whereas standard
        // error repeats the device's name on each of its lines.
        EXPECT_EQ(summary[1].at(QStringLiteral("message")), message) << c.name;
        for (const QString& line : lines)
            EXPECT_TRUE(run.strErr.contains(DeviceLine(DeviceName(QStringLiteral("B"), bad->PortPath()), line)))
                << line.toStdString() << "\n"
                << run.strErr.toStdString();
        EXPECT_EQ(summary[2].at(QStringLiteral("result")), QStringLiteral("differences")) << c.name;
        // The one difference is item 58, the only edit in t.cfg: the locked device answered the
        // write and kept its old value.
        EXPECT_EQ(summary[2].at(QStringLiteral("differences")), QStringLiteral("1")) << c.name;

        EXPECT_EQ(CompareParameterSets(*UploadDirectly(*good), *LoadSet(v), kAllChannels).nDiffering, 0) << c.name;
        if (c.backup) {
            // Nothing was written: the backup could not be read.
            EXPECT_TRUE(bad->ModeHistory().empty()) << c.name;
        } else {
            // As the single download's failure path: attempts to return to
            // normal operation, which the silent device did not answer.
            EXPECT_GT(bad->CommandCount(), static_cast<quint64>(c.silentAfter)) << c.name;
            // The last command is the attempt to leave the writing mode. The device no longer
            // carries it out, so its mode is still 3.
            EXPECT_EQ(bad->Commands().back(), QByteArray("G00")) << c.name;
            EXPECT_EQ(bad->OperatingMode(), 3) << c.name;
        }
    }
}

TEST(CliBatch, PlanProblemsAreFoundBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QString v = SaveSet(dir, "v.cfg", 0, {{58, "7"}});
    const QString m = SaveSet(dir, "m.cfg", 3, {});
    auto first = StartSimulator('V');
    auto second = StartSimulator('V');
    const QString p1 = first->PortPath();
    const QString p2 = second->PortPath();
    // A link to the first port, to show that ports are compared by the device they lead to and not
    // by their spelling.
    const QString alias = dir.filePath(QStringLiteral("alias"));
    ASSERT_TRUE(QFile::link(p1, alias));
    const QString absent = dir.filePath(QStringLiteral("no-such-port"));
    const QString reports = dir.filePath(QStringLiteral("reports"));

    struct Case
    {
        const char* name;
        QString plan;
        int line; // of the one problem
        QString problem;
        bool identified; // a row passed its own checks: its device was identified
        QStringList options;
    };
    const QString missingFile = dir.filePath(QStringLiteral("absent.cfg"));
    const QString modelM = CreateParameterSet(3)->m_strModel;
    // Each plan has exactly one problem. Where a port, tag or report name occurs twice, the
    // problem is told at the later line and the 2 in its text is the line that had it first. In
    // the last plan "A/1" and "A_1" are different tags, but both lead to A_1.pdf. The plan with
    // the repeated tag also uses semicolons between its fields.
    const std::vector<Case> cases = {
        {"unknown column",
         QStringLiteral("port,file,site\n%1,v.cfg,north\n").arg(p1),
         1,
         English("IDS_CLI_PLAN_UNKNOWN_COLUMN", {"site"}),
         false,
         {}},
        {"missing file",
         QStringLiteral("port,file\n%1,v.cfg\n%2,absent.cfg\n").arg(p1, p2),
         3,
         English("IDS_CLI_PLAN_FILE", {"absent.cfg", English("IDS_CLI_CANNOT_READ_FILE", {missingFile})}),
         true,
         {}},
        {"file of another model",
         QStringLiteral("port,file,tag\n%1,v.cfg,A\n%2,m.cfg,B\n").arg(p1, p2),
         3,
         English("IDS_CLI_PLAN_OTHER_MODEL", {"m.cfg", modelM, p2, "ZN4KV-1"}),
         true,
         {}},
        {"the same port twice, once by another name",
         QStringLiteral("port,file\n%1,v.cfg\n%2,v.cfg\n%3,v.cfg\n").arg(p1, p2, alias),
         4,
         English("IDS_CLI_PLAN_PORT_TWICE", {alias, 2}),
         true,
         {}},
        {"a port that does not exist",
         QStringLiteral("port,file\n%1,v.cfg\n%2,v.cfg\n").arg(absent, p2),
         2,
         English("IDS_CLI_PLAN_NO_SUCH_PORT", {absent}),
         true,
         {}},
        {"a tag twice",
         QStringLiteral("tag;port;file\nTT-1;%1;v.cfg\nTT-1;%2;v.cfg\n").arg(p1, p2),
         3,
         English("IDS_CLI_PLAN_TAG_TWICE", {"TT-1", 2}),
         true,
         {}},
        {"two reports of the same name",
         QStringLiteral("tag,port,file\nA/1,%1,v.cfg\nA_1,%2,v.cfg\n").arg(p1, p2),
         3,
         English("IDS_CLI_PLAN_REPORT_TWICE", {"A_1.pdf", 2}),
         true,
         {QStringLiteral("--report-dir"), reports}},
    };
    for (const Case& c : cases) {
        const QString plan = WritePlan(dir, c.plan);
        const QStringList expected{English("IDS_CLI_PLAN_LINE", {plan, c.line, c.problem}),
                                   English("IDS_CLI_PLAN_NOTHING_WRITTEN")};
        // The simulators serve all cases, so their commands are cleared before each run; otherwise
        // the limit of three below would be counted over several runs.
        first->ClearCommands();
        second->ClearCommands();
        const CliResult run = RunCli(QStringList{QStringLiteral("batch")} + c.options + QStringList{plan});
        EXPECT_EQ(run.nExitCode, 4) << c.name;
        EXPECT_TRUE(run.strOut.isEmpty()) << c.name << run.strOut.toStdString();
        // Compares the full output, so a second problem reported for the same plan would fail the
        // test as well.
        EXPECT_EQ(run.strErr.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected) << c.name;
        for (CDeviceSimulator* sim : {first.get(), second.get()}) {
            EXPECT_TRUE(sim->ModeHistory().empty()) << c.name;
            // Only the identification reached a device, and only when a row
            // had passed its own checks: its model is checked too.
            EXPECT_LE(sim->Commands().size(), c.identified ? 3u : 0u) << c.name;
        }
    }
    // The last case did ask for reports, yet a refused plan leaves no summary behind.
    EXPECT_FALSE(QFileInfo::exists(reports + QStringLiteral("/summary.csv")));
}

TEST(CliBatch, EveryProblemOfThePlanIsShownAtOnce)
{
    QTemporaryDir dir;
    SaveSet(dir, "v.cfg", 0, {{58, "7"}});
    auto typeV = StartSimulator('V');
    auto typeT = StartSimulator('T');
    const QString regular = dir.filePath(QStringLiteral("not-a-device"));
    // Creates an empty ordinary file, closed again at the end of the statement, to stand in the
    // place of a port.
    QFile(regular).open(QIODevice::WriteOnly);
    // A row without a port comes first: it hides none of the others.
    const QString plan =
        WritePlan(dir, QStringLiteral("tag,port,file\n"
                                      "A,,v.cfg\n"
                                      "B,%1,absent.cfg\n"
                                      "C,%2,v.cfg\n"
                                      "D,/dev/zero,v.cfg\n"
                                      "E,%3,v.cfg\n"
                                      "F,%4,v.cfg\n")
                           .arg(QStringLiteral("/dev/null"), regular, typeT->PortPath(), typeV->PortPath()));
    const CliResult run = RunCli({QStringLiteral("batch"), plan});
    EXPECT_EQ(run.nExitCode, 4);
    EXPECT_TRUE(run.strOut.isEmpty()) << run.strOut.toStdString();
    auto line = [&](int n, const QString& text) { return English("IDS_CLI_PLAN_LINE", {plan, n, text}); };
    const QString absent = dir.filePath(QStringLiteral("absent.cfg"));
    // The problems come in the order of the lines, although they are found by different means:
    // some from the plan's text, row D by opening the port, row E by asking the device for its
    // model. Row B is told its missing file and nothing about its port.
    const QStringList expected{
        line(2, English("IDS_CLI_PLAN_NO_PORT")),
        line(3, English("IDS_CLI_PLAN_FILE", {"absent.cfg", English("IDS_CLI_CANNOT_READ_FILE", {absent})})),
        line(4, FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_PORT_NOT_DEVICE")), {regular, regular})),
        // A character device that is no serial line is told at its opening.
        line(5, FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_COM_NOT_SERIAL")), {"/dev/zero"}) +
                    QLatin1Char(' ') +
                    FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_CANNOT_OPEN_COM_REASON")),
                                      {"/dev/zero", CMessageFormatter(ENOTTY).m_strMessage})),
        line(6, English("IDS_CLI_PLAN_OTHER_MODEL", {"v.cfg", "ZN4KV-1", typeT->PortPath(), "ZN4KT-1"})),
        English("IDS_CLI_PLAN_NOTHING_WRITTEN")};
    EXPECT_EQ(run.strErr.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected) << run.strErr.toStdString();
    for (CDeviceSimulator* sim : {typeV.get(), typeT.get()})
        EXPECT_TRUE(sim->ModeHistory().empty());
}

TEST(CliBatch, APlanTooLargeIsRefusedUnreadAndAFloodOfProblemsIsToldByItsCount)
{
    QTemporaryDir dir;
    SaveSet(dir, "v", 0, {});
    auto sim = StartSimulator('V');
    // Larger than any plan, and no line end in it: not a byte is read.
    const QString huge = dir.filePath(QStringLiteral("huge.csv"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("tag,port,file\nA,%1,\"").arg(sim->PortPath()).toUtf8());
        // Extends the file to 400 MiB without the test having to produce that much data. The quote
        // opened before it is not closed, so to a reader the whole rest would be one field.
        ASSERT_TRUE(file.resize(400LL * 1024 * 1024));
    }
    const CliResult refused = RunCli({QStringLiteral("batch"), huge});
    EXPECT_EQ(refused.nExitCode, 4);
    EXPECT_TRUE(refused.strOut.isEmpty());
    EXPECT_EQ(refused.strErr.trimmed(),
              English("IDS_CLI_PLAN_TOO_LARGE", {huge, static_cast<long long>(1024 * 1024), 1}));
    // The plan names a working port, so an empty list of commands shows that the size was judged
    // before any device was asked.
    EXPECT_TRUE(sim->Commands().empty());

    // As many rows as a plan may hold, all on one port: the first of their
    // problems, a screenful, and the count of all.
    auto writeRows = [&](const char* name, int count) {
        QByteArray rows = "port,file\n";
        for (int n = 0; n < count; ++n)
            rows += "zero,v\n";
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rows);
        return path;
    };
    const QString flood = writeRows("flood.csv", CBatchPlan::kMaxRows);
    const CliResult run = RunCli({QStringLiteral("batch"), flood});
    EXPECT_EQ(run.nExitCode, 4);
    const QStringList lines = run.strErr.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Twenty problems, the line with the count and the closing line make 22.
    ASSERT_EQ(lines.size(), 22) << run.strErr.left(4000).toStdString();
    EXPECT_TRUE(lines[0].startsWith(English("IDS_CLI_PLAN_LINE", {flood, 2, QString()}))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], English("IDS_CLI_PLAN_LINE", {flood, 3, English("IDS_CLI_PLAN_PORT_TWICE", {"zero", 2})}));
    // Every row has one problem, so the total equals the number of rows, and 20 fewer remain after
    // those shown.
    EXPECT_EQ(lines[20], English("IDS_CLI_PLAN_MORE_PROBLEMS", {CBatchPlan::kMaxRows - 20, CBatchPlan::kMaxRows}));
    EXPECT_EQ(lines[21], English("IDS_CLI_PLAN_NOTHING_WRITTEN"));

    // One row more is refused as a whole, its rows unchecked.
    const QString over = writeRows("over.csv", CBatchPlan::kMaxRows + 1);
    const CliResult refusedRows = RunCli({QStringLiteral("batch"), over});
    EXPECT_EQ(refusedRows.nExitCode, 4);
    // This refusal concerns the plan as a whole: it names the file without a line number, and no
    // problem of a single row is listed beside it.
    EXPECT_EQ(refusedRows.strErr.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({English("IDS_CLI_PLAN_PROBLEM",
                                   {over, English("IDS_CLI_PLAN_TOO_MANY_ROWS", {CBatchPlan::kMaxRows})}),
                           English("IDS_CLI_PLAN_NOTHING_WRITTEN")}));
    EXPECT_TRUE(sim->Commands().empty());
}

TEST(CliBatch, AStopSignalReturnsEveryDeviceToNormalOperationAndNamesWhatEachHolds)
{
    struct Case
    {
        const char* name;
        int signal;
        QStringList options;
        // When to send the signal: every simulator has seen this.
        std::function<bool(const CDeviceSimulator&, size_t)> ready;
        QStringList results;
        bool writing; // the devices' writing had begun
    };
    // Looks for mode 3 anywhere in the history and not at the current mode, so a device counts as
    // having begun even if it has moved on. The history is first copied into a local, so that
    // begin and end belong to one vector while the simulator goes on working.
    auto writing = [](const CDeviceSimulator& sim, size_t) {
        const std::vector<CModeChange> history = sim.ModeHistory();
        return std::any_of(history.begin(), history.end(), [](const CModeChange& m) { return m.m_nMode == 3; });
    };
    // In the last case one job runs at a time, so the second and third devices are not reached and
    // their condition is true from the start. The first must have received more than 100 commands,
    // which puts it in the middle of its backup and before any writing.
    const std::vector<Case> cases = {
        {"SIGINT while writing, every device at once",
         SIGINT,
         {QStringLiteral("--no-backup")},
         writing,
         {"interrupted", "interrupted", "interrupted"},
         true},
        {"SIGTERM while writing after the backups",
         SIGTERM,
         {},
         writing,
         {"interrupted", "interrupted", "interrupted"},
         true},
        {"SIGHUP while writing after the backups",
         SIGHUP,
         {},
         writing,
         {"interrupted", "interrupted", "interrupted"},
         true},
        {"SIGHUP while backing up the first of one at a time",
         SIGHUP,
         {QStringLiteral("--jobs"), QStringLiteral("1")},
         [](const CDeviceSimulator& sim, size_t i) { return i > 0 || sim.CommandCount() > 100; },
         {"interrupted", "not-started", "not-started"},
         false},
    };
    QTemporaryDir dir;
    const QString file = SaveSet(dir, "v.cfg", 0, {{58, "7"}, {30009, "45"}});
    for (const Case& c : cases) {
        // Paced as a real line, so the writing lasts a few seconds.
        CSimOptions paced;
        paced.m_nBaud = 38400;
        paced.m_bWholeAnswers = true;
        std::vector<std::unique_ptr<CDeviceSimulator>> sims;
        for (int i = 0; i < 3; ++i)
            sims.push_back(StartSimulator(paced));
        const QString plan = WritePlan(dir, QStringLiteral("port,file\n%1,v.cfg\n%2,v.cfg\n%3,v.cfg\n")
                                                .arg(sims[0]->PortPath(), sims[1]->PortPath(), sims[2]->PortPath()));
        const QString reports = dir.filePath(QStringLiteral("reports"));
        const CliProfile profile;
        // Started here and not through RunCli, because the test has to act while the child is
        // still running.
        QProcess process;
        StartCli(process,
                 QStringList{QStringLiteral("batch"), QStringLiteral("--report-dir"), reports} + c.options +
                     QStringList{plan},
                 profile);
        ASSERT_TRUE(process.waitForStarted(10000));
        const bool ready = WaitFor(
            [&] {
                for (size_t i = 0; i < sims.size(); ++i)
                    if (!c.ready(*sims[i], i))
                        return false;
                return true;
            },
            60000);
        ASSERT_TRUE(ready) << c.name << process.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(process.processId()), c.signal);
        ASSERT_TRUE(process.waitForFinished(60000)) << c.name;
        // The signal must not end the process directly. It has to catch it, bring the devices back
        // and leave with its own exit code, 3.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(process.exitCode(), 3) << c.name;
        const QString err = QString::fromUtf8(process.readAllStandardError());
        const QStringList out =
            QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

        const char* signalName = c.signal == SIGINT ? "SIGINT" : c.signal == SIGTERM ? "SIGTERM" : "SIGHUP";
        const QString stopped = English("IDS_CLI_STOPPED_BY_SIGNAL", {signalName});
        const auto summary = ReadSummary(reports);
        ASSERT_EQ(summary.size(), 3u) << c.name;
        // The summary, then what each device left with part of its file needs.
        ASSERT_GE(out.size(), 4) << c.name;
        // The first four lines are the header and three devices. What follows is crossed off line
        // by line below, each expected line having to occur once, and the check after the loop
        // then makes sure nothing unexpected is left.
        QStringList below = out.mid(4);
        for (size_t i = 0; i < sims.size(); ++i) {
            const CDeviceSimulator& sim = *sims[i];
            const auto& row = summary[i];
            // Holds for the devices that were being written and for those that were never reached.
            EXPECT_EQ(sim.OperatingMode(), 0) << c.name << " " << i;
            EXPECT_EQ(row.at(QStringLiteral("result")), c.results[static_cast<qsizetype>(i)]) << c.name << i;
            QStringList message;
            if (c.writing) {
                EXPECT_EQ(sim.ModeHistory().back().m_nMode, 0) << c.name << i;
                const QString backup = row.at(QStringLiteral("backup"));
                // The path must be missing exactly when the backup was turned off. Where there is
                // one, it becomes part of the lines expected next.
                EXPECT_EQ(backup.isEmpty(), c.options.contains(QStringLiteral("--no-backup"))) << c.name << i;
                message = QStringList{stopped} + PartWrittenLines(file, sim.PortPath(), backup, true);
                for (const QString& line : message)
                    EXPECT_EQ(below.removeAll(DeviceLine(sim.PortPath(), line)), 1)
                        << c.name << i << line.toStdString();
            } else {
                // No mode was written to these devices. The first tells that it was stopped and
                // that nothing was written; the two not started keep an empty message.
                EXPECT_TRUE(sim.ModeHistory().empty()) << c.name << i;
                if (i == 0)
                    message = QStringList{stopped, English("IDS_CLI_NOTHING_WRITTEN")};
            }
            EXPECT_EQ(row.at(QStringLiteral("message")), message.join(QLatin1Char('\n'))) << c.name << i;
            for (const QString& line : message)
                EXPECT_TRUE(err.contains(DeviceLine(sim.PortPath(), line))) << c.name << i << line.toStdString();
        }
        EXPECT_TRUE(below.isEmpty()) << c.name << below.join(QLatin1Char('\n')).toStdString();
        // The cases share the report folder. Without this a run that wrote no summary would be
        // judged by the one before it.
        QFile::remove(reports + QStringLiteral("/summary.csv"));
    }
}

TEST(CliBatch, LockedAndFixedDevicesOfEveryTypeAreRefusedAndLeftAsTheyAre)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<CDeviceSimulator>> sims;
    std::vector<size_t> changes;
    QString plan = QStringLiteral("port,file\n");
    for (char type : {'V', 'T', 'R', 'M', 'S'}) {
        const QString name = QStringLiteral("%1.cfg").arg(QLatin1Char(type));
        SaveSet(dir, name.toLatin1().constData(), TypeOfLetter(type), {});
        // Gives ten devices, two for each letter, the locked one at the even places and the one
        // with fixed outputs at the odd. The checks after the run tell them apart by this order
        // alone.
        for (const bool locked : {true, false}) {
            sims.push_back(StartSimulator(type));
            CDeviceSimulator& sim = *sims.back();
            if (locked) {
                sim.SetLocked(true);
            } else {
                // The loop test holds the outputs.
                CDevSimLine line(sim.PortPath());
                ASSERT_TRUE(line.IsOpen());
                for (const char* command : {"G00", "I00", "D2"})
                    line.Ask(command);
                ASSERT_EQ(sim.OperatingMode(), 2);
            }
            // Preparing a device may already have written modes, so its count is noted here and
            // compared after the run instead of expecting an empty history.
            changes.push_back(sim.ModeHistory().size());
            plan += sim.PortPath() + QLatin1Char(',') + name + QLatin1Char('\n');
        }
    }
    const QString reports = dir.filePath(QStringLiteral("reports"));
    const CliResult run =
        RunCli({QStringLiteral("batch"), QStringLiteral("--report-dir"), reports, WritePlan(dir, plan)});
    EXPECT_EQ(run.nExitCode, 3) << run.strErr.toStdString();
    const auto summary = ReadSummary(reports);
    ASSERT_EQ(summary.size(), sims.size());
    for (size_t i = 0; i < sims.size(); ++i) {
        const bool locked = i % 2 == 0;
        const QString reason =
            LangParameterText(QStringLiteral("STATUS"),
                              locked ? QStringLiteral("IDS_STATUS_LOCK") : QStringLiteral("IDS_STATUS_AO_FIXED"));
        EXPECT_EQ(summary[i].at(QStringLiteral("result")), QStringLiteral("failed")) << i;
        EXPECT_EQ(summary[i].at(QStringLiteral("message")), English("IDS_CLI_DEVICE_REFUSES_SETTINGS", {reason}) +
                                                                QLatin1Char('\n') + English("IDS_CLI_NOTHING_WRITTEN"))
            << i;
        // No option turned the backup off, so its absence shows that the refusal comes before the
        // backup is taken.
        EXPECT_TRUE(summary[i].at(QStringLiteral("backup")).isEmpty()) << i;
        // No mode written: a hold of the outputs is not released.
        EXPECT_EQ(sims[i]->ModeHistory().size(), changes[i]) << i;
        EXPECT_EQ(sims[i]->OperatingMode(), locked ? 0 : 2) << i;
    }
}

TEST(CliBatch, ReportNamesFromTagsStayInTheReportFolder)
{
    QTemporaryDir dir;
    SaveSet(dir, "v.cfg", 0, {});
    auto sim = StartSimulator('V');
    const QString reports = dir.filePath(QStringLiteral("reports"));
    // The tag looks like a path that leads out of the report folder.
    const QString plan = WritePlan(dir, QStringLiteral("tag,port,file\n../outside,%1,v.cfg\n").arg(sim->PortPath()));
    const CliResult run =
        RunCli({QStringLiteral("batch"), QStringLiteral("--no-backup"), QStringLiteral("--report-dir"), reports, plan});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    EXPECT_TRUE(ReadFile(reports + QStringLiteral("/outside.pdf")).startsWith("%PDF-"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("outside.pdf"))));
    // The full listing shows that nothing else was written there. The leading "../" leaves no
    // trace in the file's name, whereas the slash inside "A/1" in the plan tests becomes an
    // underscore.
    EXPECT_EQ(QDir(reports).entryList(QDir::Files), (QStringList{"outside.pdf", "summary.csv"}));
    // The tag itself stays as written in the summary.
    EXPECT_EQ(ReadSummary(reports).at(0).at(QStringLiteral("tag")), QStringLiteral("../outside"));
}

TEST(CliBatch, WrongCommandLinesAndUnreadablePlans)
{
    struct Case
    {
        QStringList args;
        int code;
        QString firstLine;
    };
    const QString missing = QStringLiteral("/nonexistent-orvanto-folder/plan.csv");
    // Mistakes in the command line give 2 and an unreadable plan gives 4. The plan.csv and a.cfg
    // named here need not exist, as the command line is refused before they are opened.
    const Case cases[] = {
        {{"batch"}, 2, English("IDS_CLI_ERR_MISSING_PLAN")},
        {{"batch", "--jobs", "0", "plan.csv"}, 2, English("IDS_CLI_ERR_BAD_VALUE", {"--jobs", "0"})},
        {{"batch", "--port", "/dev/ttyS0", "plan.csv"},
         2,
         English("IDS_CLI_ERR_OPTION_NOT_FOR_COMMAND", {"--port", "batch"})},
        {{"batch", "--json", "plan.csv"}, 2, English("IDS_CLI_ERR_OPTION_NOT_FOR_COMMAND", {"--json", "batch"})},
        {{"download", "--report-dir", "r", "a.cfg"},
         2,
         English("IDS_CLI_ERR_OPTION_NOT_FOR_COMMAND", {"--report-dir", "download"})},
        {{"batch", missing}, 4, English("IDS_CLI_CANNOT_READ_FILE", {missing})},
    };
    for (const Case& c : cases) {
        const CliResult run = RunCli(c.args);
        EXPECT_EQ(run.nExitCode, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.strOut.isEmpty()) << c.args.join(' ').toStdString();
        // Compares just the first line, so further text after it does not matter.
        EXPECT_EQ(run.strErr.section(QLatin1Char('\n'), 0, 0), c.firstLine) << run.strErr.toStdString();
    }
    const CliResult help = RunCli({QStringLiteral("help"), QStringLiteral("batch")});
    EXPECT_EQ(help.nExitCode, 0);
    EXPECT_EQ(help.strOut.trimmed(),
              English("IDS_CLI_HELP_BATCH") + QLatin1Char('\n') + English("IDS_CLI_HELP_WHOLE_TABLES"));
    EXPECT_TRUE(RunCli({QStringLiteral("--help")}).strOut.contains(QStringLiteral("\n  batch PLAN ")));
}

TEST(CliBatch, ManualPageAndHelpNameEveryCommand)
{
    QFile page(QStringLiteral(ORV_SOURCE_DIR "/packaging/orvanto-cli.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(page.readAll());
    const QString usage = English("IDS_CLI_USAGE");
    for (const QString& command : CliCommandNames()) {
        // Matches an entry of the page: a line ".TP", then ".B", ".BI" or ".BR", a blank, an
        // optional quote and the command. The multiline option lets the pattern start at any line,
        // and the word boundary keeps a command from being found as the beginning of a longer
        // word.
        const QRegularExpression entry(QStringLiteral("^\\.TP\\n\\.B[IR]? \"?%1\\b").arg(command),
                                       QRegularExpression::MultilineOption);
        EXPECT_TRUE(manual.contains(entry)) << command.toStdString();
        // In the usage text a command stands at the start of its line after two blanks, so a
        // mention inside a sentence does not count.
        EXPECT_TRUE(usage.contains(QStringLiteral("\n  ") + command + QLatin1Char(' '))) << command.toStdString();
    }
}

// Each device tells the step it is really in, lists the settings that will
// change in it before anything is written, warns of a table the device
// cannot use, and a device that already holds its file is left alone.
TEST(CliBatch, EachDeviceTellsItsStepsAndChangesAndOneThatHoldsItsFileIsLeftUnchanged)
{
    QTemporaryDir dir;
    // A table whose X falls at its third point: (0, 0), (50, 90), (40, 100).
    auto falling = CreateParameterSet(0);
    // The table's fields belong to CParTypeV, so the set made through the common base is cast to
    // it before they can be filled.
    auto* v = dynamic_cast<CParTypeV*>(falling.get());
    ASSERT_NE(v, nullptr);
    v->m_anTableEnable[0] = 1;
    v->m_anTableSize[0] = 3;
    // The stored values are the shown ones times 10000: 500000 is 50 and 400000 is 40. The third X
    // is smaller than the second, which is what the warning is about.
    const int x[] = {0, 500000, 400000};
    const int y[] = {0, 900000, 1000000};
    for (int p = 0; p < 3; ++p) {
        v->m_anTableX[0][p] = x[p];
        v->m_anTableY[0][p] = y[p];
    }
    const QString table = dir.filePath(QStringLiteral("table.cfg"));
    falling->SaveFile(table);
    const QString held = SaveSet(dir, "held.cfg", 0, {{58, "7"}});
    const QString edited = SaveSet(dir, "edited.cfg", 0, {{58, "5"}, {30009, "45"}});

    struct Row
    {
        QString tag;
        QString file;
        bool holdsFile;
    };
    const Row rows[] = {{QStringLiteral("TT-1"), table, false},
                        {QStringLiteral("TT-2"), held, true},
                        {QStringLiteral("TT-3"), edited, false}};
    std::vector<std::unique_ptr<CDeviceSimulator>> sims;
    std::vector<std::unique_ptr<CParBase>> before;
    QString plan = QStringLiteral("tag,port,file\n");
    for (const Row& row : rows) {
        sims.push_back(StartSimulator('V'));
        // Sets the device's filter time to 7, the one edit held.cfg has, so this device holds its
        // file before the run. The other two keep the defaults and have something to change.
        if (row.holdsFile)
            sims.back()->SetValue(1, 71, "7");
        // Kept for working out the expected list of changes later. The commands of this reading
        // are then cleared, so that those examined after the run are the batch's alone.
        before.push_back(UploadDirectly(*sims.back()));
        sims.back()->ClearCommands();
        plan += row.tag + QLatin1Char(',') + sims.back()->PortPath() + QLatin1Char(',') + row.file + QLatin1Char('\n');
    }
    const QString reports = dir.filePath(QStringLiteral("reports"));
    const CliProfile profile;
    const CliResult run = RunCli({QStringLiteral("batch"), QStringLiteral("--verify"), QStringLiteral("--report-dir"),
                                  reports, WritePlan(dir, plan)},
                                 profile);
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    const auto summary = ReadSummary(reports);
    ASSERT_EQ(summary.size(), 3u);

    // The line of the file that holds the X of the table's third point.
    const int tableLine = LineStartingWith(table, QStringLiteral("P%1=").arg(CParTypeV::TablePointItem(0, 2, false)));
    ASSERT_GT(tableLine, 0);
    const QString warning = FallingTableWarning(tableLine, table);

    // Drops the header so that the table's lines have the same index as the rows.
    const QStringList tableLines = run.OutLines().mid(1);
    for (size_t i = 0; i < sims.size(); ++i) {
        const Row& row = rows[i];
        const std::string name = row.tag.toStdString();
        const QStringList lines = LinesOf(run.strErr, DeviceName(row.tag, sims[i]->PortPath()));
        const QString reading = English("IDS_CLI_STEP_READ_AS_FOUND");
        const QString writing = LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD"));
        const QString readingBack = English("IDS_VERIFYING");
        EXPECT_TRUE(InOrder(lines, {English("IDS_CLI_BATCH_STEP_IDENTIFY"), English("IDS_CLI_STEP_STATUS"), reading}))
            << name << "\n"
            << lines.join(QLatin1Char('\n')).toStdString();
        // Checks both ways: the device with the falling table is warned and the other two are not.
        EXPECT_EQ(lines.contains(warning), i == 0) << name << "\n" << lines.join(QLatin1Char('\n')).toStdString();
        auto file = CreateParameterSet(0);
        file->LoadFile(row.file);
        const auto& result = summary[i];
        if (row.holdsFile) {
            // Read, found to hold its file, and left in normal operation
            // without a single write.
            EXPECT_EQ(result.at(QStringLiteral("result")), QStringLiteral("unchanged"));
            EXPECT_EQ(result.at(QStringLiteral("differences")), QStringLiteral("0"));
            // The reading that found nothing to change is still saved as a backup, and the report
            // is made as well.
            EXPECT_FALSE(result.at(QStringLiteral("backup")).isEmpty());
            EXPECT_TRUE(ReadFile(result.at(QStringLiteral("report"))).startsWith("%PDF-"));
            EXPECT_TRUE(InOrder(lines, {reading, English("IDS_DLPREVIEW_NOTHING_WRITTEN")}))
                << lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(lines.contains(writing));
            EXPECT_TRUE(sims[i]->ModeHistory().empty());
            // The index of the first mode write equals the number of commands when there is none
            // among them.
            EXPECT_EQ(FirstModeWrite(sims[i]->Commands()), sims[i]->Commands().size());
            EXPECT_TRUE(tableLines[static_cast<qsizetype>(i)].contains(English("IDS_CLI_BATCH_RESULT_UNCHANGED")))
                << tableLines[static_cast<qsizetype>(i)].toStdString();
            continue;
        }
        // Its own list, named by its tag, after the reading and before the writing.
        const QStringList changes = ChangeLines(*before[i], *file);
        ASSERT_GE(changes.size(), 2) << name;
        // The list must come after the device was read, since it is made from what the device
        // held, and before the writing, so that a user sees it in time.
        EXPECT_TRUE(InOrder(lines, QStringList{reading} + changes + QStringList{writing, readingBack}))
            << name << "\n"
            << lines.join(QLatin1Char('\n')).toStdString();
        // The list stays in one piece: with four lines starting at index 3, the last must be at 3
        // + 4 - 1 = 6. InOrder alone would allow other lines in between.
        EXPECT_EQ(lines.indexOf(changes.first()) + changes.size() - 1, lines.indexOf(changes.last())) << name;
        EXPECT_EQ(result.at(QStringLiteral("result")), QStringLiteral("ok")) << name;
        EXPECT_EQ(CompareParameterSets(*UploadDirectly(*sims[i]), *file, kAllChannels).nDiffering, 0) << name;
    }
    // The lists are each device's own.
    EXPECT_FALSE(LinesOf(run.strErr, DeviceName(QStringLiteral("TT-3"), sims[2]->PortPath()))
                     .contains(ChangeLines(*before[0], *falling).first()));
}

// Devices of one model answer the same identity: each report shows the
// values its own device was found with, from the backup this run took of
// it, and no such column without a backup.
TEST(CliBatch, EachReportShowsItsOwnDeviceAsFound)
{
    QTemporaryDir dir;
    SaveSet(dir, "v.cfg", 0, {{58, "7"}});
    // The second round repeats the run without backups, with new simulators, a new profile and its
    // own report folder, so nothing from the first can supply the values as found.
    for (const bool backup : {true, false}) {
        auto a = StartSimulator('V');
        auto b = StartSimulator('V');
        a->SetValue(1, 71, "5"); // filter time as found
        b->SetValue(1, 71, "9");
        const QString reports = dir.filePath(backup ? QStringLiteral("with") : QStringLiteral("without"));
        const QString plan =
            WritePlan(dir, QStringLiteral("tag,port,file\nA,%1,v.cfg\nB,%2,v.cfg\n").arg(a->PortPath(), b->PortPath()));
        // With one job the second device is handled after the first, when a backup of the same
        // model already lies in the profile. Its report must still show 9 and not the 5 of that
        // earlier backup.
        QStringList args{QStringLiteral("batch"), QStringLiteral("--jobs"), QStringLiteral("1"),
                         QStringLiteral("--report-dir"), reports};
        if (!backup)
            args << QStringLiteral("--no-backup");
        const CliProfile profile;
        const CliResult run = RunCli(args << plan, profile);
        ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
        const auto summary = ReadSummary(reports);
        ASSERT_EQ(summary.size(), 2u);
        const char* found[] = {"5", "9"};
        for (size_t i = 0; i < 2; ++i) {
            const QStringList row = PdfRow(summary[i].at(QStringLiteral("report")), 58);
            ASSERT_GE(row.size(), 3) << i << row.join(QLatin1Char('|')).toStdString();
            // The third field is the value after the run, 7 for both devices, whatever they were
            // found with.
            EXPECT_TRUE(row[2].startsWith(QStringLiteral("7"))) << i << row.join(QLatin1Char('|')).toStdString();
            // Item, caption, value, [as found,] the compared file's value.
            if (backup) {
                // With a backup the row of the first device has five fields: 58, the caption, 7,
                // then 5 as found, then the file's 7. Without one the value as found is missing
                // and four remain.
                ASSERT_EQ(row.size(), 5) << i << row.join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(row[3].startsWith(QString::fromLatin1(found[i])))
                    << i << row.join(QLatin1Char('|')).toStdString();
            } else {
                EXPECT_EQ(row.size(), 4) << i << row.join(QLatin1Char('|')).toStdString();
            }
        }
    }
}
