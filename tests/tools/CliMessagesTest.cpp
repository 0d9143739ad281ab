// What orvanto-cli says, as a user reads it: its version, failures that name
// the port they met, folders that are not there, and the device's own texts
// kept from steering the terminal.
#include "devsim/DeviceSimulator.h"
#include "language/ResourceDatabase.h"
#include "platform/MessageFormat.h"
#include "platform/MessageFormatter.h"
#include "tools/CliRun.h"
#include "tools/DevSimLine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <signal.h>

using namespace clitest;

namespace
{
// The first control character of text (C0 but the line ends of a CSV,
// DEL, C1), or -1.
qsizetype FirstControl(const QString& text)
{
    // Goes by UTF-16 unit, not by byte, so a C1 code such as 0x9B is found as one character once
    // the text is decoded. Empty text gives -1.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        const bool lineEnd = u == '\n' || u == '\r';
        // A tab (0x09) and a NUL count as controls here. The second range ends before 0xA0, the
        // no-break space, which may be shown. ESC (0x1B) falls under the first test, 0x9B under
        // the second.
        if ((u < 0x20 && !lineEnd) || (u >= 0x7F && u < 0xA0))
            return i;
    }
    return -1;
}

// An upload to path that a file-size limit of 4 blocks cuts short: far
// less than a parameter file.
CliResult UploadWithSizeLimit(const QString& port, const QString& path)
{
    return RunCliWithFileSizeLimit(4, {QStringLiteral("--port"), port, QStringLiteral("upload"), path});
}
} // namespace

TEST(CliVersion, IsOneLineWithTheProgramsNameAndDoesNothingElse)
{
    auto simulator = StartSimulator('V');
    // The language must not alter the text: the run with "ja" has to match the same pattern as the
    // plain one.
    const QStringList lines[] = {
        {QStringLiteral("--version")},
        {QStringLiteral("--lang"), QStringLiteral("ja"), QStringLiteral("--version")},
        // With a command, only the version: the device is not asked.
        {QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("identify"), QStringLiteral("--version")},
    };
    for (const QStringList& args : lines) {
        const CliResult run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 0) << args.join(' ').toStdString();
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^orvanto-cli \\d+\\.\\d+\\.\\d+\n$")).match(run.strOut).hasMatch())
            << run.strOut.toStdString();
        EXPECT_TRUE(run.strErr.isEmpty()) << run.strErr.toStdString();
    }
    // Checked after the loop, so it covers the third run, which names the port and a command that
    // would otherwise read the device.
    EXPECT_TRUE(simulator->Commands().empty());
    // The line break and the two spaces tie the match to the start of a help line; a mention
    // inside another sentence is not enough.
    EXPECT_TRUE(RunCli({QStringLiteral("--help")}).strOut.contains(QStringLiteral("\n  --version ")));
    // An option that takes no value refuses one.
    EXPECT_EQ(RunCli({QStringLiteral("--version=1")}).nExitCode, 2);
}

// Each case sets up a device that fails in its own way, then runs five commands and a monitor
// against it. The five must put the message first on stderr; the monitor must put it at the end of
// its row on stdout. Exit code 3 stands for a failure of the link in both.
TEST(CliPortMessages, EveryLinkFailureNamesThePortItMet)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("v.cfg"));
    // compare and download need a file that loads, or they would end on a file failure instead of
    // the link's.
    CreateParameterSet(0)->SaveFile(file);
    struct Case
    {
        const char* name;
        CSimOptions options;
        const char* key; // the tool's text of the failure, with the port
    };
    CSimOptions silent;
    // The number is how many commands get an answer before the silence, so with 0 not even the
    // first one does.
    silent.m_nNoAnswerAfter = 0;
    CSimOptions lowercase;
    lowercase.m_bLowercaseG = true;
    const Case cases[] = {
        {"a silent device", silent, "IDS_CLI_NO_ANSWER_ON"},
        {"a device that answers the group selection wrongly", lowercase, "IDS_CLI_BAD_G_ANSWER_ON"},
    };
    for (const Case& c : cases) {
        auto simulator = StartSimulator(c.options);
        const QString port = simulator->PortPath();
        // One simulator serves all the commands of a case, so its port, and with it the expected
        // text, can be fixed once.
        const QString expected = English(c.key, {port});
        for (const QStringList& command :
             {QStringList{QStringLiteral("identify")}, QStringList{QStringLiteral("upload"), dir.filePath("u.cfg")},
              QStringList{QStringLiteral("compare"), file}, QStringList{QStringLiteral("download"), file},
              QStringList{QStringLiteral("report"), dir.filePath(QStringLiteral("r.csv"))}}) {
            const CliResult run = RunCli(QStringList{QStringLiteral("--port"), port} + command);
            EXPECT_EQ(run.nExitCode, 3) << c.name << " " << command.first().toStdString();
            // Compares the first line of stderr alone; further lines may follow it and are printed
            // if the check fails.
            EXPECT_EQ(run.strErr.section(QLatin1Char('\n'), 0, 0), expected)
                << c.name << " " << command.first().toStdString() << "\n"
                << run.strErr.toStdString();
        }
        // Each line of a log names it too.
        const CliResult monitor = RunCli({QStringLiteral("--port"), port, QStringLiteral("monitor"),
                                          QStringLiteral("--count"), QStringLiteral("1")});
        EXPECT_EQ(monitor.nExitCode, 3) << c.name;
        // trimmed() takes off the final line break. The two spaces part the message from the start
        // of the row, which is not compared.
        EXPECT_TRUE(monitor.strOut.trimmed().endsWith(QStringLiteral("  ") + expected)) << monitor.strOut.toStdString();
    }
}

TEST(CliUpload, AFolderThatIsNotThereIsToldBeforeTheDeviceIsRead)
{
    auto simulator = StartSimulator('V');
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("not-made"));
    // The temporary folder exists and "not-made" inside it does not, so the folder is the one
    // thing that stands in the way of saving.
    const QString path = folder + QStringLiteral("/device.cfg");
    const CliResult run = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("upload"), path});
    EXPECT_EQ(run.nExitCode, 4);
    EXPECT_TRUE(run.strOut.isEmpty()) << run.strOut.toStdString();
    EXPECT_EQ(run.strErr.trimmed(), English("IDS_CLI_FOLDER_MISSING", {path, folder}));
    // An empty command list proves the order: the path is checked before anything is sent, so a
    // user does not wait for a whole reading that cannot be saved.
    EXPECT_TRUE(simulator->Commands().empty());
    // The missing folder is reported, not created.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Makes the save fail twice under the same size limit, first with no file at the path and then
// with one there. The device answers normally in both runs, so exit code 4 comes from the file and
// not from the link.
TEST(CliUpload, AFileThatCouldNotBeSavedSaysWhetherAnEarlierOneWasKept)
{
    auto simulator = StartSimulator('V');
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.cfg"));
    const CliResult made = UploadWithSizeLimit(simulator->PortPath(), fresh);
    EXPECT_EQ(made.nExitCode, 4);
    // No earlier file: nothing is said to be kept.
    const QString first = English("IDS_CLI_NEW_FILE_NOT_SAVED", {fresh, QString()}).section(QLatin1Char('\n'), 0, 0);
    // The message is built with an empty second argument, because the test does not predict the
    // system's reason. That is why just the first and the last line of the text are compared, and
    // not what stands between them.
    EXPECT_TRUE(made.strErr.startsWith(first + QLatin1Char('\n'))) << made.strErr.toStdString();
    EXPECT_TRUE(made.strErr.trimmed().endsWith(
        English("IDS_CLI_NEW_FILE_NOT_SAVED", {fresh, QString()}).section(QLatin1Char('\n'), -1)))
        << made.strErr.toStdString();
    // The part that did fit under the limit must not stay behind as a file that looks like a
    // finished upload.
    EXPECT_FALSE(QFileInfo::exists(fresh));

    const QString earlier = dir.filePath(QStringLiteral("earlier.cfg"));
    {
        // The block closes the file, and so flushes "kept" to disk, before the tool is started on
        // the same path.
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const CliResult kept = UploadWithSizeLimit(simulator->PortPath(), earlier);
    EXPECT_EQ(kept.nExitCode, 4);
    const QString pattern =
        FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_SAVE_PAR_FAILED")), {earlier, QString()});
    // As above, the reason is left empty, so the comparison is limited to the last line of the
    // message.
    EXPECT_TRUE(kept.strErr.trimmed().endsWith(pattern.section(QLatin1Char('\n'), -1))) << kept.strErr.toStdString();
    // The old content must survive byte for byte, so a failed save may not truncate or overwrite
    // the earlier file first.
    EXPECT_EQ(ReadFile(earlier), QByteArray("kept"));
}

TEST(CliMonitor, APortThatIsNotThereIsAReadingThatFindsNoDeviceUntilItAppears)
{
    QTemporaryDir dir;
    // A path in the temporary folder serves as the port. Nothing exists there until the simulator
    // further down is started with this path as its link.
    const QString port = dir.filePath(QStringLiteral("adapter"));
    // Not there all along: each reading says why, and the end says so.
    const CliResult absent =
        RunCli({QStringLiteral("--port"), port, QStringLiteral("monitor"), QStringLiteral("--count"),
                QStringLiteral("2"), QStringLiteral("--interval"), QStringLiteral("0")});
    EXPECT_EQ(absent.nExitCode, 3);
    // The expected text is two messages joined by a space. The second carries the system's wording
    // for ENOENT, taken from the same formatter rather than written out here, so the test does not
    // depend on that wording.
    const QString reason = FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_CANNOT_OPEN_COM")), {port}) +
                           QLatin1Char(' ') +
                           FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_CANNOT_OPEN_COM_REASON")),
                                             {port, CMessageFormatter(ENOENT).m_strMessage});
    const QStringList lines = absent.OutLines();
    // Two readings give two rows and no heading. The size is asserted because the loop below would
    // pass on an empty list.
    ASSERT_EQ(lines.size(), 2) << absent.strOut.toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith(QStringLiteral("  ") + reason)) << line.toStdString();
    EXPECT_EQ(absent.strErr.trimmed(), reason);

    // Plugged in while the log runs: the log goes on with its values.
    const CliProfile profile;
    // This run has no --count and goes on until it is interrupted, so it is started in the
    // background while the test makes the port appear.
    QProcess process;
    StartCli(process,
             {QStringLiteral("--port"), port, QStringLiteral("monitor"), QStringLiteral("--interval"),
              QStringLiteral("100")},
             profile);
    ASSERT_TRUE(process.waitForStarted(10000));
    QString out;
    // Waits at most 50 ms for new output and appends it, so out keeps all that was printed so far
    // and a text split over two reads can still be found.
    auto readLines = [&] {
        process.waitForReadyRead(50);
        out += QString::fromUtf8(process.readAllStandardOutput());
    };
    // At least one failed reading must be seen before the simulator starts; otherwise the log
    // might find the port at once and the recovery would go untested.
    ASSERT_TRUE(DevSimWaitFor(
        [&] {
            readLines();
            return out.contains(reason);
        },
        20000))
        << out.toStdString();
    CSimOptions options;
    options.m_strLink = port;
    auto simulator = StartSimulator(options);
    // The caption with its colon is the sign of a row that holds a value; the rows of a failed
    // reading end with the reason instead.
    const QString caption = CreateParameterSet(0)->GetItemCaption(60000) + QStringLiteral(": ");
    EXPECT_TRUE(DevSimWaitFor(
        [&] {
            readLines();
            return out.contains(caption);
        },
        20000))
        << out.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));
    // An interrupt is a normal end: the code is 0 although the first readings failed, unlike the 3
    // of the run that did not find the port at all.
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(CliDeviceTexts, ControlCharactersADeviceAnswersNeverReachTheTerminal)
{
    QTemporaryDir dir;
    // The literal is split after \x9b because a hex escape takes in every hex digit that follows,
    // and "31" would become part of it. The bytes hold a sequence that sets the window title, one
    // that clears the screen, and a C1 introducer of a colour sequence.
    const QByteArray hostile = "\x1b]0;owned\x07\x1b[2J\x9b"
                               "31m";
    struct Case
    {
        const char* name;
        QByteArray identity; // empty: the type's own
        QByteArray modelText;
        QByteArray userUnit;
        QStringList command;
        int exitCode;
        QString shown; // a text the output must hold, the controls made "?"
    };
    const QString file = dir.filePath(QStringLiteral("v.cfg"));
    CreateParameterSet(0)->SaveFile(file);
    const Case cases[] = {
        {"identity and version",
         "ZN4KV-1 Ver" + hostile,
         {},
         {},
         {"identify"},
         0,
         English("IDS_CLI_FIELD",
                 {English("IDS_CLI_LABEL_IDENTITY"), QStringLiteral("ZN4KV-1 Ver?]0;owned??[2J?31m")})},
        {"model text",
         {},
         "ZN4KV-1-A11" + hostile,
         {},
         {"identify"},
         0,
         QStringLiteral("ZN4KV-1-A11?]0;owned??[2J?31m")},
        {"unknown identity, identified",
         "XY" + hostile,
         {},
         {},
         {"identify"},
         3,
         QStringLiteral("XY?]0;owned??[2J?31m")},
        {"unknown identity, uploaded",
         "XY" + hostile,
         {},
         {},
         {"upload", dir.filePath("u.cfg")},
         3,
         QStringLiteral("XY?]0;owned??[2J?31m")},
        {"unknown identity, monitored",
         "XY" + hostile,
         {},
         {},
         {"monitor", "--count", "1"},
         3,
         QStringLiteral("XY?]0;owned??[2J?31m")},
        {"user unit, compared", {}, {}, hostile, {"compare", file}, 1, QStringLiteral("\\1b]0;owned")},
        {"identity in a CSV report",
         "ZN4KV-1 Ver" + hostile,
         {},
         {},
         {"report", dir.filePath("r.csv")},
         0,
         QStringLiteral("ZN4KV-1 Ver?]0;owned??[2J?31m")},
        {"identity in an HTML report",
         "ZN4KV-1 Ver" + hostile,
         {},
         {},
         {"report", dir.filePath("r.html")},
         0,
         QStringLiteral("ZN4KV-1 Ver?]0;owned??[2J?31m")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each case, so that a text set for one does not carry over into the
        // next.
        auto simulator = StartSimulator('V');
        if (!c.identity.isEmpty())
            simulator->SetIdentity(c.identity);
        if (!c.modelText.isEmpty())
            simulator->SetModelText(c.modelText);
        if (!c.userUnit.isEmpty())
            simulator->SetValue(1, 19, c.userUnit);
        const CliResult run = RunCli(QStringList{QStringLiteral("--port"), simulator->PortPath()} + c.command);
        EXPECT_EQ(run.nExitCode, c.exitCode) << run.strErr.toStdString();
        // Both streams are checked together, since a message on stderr reaches the same terminal
        // as the output.
        QString all = run.strOut + run.strErr;
        // What the run wrote is shown on a terminal as well.
        if (c.command.first() == QLatin1String("report"))
            all += QString::fromUtf8(ReadFile(c.command.last()));
        EXPECT_EQ(FirstControl(all), -1) << all.toStdString();
        if (!c.shown.isEmpty()) {
            // Without this, a tool that dropped the device's text altogether would pass the check
            // for controls.
            EXPECT_TRUE(all.contains(c.shown)) << all.toStdString();
        }
    }
}

TEST(CliDeviceTexts, ALogWhoseDeviceTurnsUnknownKeepsItsRowsPrintable)
{
    auto simulator = StartSimulator('V');
    const CliProfile profile;
    QProcess process;
    StartCli(process,
             {QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("monitor"), QStringLiteral("--csv"),
              QStringLiteral("--count"), QStringLiteral("4"), QStringLiteral("--interval"), QStringLiteral("300")},
             profile);
    ASSERT_TRUE(process.waitForStarted(10000));
    QString out;
    // Two line ends mean that the heading and the first row are out, so the identity changes in
    // the middle of the log and not before it.
    ASSERT_TRUE(DevSimWaitFor(
        [&] {
            process.waitForReadyRead(50);
            out += QString::fromUtf8(process.readAllStandardOutput());
            return out.count(QLatin1Char('\n')) >= 2;
        },
        20000));
    simulator->SetIdentity("XY\x1b[2J");
    ASSERT_TRUE(process.waitForFinished(30000));
    out += QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 3) << err.toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The heading and the four rows asked for: the log goes on to its full count after the device
    // has turned unknown.
    ASSERT_EQ(lines.size(), 5) << out.toStdString();
    // The column is looked up by its name in the heading. Were it missing, the index would be -1
    // and value() would give an empty string, so the comparison below would fail without reading
    // out of range.
    const qsizetype status = CsvFields(lines.first()).indexOf(QStringLiteral("status"));
    const QString unknown = English("IDS_CLI_UNKNOWN_DEVICE", {QStringLiteral("XY?[2J"), simulator->PortPath()});
    // Just the last row is compared, because how many readings came before the change depends on
    // timing.
    EXPECT_EQ(CsvFields(lines.last()).value(status), unknown);
    EXPECT_EQ(FirstControl(out + err), -1) << (out + err).toStdString();
}
