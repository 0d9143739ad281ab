// The installed programs: the build is installed into a temporary prefix
// and its programs are started from there, as a user's system would.
#include "devsim/DeviceSimulator.h"
#include "language/ResourceDatabase.h"
#include "platform/MessageFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// What a child process left behind. The defaults double as the failure result: a process that
// never started or was killed at its time limit returns bFinished false, exit code -1 and empty
// outputs, so a check of either of the first two fails.
struct RunResult
{
    // True only after a normal exit. A crashed process leaves it false although nExitCode is still
    // filled, so check this before trusting the code.
    bool bFinished = false;
    int nExitCode = -1;
    QByteArray out;
    QByteArray err;
};

// An unreadable or missing file gives the same empty array as an empty file. The content checks
// below rely on this: a missing file contains no expected text and so fails them.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs program in folder with a private profile folder and no display.
RunResult RunProgram(const QString& program, const QStringList& args, const QString& folder,
                     const QString& profileFolder, int timeoutMs = 60000)
{
    QProcess process;
    // The environment set on a QProcess replaces the inherited one, so it starts as a copy of the
    // system's. Without the copy the child would lose PATH, HOME and the rest.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profileFolder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(program, args);
    RunResult result;
    // The time limit applies to the start and to the run separately, so one call can wait for up
    // to twice timeoutMs. ADD_FAILURE is used because a fatal assertion cannot return from a
    // function that has a result.
    if (!process.waitForStarted(timeoutMs)) {
        ADD_FAILURE() << program.toStdString() << " did not start";
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        // The second wait lets the killed process end before the QProcess is destroyed. What it
        // had printed is dropped.
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString() << " did not finish";
        return result;
    }
    result.bFinished = process.exitStatus() == QProcess::NormalExit;
    result.nExitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// One installation of the build tree into a temporary prefix per test.
class Installed : public ::testing::Test
{
protected:
    // Runs before each test, so every test has its own installation and may delete files from it.
    // A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_prefix.isValid());
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(m_profile.isValid());
        const RunResult install = RunProgram(
            QStringLiteral(ORV_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(ORV_BINARY_DIR), QStringLiteral("--prefix"), Prefix()},
            m_work.path(), m_profile.path(), 120000);
        ASSERT_TRUE(install.bFinished);
        ASSERT_EQ(install.nExitCode, 0) << install.err.toStdString();
    }

    // The canonical path has symbolic links in the temporary folder's own path resolved, so it can
    // be compared with other canonical paths. It would be empty if the folder did not exist.
    QString Prefix() const { return QFileInfo(m_prefix.path()).canonicalFilePath(); }
    QString At(const QString& relative) const { return Prefix() + QLatin1Char('/') + relative; }
    // The four folder names are relative to the prefix; At() puts the prefix in front of them.
    static QString BinDir() { return QStringLiteral(ORV_INSTALL_BINDIR); }
    static QString ProgramDir() { return QStringLiteral(ORV_INSTALL_PROGRAMDIR); }
    static QString DataDir() { return QStringLiteral(ORV_INSTALL_DATAROOTDIR); }
    static QString ManDir() { return QStringLiteral(ORV_INSTALL_MANDIR); }
    // The path of the entry in the command folder, not of the file in the program folder that it
    // may lead to.
    QString Command(const char* name) const { return At(BinDir() + QLatin1Char('/') + QLatin1String(name)); }

    RunResult RunInstalled(const char* name, const QStringList& args, int timeoutMs = 60000) const
    {
        // Started from a folder without language files, so only the program
        // folder can supply them.
        return RunProgram(Command(name), args, m_work.path(), m_profile.path(), timeoutMs);
    }

    // Replaces the whole settings file in the folder that RunProgram hands over as
    // XDG_CONFIG_HOME. It stays in force for every later run of the same test. A failed assertion
    // leaves only this function, and the test goes on.
    void WriteProfile(const QByteArray& text) const
    {
        QDir().mkpath(m_profile.filePath(QStringLiteral("Vesnari")));
        QFile file(m_profile.filePath(QStringLiteral("Vesnari/ORVANTO.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Kept apart so that the prefix holds nothing but installed files, since the layout test lists
    // everything in it. All three are deleted with the fixture.
    QTemporaryDir m_prefix;
    QTemporaryDir m_work;
    QTemporaryDir m_profile;
};

// Expected texts come from the source tree, so they stay available when a test removes the
// installed language file.
QString Text(const char* languageFile, const char* key)
{
    CResourceDatabase database;
    database.Load(QStringLiteral(ORV_SOURCE_DIR "/resources/") + QLatin1String(languageFile));
    return FormatMessageText(database.GetText(QString::fromLatin1(key)), {});
}

// Gives the value of the first line that starts with the key and an equals sign, or an empty
// string if there is none. The sign keeps a longer key from matching: "Icon" does not find
// "IconName=x". Groups are not told apart.
QString DesktopValue(const QByteArray& entry, const char* key)
{
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith(QByteArray(key) + '='))
            return QString::fromUtf8(line.mid(qstrlen(key) + 1)).trimmed();
    return {};
}

// Samples every second pixel of every second row, so the result is a lower bound. A 320 by 200
// picture gives 160 x 100 = 16000 samples; a null image gives 0.
int DistinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}
} // namespace

TEST_F(Installed, LaysOutTheProgramFolderCommandsAndDesktopFilesAndNothingElse)
{
    const QString programDir = ProgramDir() + QLatin1Char('/');
    const QString binDir = BinDir() + QLatin1Char('/');
    QStringList expected{
        programDir + QStringLiteral("ORVANTO"),
        programDir + QStringLiteral("orvanto-cli"),
        programDir + QStringLiteral("English.lng"),
        programDir + QStringLiteral("Japanese.lng"),
        programDir + QStringLiteral("ORVANTO_jpn.qm"),
        binDir + QStringLiteral("orvanto"),
        binDir + QStringLiteral("orvanto-cli"),
        binDir + QStringLiteral("orvanto-devsim"),
        DataDir() + QStringLiteral("/applications/orvanto.desktop"),
        DataDir() + QStringLiteral("/icons/hicolor/scalable/apps/orvanto.svg"),
        ManDir() + QStringLiteral("/man1/orvanto.1.gz"),
        ManDir() + QStringLiteral("/man1/orvanto-cli.1.gz"),
        ManDir() + QStringLiteral("/man1/orvanto-devsim.1.gz"),
        DataDir() + QStringLiteral("/doc/orvanto/serial-ports.txt"),
    };
    QStringList found;
    // QDir::System also lists links whose target is missing, and QDir::Hidden lists dot files, so
    // neither can slip in unnoticed. Folders themselves are not listed, so an empty one does not
    // fail the test.
    QDirIterator it(Prefix(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(Prefix()).relativeFilePath(it.next());
    // The iterator promises no order, so both lists are sorted. Joined by line breaks, a mismatch
    // prints as a readable difference.
    found.sort();
    expected.sort();
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());

    // The language files are the sources' and the module is the built one.
    for (const char* name : {"English.lng", "Japanese.lng"})
        EXPECT_EQ(ReadAll(At(programDir + QLatin1String(name))),
                  ReadAll(QStringLiteral(ORV_SOURCE_DIR "/resources/") + QLatin1String(name)))
            << name;
    EXPECT_EQ(ReadAll(At(programDir + QStringLiteral("ORVANTO_jpn.qm"))),
              ReadAll(QStringLiteral(ORV_BINARY_DIR "/bin/ORVANTO_jpn.qm")));

    // The commands on the search path lead into the program folder.
    const QString realProgramDir = QFileInfo(At(ProgramDir())).canonicalFilePath();
    // canonicalFilePath follows links and is empty for a dangling one, so this fails both for a
    // wrong target and for a missing one.
    EXPECT_EQ(QFileInfo(Command("orvanto")).canonicalFilePath(), realProgramDir + QStringLiteral("/ORVANTO"));
    EXPECT_EQ(QFileInfo(Command("orvanto-cli")).canonicalFilePath(), realProgramDir + QStringLiteral("/orvanto-cli"));
    for (const char* name : {"orvanto", "orvanto-cli", "orvanto-devsim"})
        EXPECT_TRUE(QFileInfo(Command(name)).isExecutable()) << name;

    // The desktop entry starts the command on the path and names the icon.
    const QByteArray entry = ReadAll(At(DataDir() + QStringLiteral("/applications/orvanto.desktop")));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(DesktopValue(entry, "Type"), QStringLiteral("Application"));
    // Only the first word is the command: "orvanto %f" would give "orvanto". The rest are
    // arguments.
    const QString exec = DesktopValue(entry, "Exec").section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(QFileInfo(At(BinDir() + QLatin1Char('/') + exec)).canonicalFilePath(),
              realProgramDir + QStringLiteral("/ORVANTO"));
    const QString icon = DesktopValue(entry, "Icon");
    EXPECT_TRUE(ReadAll(At(DataDir() + QStringLiteral("/icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg")))
                    .contains("<svg"))
        << icon.toStdString();

    // Each manual page unpacks to a page of its own command.
    for (const char* name : {"orvanto", "orvanto-cli", "orvanto-devsim"}) {
        const QString page = At(ManDir() + QStringLiteral("/man1/") + QLatin1String(name) + QStringLiteral(".1.gz"));
        // With -dc gzip writes the page to standard output and leaves the installed file in place.
        const RunResult unpacked =
            RunProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), page}, m_work.path(), m_profile.path());
        EXPECT_EQ(unpacked.nExitCode, 0) << name;
        // The title carries the command in capitals, so orvanto-cli must start with ".TH
        // ORVANTO-CLI 1".
        EXPECT_TRUE(unpacked.out.startsWith(".TH " + QByteArray(name).toUpper() + " 1")) << name;
    }
    EXPECT_TRUE(ReadAll(At(DataDir() + QStringLiteral("/doc/orvanto/serial-ports.txt"))).contains("adduser"));
}

TEST_F(Installed, CommandLineToolFindsItsLanguageFilesBesideItself)
{
    const RunResult english = RunInstalled("orvanto-cli", {QStringLiteral("--help")});
    EXPECT_EQ(english.nExitCode, 0) << english.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(english.out).trimmed(), Text("English.lng", "IDS_CLI_USAGE"));

    const QString japaneseUsage = Text("Japanese.lng", "IDS_CLI_USAGE");
    // An empty expected text would match a tool that prints nothing, so this stops the test first.
    ASSERT_FALSE(japaneseUsage.isEmpty());
    const RunResult japanese =
        RunInstalled("orvanto-cli", {QStringLiteral("--lang"), QStringLiteral("ja"), QStringLiteral("--help")});
    EXPECT_EQ(japanese.nExitCode, 0) << japanese.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(japanese.out).trimmed(), japaneseUsage);

    // The language chosen in the program's profile holds for the tool too.
    WriteProfile("[Lang]\nNumber=1\n");
    EXPECT_EQ(QString::fromUtf8(RunInstalled("orvanto-cli", {QStringLiteral("--help")}).out).trimmed(), japaneseUsage);

    // Without its language file beside it the tool has no texts, even when
    // started from a folder that holds them.
    ASSERT_TRUE(QFile::remove(At(ProgramDir() + QStringLiteral("/Japanese.lng"))));
    // Calls RunProgram directly because RunInstalled would start in the empty work folder. The
    // profile written above still selects Japanese, which is why the removed file is needed. This
    // step comes last, as the earlier runs read that file.
    const RunResult missing = RunProgram(Command("orvanto-cli"), {QStringLiteral("--help")},
                                         QStringLiteral(ORV_BINARY_DIR "/bin"), m_profile.path());
    EXPECT_EQ(missing.nExitCode, 4);
    EXPECT_TRUE(missing.out.isEmpty()) << missing.out.toStdString();
    EXPECT_TRUE(missing.err.contains("Japanese.lng")) << missing.err.toStdString();
}

TEST_F(Installed, SimulatorRunsFromTheSearchPath)
{
    const RunResult help = RunInstalled("orvanto-devsim", {QStringLiteral("--help")});
    EXPECT_EQ(help.nExitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("Usage: orvanto-devsim")) << help.out.toStdString();
}

TEST_F(Installed, ProgramShowsTheConnectedMainWindowInBothLanguages)
{
    const RunResult help = RunInstalled("orvanto", {QStringLiteral("--help")});
    // Both streams are searched, so it does not matter which one the help is printed to.
    if (!(help.out + help.err).contains("--screenshot"))
        GTEST_SKIP() << "the installed ORVANTO does not offer --screenshot yet (its --help does not mention it)";
    EXPECT_EQ(help.nExitCode, 0);

    // Indexed by the language number written to the profile: 0 English, 1 Japanese.
    QImage pictures[2];
    for (int language : {0, 1}) {
        SCOPED_TRACE(language == 0 ? "English" : "Japanese");
        WriteProfile("[Lang]\nNumber=" + QByteArray::number(language) + "\n");
        // Declared before the simulator, so it is destroyed after it and the folder outlives the
        // port link inside. Each round gets a new folder, so a picture from the first cannot pass
        // for the second's.
        QTemporaryDir simDir;
        CSimOptions options;
        options.m_chType = 'V';
        options.m_strLink = simDir.filePath(QStringLiteral("port"));
        CDeviceSimulator simulator(options);
        QString error;
        ASSERT_TRUE(simulator.Start(&error)) << error.toStdString();

        const QString picture = simDir.filePath(QStringLiteral("window.png"));
        const RunResult run =
            RunInstalled("orvanto", {QStringLiteral("--port"), simulator.PortPath(), QStringLiteral("--connect"),
                                     QStringLiteral("--screenshot"), picture});
        // Stopped before the assertions, so a fatal one cannot leave it running and the command
        // count below no longer changes.
        simulator.Stop();
        ASSERT_TRUE(run.bFinished) << run.err.toStdString();
        EXPECT_EQ(run.nExitCode, 0) << run.err.toStdString();
        // Connected: the program spoke to the device before the picture.
        EXPECT_GT(simulator.CommandCount(), 0u);

        // A missing or unreadable picture loads as a null image, which the next line catches.
        QImage image(picture);
        ASSERT_FALSE(image.isNull()) << picture.toStdString();
        EXPECT_GE(image.width(), 320);
        EXPECT_GE(image.height(), 200);
        // A drawn window: frames, texts and fields, not one flat colour.
        EXPECT_GE(DistinctColours(image), 8);
        // Both pictures are brought to one format without alpha, so the final comparison depends
        // on the colours drawn and not on how each file was stored.
        pictures[language] = image.convertToFormat(QImage::Format_RGB32);
    }
    // The texts of the window change with the language.
    EXPECT_NE(pictures[0], pictures[1]);
}
