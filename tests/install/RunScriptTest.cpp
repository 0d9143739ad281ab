// The run command of the README, on the build as it is: what it says must be
// what happened.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Runs scripts/run.sh under bash without a display and compares its exit code and messages with
// what it did. RunScript builds a fresh environment for each call, and the tests differ in the
// arguments and the simulated type they pass. They look for "stands in" and "Picture" in the
// output to tell whether the script announced a simulator or a picture.
struct ScriptRun
{
    int nExitCode = -1;
    QString strOut;
    QString strErr;
};

ScriptRun RunScript(const QStringList& args, const QString& simType = QString())
{
    // Serves as the configuration and data folder of this one run and is deleted on return.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Removed so that a value set in the caller's shell cannot decide the result.
    env.remove(QStringLiteral("ORVANTO_SIM_TYPE"));
    env.insert(QStringLiteral("ORVANTO_BUILD_DIR"), QStringLiteral(ORV_BINARY_DIR));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    // The default argument is a null string and leaves the variable unset; an empty but non-null
    // string would be set as a value.
    if (!simType.isNull())
        env.insert(QStringLiteral("ORVANTO_SIM_TYPE"), simType);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("bash"), QStringList{QStringLiteral(ORV_SOURCE_DIR "/scripts/run.sh")} + args);
    EXPECT_TRUE(process.waitForFinished(60000));
    ScriptRun run;
    // A crash is reported as -1, so it cannot pass for an exit code of 0.
    run.nExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.strOut = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.strErr = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}
} // namespace

struct QuestionCase
{
    const char* arg;
    const char* expected; // a text of the program's own answer
};

class RunScriptQuestion : public ::testing::TestWithParam<QuestionCase>
{
};

TEST_P(RunScriptQuestion, PassesTheProgramsOwnAnswerAndClaimsNoPicture)
{
    const ScriptRun run = RunScript({QString::fromLatin1(GetParam().arg)});
    EXPECT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    EXPECT_TRUE(run.strOut.contains(QString::fromLatin1(GetParam().expected))) << run.strOut.toStdString();
    EXPECT_FALSE(run.strOut.contains(QStringLiteral("Picture"))) << run.strOut.toStdString();
    EXPECT_FALSE(run.strOut.contains(QStringLiteral("stands in"))) << run.strOut.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Questions, RunScriptQuestion,
                         ::testing::Values(QuestionCase{"--version", "ORVANTO"}, QuestionCase{"--help", "--port"}),
                         [](const ::testing::TestParamInfo<QuestionCase>& info) {
                             // Cuts off the two hyphens, as test names may not contain them:
                             // "--version" becomes "version".
                             return std::string(info.param.arg).substr(2);
                         });

TEST(RunScript, RefusesAnUnknownSimulatedTypeAtOnceNamingTheFive)
{
    const ScriptRun run = RunScript({}, QStringLiteral("x"));
    EXPECT_EQ(run.nExitCode, 2);
    EXPECT_TRUE(run.strErr.contains(QStringLiteral("V, T, R, M or S"))) << run.strErr.toStdString();
    // The refusal must come before the script announces a simulator.
    EXPECT_FALSE(run.strOut.contains(QStringLiteral("stands in"))) << run.strOut.toStdString();
}

TEST(RunScript, WithoutADisplayNamesThePictureOnlyOnceItIsWritten)
{
    // The type is given in lower case on purpose: "t" must be accepted and announced as T.
    const ScriptRun run = RunScript({QStringLiteral("--lang"), QStringLiteral("en")}, QStringLiteral("t"));
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    EXPECT_TRUE(run.strOut.contains(QStringLiteral("type T transmitter stands in"))) << run.strOut.toStdString();
    const QString shot = QStringLiteral(ORV_BINARY_DIR "/screenshots/orvanto-main-window.png");
    EXPECT_TRUE(run.strOut.contains(QStringLiteral("Picture of the main window: ") + shot)) << run.strOut.toStdString();
    // QFileInfo reports size 0 for a missing file, so this covers existence too.
    EXPECT_GT(QFileInfo(shot).size(), 0);
}
