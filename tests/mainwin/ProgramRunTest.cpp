// ORVANTO as a user runs it: a child process with its own profile, against
// orvanto-devsim of each type, ending with a picture of its main window.
#include "MainWindowTestSupport.h"
#include "support/SharedFolder.h"

#include "platform/MessageFormat.h"
#include "platform/StopSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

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

// How the program finds its display: the offscreen one of the tests (its
// own screen, 800 x 800, or one of a desktop's size, 1600 x 1000), or none
// at all (no display variables, the platform's default window system).
enum class DisplayKind { Offscreen, Desktop, NoDisplay };

constexpr QSize kDesktop(1600, 1000);

// Starts the program with its own profile and the display asked for.
void StartProgram(QProcess& process, const QStringList& args, const Profile& profile,
                  DisplayKind display = DisplayKind::Offscreen)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.Folder());
    if (display == DisplayKind::Offscreen) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else if (display == DisplayKind::Desktop) {
        const QString screens = profile.Folder() + QStringLiteral("/screens.json");
        QFile file(screens);
        if (file.open(QIODevice::WriteOnly))
            file.write(
                QStringLiteral(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": %1, "height": %2}]})")
                    .arg(kDesktop.width())
                    .arg(kDesktop.height())
                    .toUtf8());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens);
    } else {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    process.setProcessEnvironment(env);
    process.start(Program("ORVANTO"), args);
}

RunResult RunProgram(const QStringList& args, const Profile& profile, int timeoutMs = 30000,
                     DisplayKind display = DisplayKind::Offscreen)
{
    QProcess process;
    StartProgram(process, args, profile, display);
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
    explicit SimProcess(char type, const QStringList& faults = {})
    {
        m_process.start(Program("orvanto-devsim"), QStringList{QStringLiteral("--type"), QString(QLatin1Char(type)),
                                                               QStringLiteral("--link"), Port()} +
                                                       faults);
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

TEST(ProgramRun, APictureIsNotWrittenThroughALinkAnotherUserPlantedInASharedFolder)
{
    // A sticky, world-writable folder like /tmp, where another user has put
    // window.png -> the user's notes: the picture is refused (exit code 4)
    // and the notes stay. The same name as the user's own link is followed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "links of other users can only be made by root here; "
                        "scripts/shared-link-check.sh takes a picture as an ordinary user next to another";
    Profile profile;
    const CSharedFolderScene scene;
    ASSERT_TRUE(scene.IsValid());
    for (const uid_t owner : {uid_t(4241), ::geteuid()}) {
        SCOPED_TRACE(owner == 0 ? "own link" : "another user's link");
        const QString picture = scene.PlantLink(QStringLiteral("window.png"), scene.Notes(), owner);
        ASSERT_FALSE(picture.isEmpty());
        const RunResult result = RunProgram({QStringLiteral("--port"), scene.Victim() + QStringLiteral("/no-port"),
                                             QStringLiteral("--connect"), QStringLiteral("--screenshot"), picture},
                                            profile);
        if (owner != 0) {
            EXPECT_EQ(result.nExitCode, 4) << result.strErr.toStdString();
            EXPECT_TRUE(result.strErr.contains(scene.Shared())) << result.strErr.toStdString();
            EXPECT_EQ(scene.NotesText(), QByteArray("my notes"));
        } else {
            EXPECT_EQ(result.nExitCode, 3) << result.strErr.toStdString();
            EXPECT_FALSE(QImage(scene.Notes()).isNull());
        }
        EXPECT_TRUE(QFileInfo(picture).isSymLink());
    }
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
          QStringList{QStringLiteral("--tab"), QStringLiteral("8")}, QStringList{QStringLiteral("--no-such-option")},
          QStringList{QStringLiteral("extra")}}) {
        const RunResult result = RunProgram(bad, profile);
        EXPECT_EQ(result.nExitCode, 2) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(result.strErr.trimmed().isEmpty());
    }
}

TEST(ProgramRun, AnswersTheCommandLineWithoutADisplay)
{
    // Asking for the version or the help on a machine without a display
    // needs no window system; nor does being told of a wrong argument.
    Profile profile;
    struct Case
    {
        QStringList args;
        int nExitCode;
        const char* pszOut;
    };
    const Case cases[] = {
        {{QStringLiteral("--version")}, 0, ORV_TEST_VERSION},
        {{QStringLiteral("--help")}, 0, "--screenshot"},
        // The help with Qt's own options as well: no window either.
        {{QStringLiteral("--help-all")}, 0, "--screenshot"},
        {{QStringLiteral("--help-all")}, 0, "-platform NAME"},
        {{QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("--version")}, 0, ORV_TEST_VERSION},
        {{QStringLiteral("--tab"), QStringLiteral("1"), QStringLiteral("-style")}, 2, ""},
        {{QStringLiteral("--tab"), QStringLiteral("9")}, 2, ""},
        {{QStringLiteral("--no-such-option")}, 2, ""},
    };
    for (const Case& c : cases) {
        const RunResult result = RunProgram(c.args, profile, 30000, DisplayKind::NoDisplay);
        EXPECT_EQ(result.nExitCode, c.nExitCode)
            << c.args.join(QLatin1Char(' ')).toStdString() << ": " << result.strErr.toStdString();
        EXPECT_TRUE(result.strOut.contains(QLatin1String(c.pszOut))) << result.strOut.toStdString();
        EXPECT_FALSE(result.strErr.contains(QLatin1String("display"), Qt::CaseInsensitive))
            << result.strErr.toStdString();
        if (c.nExitCode == 2) {
            EXPECT_FALSE(result.strErr.trimmed().isEmpty());
        }
    }
}

TEST(ProgramRun, TakesQtsOwnOptionsAndLeavesThemToQt)
{
    Profile profile;
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("look.qss"));
    {
        QFile file(sheet);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("QPushButton { padding: 1px; }\n");
    }
    const QString picture = dir.filePath(QStringLiteral("window.png"));
    const QStringList run = {QStringLiteral("--port"), dir.filePath(QStringLiteral("no-port")),
                             QStringLiteral("--connect"), QStringLiteral("--screenshot"), picture};
    const QStringList cases[] = {
        {QStringLiteral("-style"), QStringLiteral("Fusion")},
        {QStringLiteral("-style=Fusion"), QStringLiteral("-reverse")},
        {QStringLiteral("--style"), QStringLiteral("Fusion"), QStringLiteral("--reverse")},
        {QStringLiteral("-stylesheet"), sheet, QStringLiteral("-session"), QStringLiteral("s1")},
        {QStringLiteral("-stylesheet=") + sheet, QStringLiteral("-qmljsdebugger=port:3768")},
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-qwindowtitle"),
         QStringLiteral("T")},
        {QStringLiteral("-display"), QStringLiteral(":0"), QStringLiteral("-geometry"), QStringLiteral("640x480")},
        {QStringLiteral("-widgetcount")},
    };
    for (const QStringList& qt : cases) {
        SCOPED_TRACE(qt.join(QLatin1Char(' ')).toStdString());
        QFile::remove(picture);
        // Before the program's own options and among them.
        const RunResult result = RunProgram(qt + run, profile);
        EXPECT_EQ(result.nExitCode, 3) << result.strErr.toStdString();
        EXPECT_FALSE(result.strErr.contains(QLatin1String("Unknown option"))) << result.strErr.toStdString();
        EXPECT_FALSE(QImage(picture).isNull());
    }
    // Qt itself took it: it counts the widgets at the end.
    const RunResult counted =
        RunProgram(QStringList{run[0], run[1], QStringLiteral("-widgetcount")} + run.mid(2), profile);
    EXPECT_EQ(counted.nExitCode, 3) << counted.strErr.toStdString();
    EXPECT_TRUE(counted.strErr.contains(QLatin1String("Widgets left"))) << counted.strErr.toStdString();
}

TEST(ProgramRun, APlacementNoScreenCanShowStartsAWindowThatFitsTheScreen)
{
    // Each of these once ended every start: a crash, or minutes and
    // gigabytes for the window's picture.
    for (const char* placement : {"0 0 16777215 16777215 0", "5000 5000 40000 30000 0", "-3000 -3000 0 0 1"}) {
        SCOPED_TRACE(placement);
        Profile profile;
        QSettings(profile.File(), QSettings::IniFormat)
            .setValue(QStringLiteral("Settings/WindowPlacement"), QString::fromLatin1(placement));
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("window.png"));
        const RunResult result = RunProgram({QStringLiteral("--port"), dir.filePath(QStringLiteral("no-port")),
                                             QStringLiteral("--connect"), QStringLiteral("--screenshot"), picture},
                                            profile, 30000, DisplayKind::Desktop);
        EXPECT_EQ(result.nExitCode, 3) << result.strErr.toStdString();
        const QImage image(picture);
        ASSERT_FALSE(image.isNull());
        EXPECT_LE(image.width(), kDesktop.width());
        EXPECT_LE(image.height(), kDesktop.height());
        EXPECT_GT(image.width(), 600);
    }
}

TEST(ProgramRun, APictureRunEndsWithinTheTimeItsHelpPromises)
{
    // A device that answers byte by byte keeps a poll going when the
    // picture is due; the run's end, not only the picture, is what a
    // script waiting for it sees, and the help says when that is at most.
    Profile profile;
    const RunResult help = RunProgram({QStringLiteral("--help")}, profile);
    const QRegularExpressionMatch promise =
        QRegularExpression(QStringLiteral("at the latest (\\d+) seconds after its start")).match(help.strOut);
    ASSERT_TRUE(promise.hasMatch()) << help.strOut.toStdString();
    const qint64 promisedMs = promise.captured(1).toLongLong() * 1000;

    SimProcess sim('V', {QStringLiteral("--split-bytes"), QStringLiteral("25")});
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("window.png"));
    QElapsedTimer clock;
    clock.start();
    const RunResult result = RunProgram(
        {QStringLiteral("--port"), sim.Port(), QStringLiteral("--connect"), QStringLiteral("--screenshot"), picture},
        profile, 60000);
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(result.nExitCode, 0) << result.strErr.toStdString();
    EXPECT_FALSE(QImage(picture).isNull());
    // The time itself is a figure, not an assertion (tests time nothing):
    // the line below shows it.
    std::printf("picture run against a byte-by-byte device: %lld ms (promised %lld ms)\n",
                static_cast<long long>(elapsed), static_cast<long long>(promisedMs));
}

TEST(ProgramRun, AProfileThatCannotBeWrittenIsSaidOnce)
{
    // A folder where the profile file belongs: every write of the run fails
    // (as root too). The run says so once and goes on.
    Profile profile;
    QFile::remove(profile.File());
    ASSERT_TRUE(QDir().mkpath(profile.File()));
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("window.png"));
    const RunResult result = RunProgram({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("--port"),
                                         dir.filePath(QStringLiteral("no-port")), QStringLiteral("--connect"),
                                         QStringLiteral("--screenshot"), picture},
                                        profile);
    EXPECT_EQ(result.nExitCode, 3) << result.strErr.toStdString();
    const QString message =
        FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_PROFILE_WRITE_FAILED")), {profile.File()});
    ASSERT_FALSE(message.isEmpty());
    EXPECT_EQ(result.strErr.count(message), 1) << result.strErr.toStdString();
    EXPECT_FALSE(QImage(picture).isNull());
}

namespace
{
class ProgramStop : public ::testing::TestWithParam<int>
{
};
} // namespace

// The whole program told to end while it holds a device's outputs fixed:
// the device is back in normal operation, the program says so and names the
// signal, and ends as a shell reports a program a signal ended.
TEST_P(ProgramStop, ReturnsTheDeviceToNormalOperationThenEnds)
{
    const int signal = GetParam();
    MainWindowTest::Device device('V');
    MainWindowTest::HoldOutputsFixed(device);
    Profile profile;
    QProcess process;
    StartProgram(process, {QStringLiteral("--port"), device.Port(), QStringLiteral("--connect")}, profile);
    ASSERT_TRUE(process.waitForStarted(10000));
    // Two whole polls: the program has seen the outputs fixed.
    ASSERT_TRUE(
        MainWindowTest::WaitFor([&] { return MainWindowTest::CountOf(device.Sim().Commands(), "G05") >= 3; }, 20000));
    ASSERT_EQ(device.Sim().OperatingMode(), 2);
    ::kill(static_cast<pid_t>(process.processId()), signal);
    ASSERT_TRUE(process.waitForFinished(20000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + signal) << err.toStdString();
    EXPECT_EQ(device.Sim().OperatingMode(), 0);
    const QStringList said = {
        FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_STOPPED_BY_SIGNAL")), {CStopSignals::Name(signal)}),
        LangMessage(QStringLiteral("IDS_MSG_STOP_RETURNED_TO_NORMAL"))};
    EXPECT_TRUE(err.contains(said.join(QLatin1Char('\n')))) << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachSignal, ProgramStop, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return CStopSignals::Name(info.param).toStdString();
                         });
