// orvanto-cli stopped while it writes into a device (a signal, a device that
// falls silent), what it says then, and the normal command that returns a
// device to normal operation.
#include "devsim/DeviceSimulator.h"
#include "tools/CliRun.h"
#include "tools/DevSimLine.h"

#include <QProcess>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

using namespace clitest;

namespace
{
struct StopSignal
{
    int number;
    const char* name;
};

const StopSignal kStopSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// A type V file that differs from a fresh device in one setting.
QString SaveEditedFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("edited.cfg"));
    auto file = CreateParameterSet(0);
    file->SetItemString(58, QStringLiteral("7"), true);
    file->SaveFile(path);
    return path;
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList ErrLines(const CliResult& run)
{
    return run.strErr.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Switches the simulated device to an operating mode over its own line, as
// the loop test (2) or a download (3) does.
void SetMode(const CDeviceSimulator& sim, int mode)
{
    CDevSimLine line(sim.PortPath());
    ASSERT_TRUE(line.IsOpen());
    ASSERT_EQ(line.Ask("G00"), QByteArray("Denter item"));
    ASSERT_EQ(line.Ask("I00"), QByteArray("D"));
    const QByteArray value = QByteArray::number(mode);
    ASSERT_EQ(line.Ask("D" + value), "D" + value);
}

bool WasInMode(const CDeviceSimulator& sim, int mode)
{
    const std::vector<CModeChange> history = sim.ModeHistory();
    return std::any_of(history.begin(), history.end(), [&](const CModeChange& c) { return c.m_nMode == mode; });
}

// Runs orvanto-cli until ready holds (it watches the simulator), sends it
// signal and gives its result once it has ended. closeOutput: its standard
// output and error are closed pipes from the start, as a terminal or SSH
// session that went away.
CliResult RunAndStop(const QStringList& args, const CliProfile& profile, int signal, const std::function<bool()>& ready,
                     bool closeOutput = false)
{
    QProcess process;
    StartCli(process, args, profile);
    CliResult result;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "orvanto-cli did not start";
        return result;
    }
    if (closeOutput) {
        process.closeReadChannel(QProcess::StandardOutput);
        process.closeReadChannel(QProcess::StandardError);
    }
    EXPECT_TRUE(DevSimWaitFor(ready, 60000)) << "never ready: " << process.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(process.processId()), signal);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "orvanto-cli did not end after the signal";
        return result;
    }
    result.nExitCode = process.exitCode();
    result.bNormalExit = process.exitStatus() == QProcess::NormalExit;
    if (!closeOutput) {
        result.strOut = QString::fromUtf8(process.readAllStandardOutput());
        result.strErr = QString::fromUtf8(process.readAllStandardError());
    }
    return result;
}
} // namespace

TEST(CliStop, EachStopSignalWhileWritingReturnsTheDeviceToNormalOperationAndSaysWhatItHolds)
{
    QTemporaryDir dir;
    const QString path = SaveEditedFile(dir);
    auto file = CreateParameterSet(0);
    file->LoadFile(path);
    for (const bool backup : {true, false}) {
        for (const StopSignal& stop : kStopSignals) {
            const std::string name = std::string(stop.name) + (backup ? " with backup" : " without backup");
            // Paced as a real line: the writing lasts seconds.
            CSimOptions paced;
            paced.m_nBaud = 38400;
            auto sim = StartSimulator(paced);
            const CliProfile profile;
            QStringList args{QStringLiteral("--port"), sim->PortPath(), QStringLiteral("download")};
            if (!backup)
                args << QStringLiteral("--no-backup");
            const CliResult run = RunAndStop(args << path, profile, stop.number, [&] { return WasInMode(*sim, 3); });
            EXPECT_TRUE(run.bNormalExit) << name;
            EXPECT_EQ(run.nExitCode, 3) << name;
            EXPECT_EQ(sim->OperatingMode(), 0) << name;
            ASSERT_FALSE(sim->ModeHistory().empty()) << name;
            EXPECT_EQ(sim->ModeHistory().back().m_nMode, 0) << name;

            const QStringList backups = FilesIn(profile.BackupFolder(QStringLiteral("ZN4KV-1")));
            ASSERT_EQ(backups.size(), backup ? 1 : 0) << name;
            const QString backupPath =
                backup ? profile.BackupFolder(QStringLiteral("ZN4KV-1")) + QLatin1Char('/') + backups.first()
                       : QString();
            // The settings about to change were listed before the writing
            // began (also without a backup: the device is read all the
            // same), then the backup that puts the device back was named.
            QStringList out = ChangeLines(*CreateParameterSet(0), *file);
            if (backup)
                out << English("IDS_CLI_BACKUP_DONE", {backupPath});
            EXPECT_EQ(run.OutLines(), out) << name;
            EXPECT_EQ(ErrLines(run), QStringList{English("IDS_CLI_STOPPED_BY_SIGNAL", {stop.name})} +
                                         PartWrittenLines(path, sim->PortPath(), backupPath, true))
                << name;
        }
    }
}

TEST(CliStop, AStopWhileTheDeviceIsReadForItsBackupWritesNothing)
{
    QTemporaryDir dir;
    const QString path = SaveEditedFile(dir);
    for (const StopSignal& stop : kStopSignals) {
        CSimOptions paced;
        paced.m_nBaud = 38400;
        auto sim = StartSimulator(paced);
        const CliProfile profile;
        // Past the identification and the status check: inside the reading.
        const CliResult run = RunAndStop({QStringLiteral("--port"), sim->PortPath(), QStringLiteral("download"), path},
                                         profile, stop.number, [&] { return sim->CommandCount() > 100; });
        EXPECT_TRUE(run.bNormalExit) << stop.name;
        EXPECT_EQ(run.nExitCode, 3) << stop.name;
        EXPECT_TRUE(sim->ModeHistory().empty()) << stop.name;
        EXPECT_TRUE(FilesIn(profile.BackupFolder(QStringLiteral("ZN4KV-1"))).isEmpty()) << stop.name;
        EXPECT_TRUE(run.strOut.isEmpty()) << run.strOut.toStdString();
        EXPECT_EQ(ErrLines(run),
                  (QStringList{English("IDS_CLI_STOPPED_BY_SIGNAL", {stop.name}), English("IDS_CLI_NOTHING_WRITTEN")}))
            << stop.name;
    }
}

TEST(CliStop, AClosedTerminalNeitherEndsTheDownloadAtOnceNorKeepsTheDeviceFromNormalOperation)
{
    QTemporaryDir dir;
    const QString path = SaveEditedFile(dir);
    CSimOptions paced;
    paced.m_nBaud = 38400;
    auto sim = StartSimulator(paced);
    const CliProfile profile;
    // The settings to change are written into the closed output before the
    // writing begins, the messages after the hang-up too.
    const CliResult run = RunAndStop(
        {QStringLiteral("--port"), sim->PortPath(), QStringLiteral("download"), path}, profile, SIGHUP,
        [&] { return WasInMode(*sim, 3); }, true);
    EXPECT_TRUE(run.bNormalExit);
    EXPECT_EQ(run.nExitCode, 3);
    EXPECT_EQ(sim->OperatingMode(), 0);
    EXPECT_EQ(FilesIn(profile.BackupFolder(QStringLiteral("ZN4KV-1"))).size(), 1);
}

TEST(CliStop, AFailureSaysWhetherTheDeviceHoldsNothingPartOrAllOfTheFile)
{
    QTemporaryDir dir;
    const QString path = SaveEditedFile(dir);
    // Where the writing of a download without a backup begins and ends.
    const DownloadCommands download = CountDownloadCommands('V', path, {QStringLiteral("--no-backup")});
    ASSERT_GT(download.nBeforeWriting, 200u); // the device is read as found first
    ASSERT_GT(download.nTotal, download.nBeforeWriting + 1000);
    struct Case
    {
        const char* name;
        int silentAfter; // commands answered
        QStringList options;
        int mode; // the device's operating mode afterwards
    };
    const Case cases[] = {
        {"while it is read for its backup", 200, {}, 0},
        {"while it is written", static_cast<int>(download.nBeforeWriting) + 25, {QStringLiteral("--no-backup")}, 3},
        {"while it is read back",
         static_cast<int>(download.nTotal) + 100,
         {QStringLiteral("--no-backup"), QStringLiteral("--verify")},
         0},
    };
    for (const Case& c : cases) {
        CSimOptions options;
        options.m_nNoAnswerAfter = c.silentAfter;
        auto sim = StartSimulator(options);
        const CliProfile profile;
        const CliResult run =
            RunCli(QStringList{QStringLiteral("--port"), sim->PortPath(), QStringLiteral("download")} + c.options +
                       QStringList{path},
                   profile);
        EXPECT_EQ(run.nExitCode, 3) << c.name;
        EXPECT_EQ(sim->OperatingMode(), c.mode) << c.name;
        const QString silent = SilentOn(sim->PortPath());
        QStringList expected;
        if (c.mode == 3) {
            expected = QStringList{silent} + PartWrittenLines(path, sim->PortPath(), QString(), false);
        } else if (c.options.contains(QStringLiteral("--verify"))) {
            expected = QStringList{silent, English("IDS_CLI_WRITTEN_NOT_READ_BACK", {path})};
        } else {
            // The failure of the reading takes two lines of its own.
            expected = (FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_BACKUP_READ_FAILED")), {silent}) +
                        QLatin1Char('\n') + English("IDS_CLI_NOTHING_WRITTEN"))
                           .split(QLatin1Char('\n'));
            EXPECT_TRUE(sim->ModeHistory().empty()) << c.name;
        }
        EXPECT_EQ(ErrLines(run), expected) << c.name;
    }
}

TEST(CliStop, ADeviceThatDoesNotAnswerTheReturnIsNamedWithTheCommandThatReturnsIt)
{
    QTemporaryDir dir;
    const QString path = SaveEditedFile(dir);
    CSimOptions options;
    options.m_nNoAnswerAfter =
        static_cast<int>(CountDownloadCommands('V', path, {QStringLiteral("--no-backup")}).nBeforeWriting) + 25;
    // A port whose name the shell would split.
    options.m_strLink = dir.filePath(QStringLiteral("line 1"));
    auto sim = StartSimulator(options);
    const QString port = QLatin1Char('\'') + options.m_strLink + QLatin1Char('\'');
    const CliResult run = RunCli(
        {QStringLiteral("--port"), options.m_strLink, QStringLiteral("download"), QStringLiteral("--no-backup"), path});
    EXPECT_EQ(run.nExitCode, 3);
    EXPECT_EQ(sim->OperatingMode(), 3);
    const QStringList lines = ErrLines(run);
    ASSERT_EQ(lines, QStringList{SilentOn(options.m_strLink)} + PartWrittenLines(path, port, QString(), false));

    // The command the message gives, as a shell runs it, once the device
    // answers again.
    sim->SetFaults(false);
    const QString command = lines.at(2).mid(lines.at(2).indexOf(QStringLiteral("orvanto-cli")));
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               QCoreApplication::applicationDirPath() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    shell.setProcessEnvironment(env);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 0) << command.toStdString() << shell.readAllStandardError().toStdString();
    EXPECT_EQ(sim->OperatingMode(), 0);
}

TEST(CliNormal, WritesOperatingModeZeroAndNothingElse)
{
    struct Case
    {
        char type;
        int mode; // 1 adjustment, 2 loop test, 3 setting
    };
    for (const Case& c : {Case{'V', 1}, Case{'T', 2}, Case{'M', 3}, Case{'S', 0}}) {
        auto sim = StartSimulator(c.type);
        SetMode(*sim, c.mode);
        ASSERT_EQ(sim->OperatingMode(), c.mode);
        sim->ClearCommands();
        const CliResult run = RunCli({QStringLiteral("--port"), sim->PortPath(), QStringLiteral("normal")});
        EXPECT_EQ(run.nExitCode, 0) << c.type << run.strErr.toStdString();
        EXPECT_EQ(run.strOut.trimmed(), English("IDS_CLI_NORMAL_DONE")) << c.type;
        EXPECT_EQ(sim->OperatingMode(), 0) << c.type;
        EXPECT_EQ(sim->Commands(), (std::vector<QByteArray>{"G00", "I00", "D0"})) << c.type;
    }
}

TEST(CliNormal, AStopSignalWaitsForTheDevicesAnswer)
{
    for (const StopSignal& stop : kStopSignals) {
        // Answers after 0.6 read time-outs: long enough for the signal to
        // come first, short enough to be heard, on a busy machine too.
        CliProfile profile;
        profile.m_dTimeScale = std::max(0.5, TestTimes::Scale());
        CSimOptions slow;
        slow.m_chType = 'R';
        slow.m_nTurnaroundMs = static_cast<int>(0.6 * CWaitTimes().Scaled(profile.m_dTimeScale).nReadTimeoutMs);
        auto sim = StartSimulator(slow);
        SetMode(*sim, 3);
        sim->ClearCommands();
        // The write of mode 0 has arrived; its answer is still to come.
        const CliResult run = RunAndStop({QStringLiteral("--port"), sim->PortPath(), QStringLiteral("normal")}, profile,
                                         stop.number, [&] { return sim->Commands().size() >= 3; });
        // The answer was heard: done, never "does not respond". (A signal
        // held up until the run had ended may end the process instead.)
        if (run.bNormalExit) {
            EXPECT_EQ(run.nExitCode, 0) << stop.name << run.strErr.toStdString();
            EXPECT_EQ(run.strOut.trimmed(), English("IDS_CLI_NORMAL_DONE")) << stop.name;
        }
        EXPECT_EQ(sim->OperatingMode(), 0) << stop.name;
    }
}

TEST(CliNormal, ASilentDeviceOrAMissingPortEndsWithThree)
{
    CSimOptions options;
    options.m_nNoAnswerAfter = 0;
    auto sim = StartSimulator(options);
    const CliResult silent = RunCli({QStringLiteral("--port"), sim->PortPath(), QStringLiteral("normal")});
    EXPECT_EQ(silent.nExitCode, 3);
    EXPECT_TRUE(silent.strOut.isEmpty());
    EXPECT_EQ(ErrLines(silent), (QStringList{SilentOn(sim->PortPath()), English("IDS_CLI_NORMAL_FAILED")}));
    const CliResult absent =
        RunCli({QStringLiteral("--port"), QStringLiteral("/nonexistent-orvanto-port"), QStringLiteral("normal")});
    EXPECT_EQ(absent.nExitCode, 3);

    const CliResult help = RunCli({QStringLiteral("help"), QStringLiteral("normal")});
    EXPECT_EQ(help.nExitCode, 0);
    EXPECT_EQ(help.strOut.trimmed(), English("IDS_CLI_HELP_NORMAL"));
    EXPECT_EQ(RunCli({QStringLiteral("normal"), QStringLiteral("extra")}).nExitCode, 2);
}

TEST(CliRefusal, LockedAndFixedDevicesOfEveryTypeAreLeftAsTheyAre)
{
    QTemporaryDir dir;
    for (char type : {'V', 'T', 'R', 'M', 'S'}) {
        const QString path = dir.filePath(QStringLiteral("%1.cfg").arg(QLatin1Char(type)));
        CreateParameterSet(TypeOfLetter(type))->SaveFile(path);
        for (const bool locked : {true, false}) {
            const std::string name = std::string(1, type) + (locked ? " locked" : " outputs fixed");
            auto sim = StartSimulator(type);
            if (locked)
                sim->SetLocked(true);
            else
                SetMode(*sim, 2); // the loop test holds the outputs
            const size_t changes = sim->ModeHistory().size();
            const CliResult run = RunCli({QStringLiteral("--port"), sim->PortPath(), QStringLiteral("download"), path});
            EXPECT_EQ(run.nExitCode, 3) << name;
            const QString reason =
                LangParameterText(QStringLiteral("STATUS"),
                                  locked ? QStringLiteral("IDS_STATUS_LOCK") : QStringLiteral("IDS_STATUS_AO_FIXED"));
            EXPECT_EQ(ErrLines(run), (QStringList{English("IDS_CLI_DEVICE_REFUSES_SETTINGS", {reason}),
                                                  English("IDS_CLI_NOTHING_WRITTEN")}))
                << name;
            EXPECT_TRUE(run.strOut.isEmpty()) << name << run.strOut.toStdString();
            // The dry run says the download would be refused, and why, as
            // the download's exit code does.
            const CliResult dry = RunCli({QStringLiteral("--port"), sim->PortPath(), QStringLiteral("download"),
                                          QStringLiteral("--dry-run"), path});
            EXPECT_EQ(dry.nExitCode, 3) << name;
            EXPECT_EQ(ErrLines(dry), QStringList{English("IDS_CLI_DRY_RUN_REFUSED", {reason})}) << name;
            EXPECT_TRUE(dry.strOut.isEmpty()) << name << dry.strOut.toStdString();
            // No mode written: a hold of the outputs is not released.
            EXPECT_EQ(sim->ModeHistory().size(), changes) << name;
            EXPECT_EQ(sim->OperatingMode(), locked ? 0 : 2) << name;
        }
    }
}
