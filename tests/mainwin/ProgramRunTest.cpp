// ORVANTO as a user runs it: a child process with its own profile, against
// orvanto-devsim of each type, ending with a picture of its main window.
#include "MainWindowTestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>

namespace
{
QString Program(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

struct RunResult
{
    int nExitCode = -1;
    QString strOut;
    QString strErr;
};

// A private profile folder for the program, with values already in it.
class Profile
{
public:
    Profile()
    {
        QSettings settings(File(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("ComSettings/COMPortName"), QStringLiteral("/dev/ttyUSB7"));
        settings.setValue(QStringLiteral("Lang/Number"), 0);
    }
    QString File() const { return m_dir.filePath(QStringLiteral("Vesnari/ORVANTO.conf")); }
    QString Value(const char* key) const
    {
        return QSettings(File(), QSettings::IniFormat).value(QLatin1String(key)).toString();
    }
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

RunResult RunProgram(const QStringList& args, const Profile& profile, int timeoutMs = 30000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.Folder());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(Program("ORVANTO"), args);
    RunResult result;
    if (!process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << "ORVANTO did not finish: " << args.join(QLatin1Char(' ')).toStdString();
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.nExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.strOut = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.strErr = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// orvanto-devsim on a link in a folder of its own, for the life of the object.
class SimProcess
{
public:
    explicit SimProcess(char type)
    {
        m_process.start(Program("orvanto-devsim"),
                        {QStringLiteral("--type"), QString(QLatin1Char(type)), QStringLiteral("--link"), Port()});
        EXPECT_TRUE(MainWindowTest::WaitFor([&] { return QFileInfo::exists(Port()); }, 10000));
    }
    ~SimProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    QString Port() const { return m_dir.filePath(QStringLiteral("port")); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

class ProgramRun : public ::testing::TestWithParam<char>
{
};
} // namespace

TEST_P(ProgramRun, ConnectsAndWritesAPictureOfItsWindow)
{
    SimProcess sim(GetParam());
    Profile profile;
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("window.png"));
    const RunResult result =
        RunProgram({QStringLiteral("--port"), sim.Port(), QStringLiteral("--connect"), QStringLiteral("--lang"),
                    QStringLiteral("ja"), QStringLiteral("--screenshot"), picture},
                   profile);
    EXPECT_EQ(result.nExitCode, 0) << result.strErr.toStdString();
    EXPECT_EQ(result.strOut.trimmed(), picture);
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 600);
    EXPECT_GT(image.height(), 300);
    // This run's port and language leave the profile as it was.
    EXPECT_EQ(profile.Value("ComSettings/COMPortName"), QStringLiteral("/dev/ttyUSB7"));
    EXPECT_EQ(profile.Value("Lang/Number"), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(EachType, ProgramRun, ::testing::Values('V', 'T', 'R', 'M', 'S'),
                         [](const ::testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

TEST(ProgramRun, APortThatCannotBeOpenedEndsWithThree)
{
    Profile profile;
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("window.png"));
    const RunResult result = RunProgram({QStringLiteral("--port"), dir.filePath(QStringLiteral("no-port")),
                                         QStringLiteral("--connect"), QStringLiteral("--screenshot"), picture},
                                        profile);
    EXPECT_EQ(result.nExitCode, 3);
    // The reason goes to stderr instead of a box nobody would answer.
    EXPECT_TRUE(result.strErr.contains(QLatin1String("no-port"))) << result.strErr.toStdString();
    EXPECT_FALSE(QImage(picture).isNull());
}

TEST(ProgramRun, WithoutADeviceThePictureComesAfterTheWait)
{
    Profile profile;
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("window.png"));
    const RunResult result = RunProgram(
        {QStringLiteral("--tab"), QStringLiteral("5"), QStringLiteral("--screenshot"), picture}, profile, 40000);
    EXPECT_EQ(result.nExitCode, 0) << result.strErr.toStdString();
    EXPECT_FALSE(QImage(picture).isNull());
}

TEST(ProgramRun, AnswersHelpVersionAndBadArguments)
{
    Profile profile;
    const RunResult help = RunProgram({QStringLiteral("--help")}, profile);
    EXPECT_EQ(help.nExitCode, 0);
    for (const char* option : {"--port", "--connect", "--lang", "--tab", "--screenshot"})
        EXPECT_TRUE(help.strOut.contains(QLatin1String(option))) << option;
    const RunResult version = RunProgram({QStringLiteral("--version")}, profile);
    EXPECT_EQ(version.nExitCode, 0);
    EXPECT_TRUE(version.strOut.contains(QLatin1String(ORV_TEST_VERSION))) << version.strOut.toStdString();
    for (const QStringList& bad :
         {QStringList{QStringLiteral("--lang"), QStringLiteral("fr")},
          QStringList{QStringLiteral("--tab"), QStringLiteral("7")}, QStringList{QStringLiteral("--no-such-option")},
          QStringList{QStringLiteral("extra")}}) {
        const RunResult result = RunProgram(bad, profile);
        EXPECT_EQ(result.nExitCode, 2) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(result.strErr.trimmed().isEmpty());
    }
}
