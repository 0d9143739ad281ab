// orvanto-cli check against the simulator, as a script drives it: the
// calibrator (the simulator's input) is set before each point's answers go
// in, and the next point waits for the line of the one before.
#include "device/AdjustInfo.h"
#include "device/CheckResult.h"
#include "support/PtyPeer.h"
#include "tools/CliRun.h"
#include "tools/DevSimLine.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace clitest;

namespace
{
// One point's answers: the applied line, then one line per checked output.
struct ANSWERS
{
    double percent = 0;
    QStringList lines;
};

// An empty line takes the default: the nominal value for the applied line, the device's own value
// for an output. With one output each point gets two empty strings, which RunCheck sends as two
// line ends.
std::vector<ANSWERS> Nominal(std::initializer_list<double> percents, int outputs)
{
    std::vector<ANSWERS> points;
    for (double percent : percents)
        points.push_back({percent, QStringList(outputs + 1, QString())});
    return points;
}

// What the run did, its output so far in front; also when it has ended
// before the last answer.
CliResult Finish(QProcess& process, const QStringList& args, const QByteArray& outSoFar)
{
    // Reading from a QProcess takes the bytes out of its buffer, so what the caller has read
    // already is put back in front. A refused run may be over by now; its exit data is then
    // collected here.
    CliResult result;
    if (process.state() != QProcess::NotRunning)
        result = FinishCli(process, args);
    else {
        result.nExitCode = process.exitCode();
        result.bNormalExit = process.exitStatus() == QProcess::NormalExit;
        result.strOut = QString::fromUtf8(process.readAllStandardOutput());
        result.strErr = QString::fromUtf8(process.readAllStandardError());
    }
    result.strOut = QString::fromUtf8(outSoFar) + result.strOut;
    return result;
}

// Runs check with the answers; before each point the simulator's input is
// put at the point, and the run waits for that point's result line (so a
// run of several points prints its lines: no --json).
CliResult RunCheck(CDeviceSimulator& simulator, const QStringList& args, const CliProfile& profile,
                   const std::vector<ANSWERS>& points)
{
    QStringList all{QStringLiteral("--port"), simulator.PortPath(), QStringLiteral("check")};
    all << args;
    QProcess process;
    StartCli(process, all, profile);
    EXPECT_TRUE(process.waitForStarted(10000));
    QByteArray out;
    for (const ANSWERS& point : points) {
        // The simulator counts 10000 to one percent, so 25 % is 250000. The input is moved before
        // the answers are written, since the tool reads the device once the applied line is in and
        // could otherwise still see the last point's input.
        simulator.HoldInput(static_cast<int>(point.percent * 10000));
        process.write((point.lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        process.waitForBytesWritten(10000);
        const qsizetype lines = out.count('\n');
        // A run that never answers fails the test instead of holding it.
        const QDeadlineTimer limit(60000);
        // Ends on a new line, on the end of the run or at the limit. Output is read after every
        // wait, even one that timed out, because a result line may have been buffered already
        // during waitForBytesWritten().
        while (process.state() == QProcess::Running && out.count('\n') == lines && !limit.hasExpired()) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
    }
    process.closeWriteChannel();
    return Finish(process, all, out);
}

// Bytes that do not parse give an empty object, on which a missing key reads as 0, false or an
// empty text.
QJsonObject ReadJson(const QString& path)
{
    return QJsonDocument::fromJson(ReadFile(path)).object();
}

// The fine adjustment's send over the simulator's port, as the window's
// page makes it.
void TrimInputZero(const CDeviceSimulator& simulator, int zero)
{
    // Connect() is given no port, so the simulator's path goes into the profile setting
    // beforehand. This is the test process's own profile, not the tool's CliProfile.
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), simulator.PortPath());
    CCommInterface comm;
    comm.Connect();
    CDeviceInterface device;
    device.m_pComm = &comm;
    CAdjustInfo trim;
    trim.m_anInputZero[0] = zero;
    device.SendAdjustment(trim);
}

// The error has the input's unit, 10000 to one percent of span: 4000 is 0.4 %, or 0.064 mA on the
// 16 mA between 4 and 20 mA. The input starts at 0 %, so a check of that point need not move it.
CSimOptions OffBy(int error)
{
    CSimOptions options;
    options.m_chType = 'V';
    options.m_nInputPercent = 0;
    options.m_nInputError = error;
    return options;
}
} // namespace

// Two runs on one simulator and one profile, with a trim between them. The input error of 0.4 % is
// beyond the 0.25 % tolerance at all five points, and the trim of -4000 cancels it. The second run
// is given the first one's JSON, which joins the two.
TEST(CliCheck, AsFoundFailsAtAQuarterPercentAndAfterTheTrimTheAsLeftRunPasses)
{
    auto simulator = StartSimulator(OffBy(4000));
    const CliProfile profile;
    QTemporaryDir dir;
    const QString found = dir.filePath(QStringLiteral("found.html"));
    const CliResult first =
        RunCheck(*simulator,
                 {QStringLiteral("--outputs"), QStringLiteral("1"), QStringLiteral("--tag"), QStringLiteral("FT-101"),
                  QStringLiteral("--technician"), QStringLiteral("A. Tanaka"), QStringLiteral("--reference"),
                  QStringLiteral("Calibrator MC-6; 1234567; 2027-06-30"), found},
                 profile, Nominal({0, 25, 50, 75, 100}, 1));
    EXPECT_EQ(first.nExitCode, 1) << first.strErr.toStdString();
    const QStringList lines = first.OutLines();
    // Five point lines, then the verdict at index 5 and one more line. The size is asserted
    // because the indexes below would run past a shorter list.
    ASSERT_EQ(lines.size(), 7) << first.strOut.toStdString();
    // 25 % of 4 to 20 mA is 4 + 0.25 * 16 = 8.000 mA; with 0.064 mA on top the device reads 8.064
    // mA. The output follows the reading, so it shows the same 0.400 % error.
    EXPECT_EQ(lines[1], QStringLiteral("Point 2 of 5 (25.00 %): applied 8.000 mA, reading 8.064 mA, input error "
                                       "0.400 %; output 1 8.064 mA (as reported by the device), error 0.400 %: Fail"));
    EXPECT_EQ(lines[5], QStringLiteral("As found: Fail (0 of 5 points within ± 0.250 % of span)"));

    // The result beside the certificate, and kept as a file of its own.
    const QString resultPath = dir.filePath(QStringLiteral("found.json"));
    const QJsonObject result = ReadJson(resultPath);
    EXPECT_EQ(result.value(QStringLiteral("device")).toObject().value(QStringLiteral("tag")).toString(),
              QStringLiteral("FT-101"));
    const QDir kept(profile.DataFolder() + QStringLiteral("/Vesnari/ORVANTO/checks/ZN4KV-1"));
    ASSERT_EQ(kept.entryList(QDir::Files).size(), 1);
    EXPECT_EQ(ReadFile(kept.filePath(kept.entryList(QDir::Files).first())), ReadFile(resultPath));

    TrimInputZero(*simulator, -4000);

    const QString left = dir.filePath(QStringLiteral("left.pdf"));
    // Neither the tag nor the technician is given again, so finding them in this run's result
    // shows that they came out of the as-found file.
    const CliResult second = RunCheck(
        *simulator, {QStringLiteral("--outputs"), QStringLiteral("1"), QStringLiteral("--as-left"), resultPath, left},
        profile, Nominal({0, 25, 50, 75, 100}, 1));
    EXPECT_EQ(second.nExitCode, 0) << second.strErr.toStdString();
    EXPECT_TRUE(second.strOut.contains(QStringLiteral("As left: Pass (5 of 5 points within ± 0.250 % of span)")))
        << second.strOut.toStdString();
    EXPECT_TRUE(ReadFile(left).startsWith("%PDF"));
    // Both runs in the as-left result; the tag and the technician carried over.
    const QJsonObject both = ReadJson(dir.filePath(QStringLiteral("left.json")));
    const QJsonArray runs = both.value(QStringLiteral("runs")).toArray();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].toObject().value(QStringLiteral("run")).toString(), QStringLiteral("as-found"));
    EXPECT_FALSE(runs[0].toObject().value(QStringLiteral("pass")).toBool());
    EXPECT_EQ(runs[1].toObject().value(QStringLiteral("run")).toString(), QStringLiteral("as-left"));
    EXPECT_TRUE(runs[1].toObject().value(QStringLiteral("pass")).toBool());
    EXPECT_EQ(both.value(QStringLiteral("device")).toObject().value(QStringLiteral("tag")).toString(),
              QStringLiteral("FT-101"));
    EXPECT_EQ(both.value(QStringLiteral("technician")).toString(), QStringLiteral("A. Tanaka"));
    EXPECT_EQ(kept.entryList(QDir::Files).size(), 2);
    // The verdict of the whole result is that of the as-left run: true here although run 0 failed.
    EXPECT_TRUE(both.value(QStringLiteral("pass")).toBool());
}

TEST(CliCheck, EnteredValuesMakeTheErrorsAndWhatDoesNotParseIsRefusedWithItsText)
{
    auto simulator = StartSimulator(OffBy(0));
    const CliProfile profile;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("c.csv"));
    // The calibrator gave 8.010 mA; the meter on output 1 shows 8.06 mA.
    const CliResult run = RunCheck(*simulator,
                                   {QStringLiteral("--points"), QStringLiteral("25"), QStringLiteral("--outputs"),
                                    QStringLiteral("1,2"), QStringLiteral("--json"), out},
                                   profile, {{25, {QStringLiteral("8.010"), QStringLiteral("8.06 mA"), QString()}}});
    EXPECT_EQ(run.nExitCode, 1) << run.strErr.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(run.strOut.toUtf8()).object();
    const QJsonObject point = result.value(QStringLiteral("runs"))
                                  .toArray()[0]
                                  .toObject()
                                  .value(QStringLiteral("points"))
                                  .toArray()[0]
                                  .toObject();
    EXPECT_DOUBLE_EQ(point.value(QStringLiteral("applied")).toDouble(), 8.01);
    EXPECT_NEAR(point.value(QStringLiteral("input_error")).toDouble(), -0.0625, 1e-9);
    const QJsonArray outputs = point.value(QStringLiteral("outputs")).toArray();
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_EQ(outputs[0].toObject().value(QStringLiteral("measured_by")).toString(), QStringLiteral("meter"));
    EXPECT_NEAR(outputs[0].toObject().value(QStringLiteral("error")).toDouble(), 0.3125, 1e-9);
    EXPECT_EQ(outputs[1].toObject().value(QStringLiteral("measured_by")).toString(), QStringLiteral("device"));
    EXPECT_NEAR(outputs[1].toObject().value(QStringLiteral("error")).toDouble(), -0.0625, 1e-9);
    EXPECT_FALSE(point.value(QStringLiteral("pass")).toBool());
    EXPECT_TRUE(QFileInfo::exists(out));

    // A decimal comma, an exponent and a word are refused, each quoted in the message. The second
    // case leaves the applied line empty so that the refusal falls on the output's value. Each
    // ends the run with code 2 and without a certificate.
    const struct
    {
        QStringList lines;
        const char* text;
    } bad[] = {{{QStringLiteral("8,01")}, "8,01"},
               {{QString(), QStringLiteral("1e1")}, "1e1"},
               {{QStringLiteral("eight mA")}, "eight mA"}};
    for (const auto& c : bad) {
        const QString refused = dir.filePath(QStringLiteral("refused.html"));
        const CliResult r = RunCheck(*simulator,
                                     {QStringLiteral("--points"), QStringLiteral("25"), QStringLiteral("--outputs"),
                                      QStringLiteral("1"), refused},
                                     profile, {{25, c.lines}});
        EXPECT_EQ(r.nExitCode, 2) << c.text;
        EXPECT_TRUE(r.strErr.contains(English("IDS_CLI_CHECK_BAD_VALUE", {QString::fromUtf8(c.text)})))
            << r.strErr.toStdString();
        EXPECT_FALSE(QFileInfo::exists(refused)) << c.text;
    }
}

// The applied line is the sign that the calibrator is set, so no reading may begin while it is
// missing. The command count is taken once the tool is idle, compared after a pause without input,
// and compared again after the answers.
TEST(CliCheck, TheDeviceIsReadOnlyAfterThePointsAppliedLine)
{
    auto simulator = StartSimulator(OffBy(0));
    const CliProfile profile;
    QTemporaryDir dir;
    QProcess process;
    StartCli(process,
             {QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("check"), QStringLiteral("--points"),
              QStringLiteral("50"), QStringLiteral("--outputs"), QStringLiteral("1"), dir.filePath("c.html")},
             profile);
    ASSERT_TRUE(process.waitForStarted(10000));
    // The settings are read (the last of them the enable of output 1's
    // table), then the tool waits for the line.
    ASSERT_TRUE(DevSimWaitFor(
        [&] {
            // The size test comes first because the two entries at the end are looked at. A count
            // taken before I95 and D have come would still grow.
            const std::vector<QByteArray> commands = simulator->Commands();
            return commands.size() >= 2 && commands[commands.size() - 2] == "I95" && commands.back() == "D";
        },
        30000));
    const quint64 before = simulator->CommandCount();
    // Used as a pause: the tool is waiting for a line and does not end. Two read time-outs, in the
    // scaled waits, give a premature reading time to show up.
    process.waitForFinished(TestTimes::ReadTimeouts(2));
    EXPECT_EQ(simulator->CommandCount(), before);
    simulator->HoldInput(500000);
    process.write("\n\n");
    process.closeWriteChannel();
    const CliResult run = FinishCli(process, {});
    EXPECT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    EXPECT_GT(simulator->CommandCount(), before);
}

// The first point's answers go in alone, and its result line is awaited before the simulator falls
// silent; with all answers sent at once, later points could be read while it still answers. The
// input can stay at 0 %, as the other two points get no reading.
TEST(CliCheck, ASilentDeviceFailsItsPointsWithTheMessageAndKeepsTheOthers)
{
    auto simulator = StartSimulator(OffBy(0));
    const CliProfile profile;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("c.html"));
    QStringList all{
        QStringLiteral("--port"),   simulator->PortPath(),       QStringLiteral("check"), QStringLiteral("--points"),
        QStringLiteral("0,50,100"), QStringLiteral("--outputs"), QStringLiteral("1"),     out};
    QProcess process;
    StartCli(process, all, profile);
    ASSERT_TRUE(process.waitForStarted(10000));
    process.write("\n\n");
    QByteArray lines;
    const QDeadlineTimer limit(60000);
    while (process.state() == QProcess::Running && !lines.contains('\n') && !limit.hasExpired()) {
        process.waitForReadyRead(100);
        lines += process.readAllStandardOutput();
    }
    simulator->SetSilent(true);
    process.write("\n\n\n\n");
    process.closeWriteChannel();
    const CliResult run = Finish(process, all, lines);
    // Code 3 tells a device failure from a failed check (1). The run still goes on to the third
    // point and writes the certificate.
    EXPECT_EQ(run.nExitCode, 3) << run.strErr.toStdString();
    const QStringList out3 = run.OutLines();
    ASSERT_GE(out3.size(), 3) << run.strOut.toStdString();
    EXPECT_TRUE(out3[0].endsWith(QStringLiteral(": Pass"))) << out3[0].toStdString();
    for (int i : {1, 2})
        EXPECT_EQ(out3[i], QStringLiteral("Point %1 of 3 (%2 %): not read: %3: Fail")
                               .arg(i + 1)
                               .arg(i == 1 ? QStringLiteral("50.00") : QStringLiteral("100.00"))
                               .arg(SilentOn(simulator->PortPath())));
    // The certificate holds every point, the failed ones with the link's message.
    EXPECT_EQ(QString::fromUtf8(ReadFile(out))
                  .count(TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING").toHtmlEscaped()),
              2);
}

// The codes differ by cause: 2 for an argument, 4 for a file, 3 for the state of the device. Apart
// from the as-left file of another model, which has to be compared with the connected device, no
// case in the table may send a command.
TEST(CliCheck, RefusedBeforeTheDeviceIsAsked)
{
    auto simulator = StartSimulator(OffBy(0));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("c.pdf"));
    const QString other = dir.filePath(QStringLiteral("other.json"));
    {
        CCheckResult typeM;
        typeM.m_nType = 3;
        typeM.m_strModel = QStringLiteral("ZN4KM-1");
        CHECKRUN run;
        run.dtTime = QDateTime::currentDateTime();
        typeM.m_vecRuns = {run};
        typeM.Save(other);
    }
    const struct
    {
        QStringList args;
        int code;
        QString error;
        bool asksDevice;
    } cases[] = {
        {{QStringLiteral("--points"), QStringLiteral("0,150"), out},
         2,
         English("IDS_MSG_CHECK_POINT_RANGE", {QStringLiteral("150")}),
         false},
        {{QStringLiteral("--points"), QStringLiteral("0,x"), out},
         2,
         English("IDS_CLI_CHECK_BAD_LIST", {QStringLiteral("--points"), QStringLiteral("0,x")}),
         false},
        {{QStringLiteral("--tolerance"), QStringLiteral("11"), out},
         2,
         English("IDS_MSG_CHECK_TOLERANCE_RANGE", {QStringLiteral("11")}),
         false},
        {{QStringLiteral("--outputs"), QStringLiteral("5"), out}, 2, English("IDS_MSG_CHECK_NO_OUTPUT", {5}), false},
        {{dir.filePath(QStringLiteral("c.txt"))}, 2, QString(), false},
        {{QStringLiteral("--as-left"), dir.filePath(QStringLiteral("missing.json")), out}, 4, QString(), false},
        {{QStringLiteral("--as-left"), other, out}, 4, QString(), true},
    };
    for (const auto& c : cases) {
        simulator->ClearCommands();
        QStringList args{QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("check")};
        args << c.args;
        const CliResult run = RunCli(args);
        EXPECT_EQ(run.nExitCode, c.code) << args.join(' ').toStdString() << run.strErr.toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(run.strErr.contains(c.error)) << run.strErr.toStdString();
        }
        // Checks both directions: commands where none are expected fail, and so does silence where
        // the device has to be asked.
        EXPECT_EQ(!simulator->Commands().empty(), c.asksDevice) << args.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }

    // A device whose outputs are held by a loop test.
    simulator->SetStatusBits(4);
    const CliResult fixed = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("check"), out});
    EXPECT_EQ(fixed.nExitCode, 3);
    EXPECT_TRUE(fixed.strErr.contains(English("IDS_MSG_CHECK_OUTPUTS_FIXED"))) << fixed.strErr.toStdString();
}

// Standard input is a pseudo-terminal, which makes the tool prompt. The prompts come on standard
// error and the result line on standard output, so the test waits on the one and checks the other
// at the end.
TEST(CliCheck, OnATerminalItAsksPointByPoint)
{
    auto simulator = StartSimulator(OffBy(0));
    const CliProfile profile;
    QTemporaryDir dir;
    // Declared before the process so that it is destroyed after it: the terminal stays open as
    // long as the tool may use it.
    CPtyPeer terminal;
    QProcess process;
    process.setStandardInputFile(terminal.SlavePath());
    StartCli(process,
             {QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("check"), QStringLiteral("--points"),
              QStringLiteral("25"), QStringLiteral("--outputs"), QStringLiteral("1"), dir.filePath("c.html")},
             profile);
    ASSERT_TRUE(process.waitForStarted(10000));
    QByteArray err;
    // The text in err grows over the calls and is not cut, so whatever has come once is found at
    // once by a later call. Wait for a text that is new at that step, or the wait proves nothing.
    const auto waitFor = [&](const QByteArray& text) {
        const QDeadlineTimer limit(60000);
        while (process.state() == QProcess::Running && !err.contains(text) && !limit.hasExpired()) {
            process.waitForReadyRead(100);
            err += process.readAllStandardError();
        }
        return err.contains(text);
    };
    simulator->HoldInput(250000);
    EXPECT_TRUE(waitFor("Point 1 of 1: apply 8.000 mA (25 %) to the input, then press Enter or type the value "
                        "applied:"));
    // A value that does not parse is asked again.
    terminal.Write("8.0.1\n");
    // On piped input such a value ends the run with code 2; here the message appears and the run
    // goes on to take the next line, the empty one.
    EXPECT_TRUE(waitFor(English("IDS_CLI_CHECK_BAD_VALUE", {QStringLiteral("8.0.1")}).toUtf8()));
    terminal.Write("\n");
    EXPECT_TRUE(waitFor("Reading 8.000 mA (spread 0.000), input error 0.000 %"));
    EXPECT_TRUE(waitFor("Output 1: expected 8.000 mA. Type the measured value (Enter: the device's own value):"));
    // The meter's 8.004 mA is 0.004 / 16 = 0.025 % off the expected 8.000 mA. Being typed, the
    // value is printed without "(as reported by the device)".
    terminal.Write("8.004\n");
    const CliResult run = FinishCli(process, {});
    EXPECT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    EXPECT_TRUE(run.strOut.contains(QStringLiteral("output 1 8.004 mA, error 0.025 %: Pass")))
        << run.strOut.toStdString();
}

TEST(CliCheck, TheProfilesToleranceHoldsUnlessTheRunGivesOne)
{
    auto simulator = StartSimulator(OffBy(4000));
    QTemporaryDir dir;
    const struct
    {
        QByteArray profile;
        QStringList args;
        int code;
        double tolerance;
    } cases[] = {
        {"[Settings]\nCheckTolerance=0.5\n", {}, 0, 0.5},
        {"[Settings]\nCheckTolerance=0.5\n", {QStringLiteral("--tolerance"), QStringLiteral("0.45")}, 0, 0.45},
        {"[Settings]\nCheckTolerance=0.5\n", {QStringLiteral("--tolerance=0.2 %")}, 1, 0.2},
        {"[Settings]\nCheckTolerance=lots\n", {}, 1, 0.25},
        {"[Settings]\nCheckTolerance=20\n", {}, 1, 0.25},
    };
    for (const auto& c : cases) {
        const CliProfile profile;
        profile.Write(c.profile);
        QStringList args{QStringLiteral("--points"), QStringLiteral("50"), QStringLiteral("--outputs"),
                         QStringLiteral("1"), QStringLiteral("--json")};
        args << c.args << dir.filePath(QStringLiteral("c.csv"));
        const CliResult run = RunCheck(*simulator, args, profile, Nominal({50}, 1));
        EXPECT_EQ(run.nExitCode, c.code) << c.profile.toStdString() << run.strErr.toStdString();
        // The code alone would not do, since 0.2 and 0.25 both give 1; the tolerance in the JSON
        // shows which one was used.
        EXPECT_DOUBLE_EQ(QJsonDocument::fromJson(run.strOut.toUtf8()).object().value("tolerance").toDouble(),
                         c.tolerance)
            << c.profile.toStdString();
    }
}

// The readings are good and the writing fails, which code 4 shows. A limit on the file size works
// whatever the user's rights, unlike a read-only folder, which root could still write to.
TEST(CliCheck, ACertificateThatCannotBeWrittenLeavesNoPartOfItAndEndsWithAFileFailure)
{
    auto simulator = StartSimulator(OffBy(0));
    const CliProfile profile;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("c.pdf"));
    // Files of at most 8 blocks of 512 bytes: the result fits, the PDF does not.
    QStringList args{
        QStringLiteral("--port"), simulator->PortPath(),       QStringLiteral("check"), QStringLiteral("--points"),
        QStringLiteral("50"),     QStringLiteral("--outputs"), QStringLiteral("1"),     out};
    QProcess process;
    // The shell takes the first argument after the script as $0 and the rest as "$@", so the
    // tool's path and arguments need no quoting. With exec the tool replaces the shell, so the
    // exit code and the input pipe are its own. The limit holds in this child, not in the test
    // process.
    StartWithProfile(
        process, QStringLiteral("/bin/sh"),
        QStringList{QStringLiteral("-c"), QStringLiteral("ulimit -f 8; exec \"$0\" \"$@\""), CliExecutable()} + args,
        profile);
    ASSERT_TRUE(process.waitForStarted(10000));
    simulator->HoldInput(500000);
    process.write("\n\n");
    process.closeWriteChannel();
    const CliResult run = FinishCli(process, args);
    EXPECT_EQ(run.nExitCode, 4) << run.strErr.toStdString();
    EXPECT_TRUE(run.strErr.contains(English("IDS_MSG_CERTIFICATE_SAVE_FAILED", {out, QString()}).trimmed()))
        << run.strErr.toStdString();
    // Hidden files are listed as well, so a leftover temporary file with a dot name would fail the
    // comparison. The JSON result stays.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("c.json")});
}

// The 0.3 % error lies between the default tolerance of 0.25 % and the 0.35 % given, so the second
// run, which names no tolerance, passes only if it took 0.35 from the file. With --down the way
// back is added: 10 and 90 become 10, 90, 10.
TEST(CliCheck, TheAsLeftRunRepeatsThePointsToleranceAndOutputsOfTheAsFoundRun)
{
    auto simulator = StartSimulator(OffBy(3000));
    const CliProfile profile;
    QTemporaryDir dir;
    // Nominal gets 1 as the number of outputs checked, not the output's number, which is 2.
    const CliResult found =
        RunCheck(*simulator,
                 {QStringLiteral("--points"), QStringLiteral("10,90"), QStringLiteral("--down"),
                  QStringLiteral("--tolerance"), QStringLiteral("0.35"), QStringLiteral("--outputs"),
                  QStringLiteral("2"), dir.filePath(QStringLiteral("found.csv"))},
                 profile, Nominal({10, 90, 10}, 1));
    EXPECT_EQ(found.nExitCode, 0) << found.strErr.toStdString();
    const CliResult left = RunCheck(*simulator,
                                    {QStringLiteral("--as-left"), dir.filePath(QStringLiteral("found.json")),
                                     dir.filePath(QStringLiteral("left.csv"))},
                                    profile, Nominal({10, 90, 10}, 1));
    EXPECT_EQ(left.nExitCode, 0) << left.strErr.toStdString();
    const QJsonObject result = ReadJson(dir.filePath(QStringLiteral("left.json")));
    EXPECT_DOUBLE_EQ(result.value(QStringLiteral("tolerance")).toDouble(), 0.35);
    const QJsonObject run = result.value(QStringLiteral("runs")).toArray()[1].toObject();
    QList<double> percents;
    for (const QJsonValue& point : run.value(QStringLiteral("points")).toArray()) {
        percents << point.toObject().value(QStringLiteral("percent")).toDouble();
        const QJsonArray outputs = point.toObject().value(QStringLiteral("outputs")).toArray();
        ASSERT_EQ(outputs.size(), 1);
        EXPECT_EQ(outputs[0].toObject().value(QStringLiteral("output")).toInt(), 2);
    }
    // The second 10 must be there too: the way down is repeated, not just the set of points.
    EXPECT_EQ(percents, (QList<double>{10, 90, 10}));
}
