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
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Checks an installed copy of ORVANTO through what a user would meet: files on disk, exit codes,
// printed text and window pictures. The fixture's SetUp runs CMake's install step before a test
// body, and child processes go through RunProgram, which hands back a RunResult for the
// assertions. Expected texts and files are taken from the source and build trees, so a test
// compares the installed copy with what it was made from. The tests share no state with one
// another, but within a test the profile, the work folder and the prefix carry over from one run
// to the next, so the order of steps matters there.
struct RunResult
{
    // True after a normal exit; a crash, a timeout or a failed start leaves it false.
    bool bFinished = false;
    // Stays at -1 when the program did not start or was killed for taking too long, so a check for
    // 0 fails then too.
    int nExitCode = -1;
    QByteArray out;
    QByteArray err;
};

// An unreadable file gives an empty array, the same as an empty file, so a caller that looks for
// content fails with its own message instead of needing a separate existence check.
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
    // The rest of the environment is inherited, so programs named without a path, such as gzip,
    // are still found on the search path.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profileFolder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    // The arguments go to the program as a list with no shell between, so blanks, quotes and
    // dollar signs in a path arrive unchanged.
    process.start(program, args);
    RunResult result;
    if (!process.waitForStarted(timeoutMs)) {
        // ADD_FAILURE rather than a fatal assertion, because those can only be used in functions
        // returning void; the caller goes on with the default RunResult. The time limit applies to
        // the start and to the finish separately.
        ADD_FAILURE() << program.toStdString() << " did not start";
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed. No
        // output is collected on this path.
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString() << " did not finish";
        return result;
    }
    // The exit code means something only after a normal exit, which is why callers that must tell
    // a crash apart look at bFinished as well.
    result.bFinished = process.exitStatus() == QProcess::NormalExit;
    result.nExitCode = process.exitCode();
    // QProcess has been buffering both streams while it waited, so a program that prints a lot
    // does not block on a full pipe, and the two stay separate for checks on standard error alone.
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// One installation of the build tree into a temporary prefix per test.
class Installed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may take a
        // complete installation for granted.
        ASSERT_TRUE(m_prefix.isValid());
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(m_profile.isValid());
        // CMake runs through the same helper as the installed programs, but with two minutes
        // instead of one, as it copies the whole installation.
        const RunResult install = RunProgram(
            QStringLiteral(ORV_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(ORV_BINARY_DIR), QStringLiteral("--prefix"), Prefix()},
            m_work.path(), m_profile.path(), 120000);
        ASSERT_TRUE(install.bFinished);
        ASSERT_EQ(install.nExitCode, 0) << install.err.toStdString();
    }

    // Resolved through symbolic links, because the tests compare it with other canonical paths. If
    // the temporary folder were reached through a link, /tmp/a standing for /private/tmp/a, the
    // unresolved spelling would fail those comparisons.
    QString Prefix() const { return QFileInfo(m_prefix.path()).canonicalFilePath(); }
    // Takes a path relative to the prefix; the folder names below are joined on this way, so they
    // must not be absolute.
    QString At(const QString& relative) const { return Prefix() + QLatin1Char('/') + relative; }
    static QString BinDir() { return QStringLiteral(ORV_INSTALL_BINDIR); }
    static QString ProgramDir() { return QStringLiteral(ORV_INSTALL_PROGRAMDIR); }
    static QString DataDir() { return QStringLiteral(ORV_INSTALL_DATAROOTDIR); }
    static QString ManDir() { return QStringLiteral(ORV_INSTALL_MANDIR); }
    QString Command(const char* name) const { return At(BinDir() + QLatin1Char('/') + QLatin1String(name)); }

    RunResult RunInstalled(const char* name, const QStringList& args, int timeoutMs = 60000) const
    {
        // Started from a folder without language files, so only the program
        // folder can supply them.
        return RunProgram(Command(name), args, m_work.path(), m_profile.path(), timeoutMs);
    }

    // The profile folder is the XDG_CONFIG_HOME of the later runs, so the text written here is
    // what they read as their settings. A second call replaces the whole file. The assertion
    // leaves only this helper, not the calling test.
    void WriteProfile(const QByteArray& text) const
    {
        QDir().mkpath(m_profile.filePath(QStringLiteral("Vesnari")));
        QFile file(m_profile.filePath(QStringLiteral("Vesnari/ORVANTO.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // The three folders are made anew for each test and deleted after it, so a test may remove an
    // installed file or add one without affecting the next.
    QTemporaryDir m_prefix;
    QTemporaryDir m_work;
    QTemporaryDir m_profile;
};

// The expected text comes from the language file in the source tree, not from the installed copy,
// so a wrong or missing installed file cannot supply its own expectation. The text is formatted
// with no arguments.
QString Text(const char* languageFile, const char* key)
{
    CResourceDatabase database;
    database.Load(QStringLiteral(ORV_SOURCE_DIR "/resources/") + QLatin1String(languageFile));
    return FormatMessageText(database.GetText(QString::fromLatin1(key)), {});
}

// Returns the value of the first line that starts with the key and an equals sign. For
// "Exec=/usr/bin/orvanto" and the key Exec, 4 + 1 characters are cut off and "/usr/bin/orvanto"
// remains. A localized line such as "Icon[ja]=" does not match Icon. Escapes are left in place for
// DesktopCommand to undo, and a missing key gives an empty string.
QString DesktopValue(const QByteArray& entry, const char* key)
{
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith(QByteArray(key) + '='))
            return QString::fromUtf8(line.mid(qstrlen(key) + 1)).trimmed();
    return {};
}

// Looks at every second pixel of every second row, a quarter of the picture: 320 by 200 gives 160
// * 100 = 16000 samples. The result can be lower than the true number of colours but never higher,
// which suits a check for a minimum.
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
    // The complete list of installed files, relative to the prefix. A file added to or dropped
    // from the install rules has to be added or dropped here too, since the comparison below works
    // in both directions.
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
        DataDir() + QStringLiteral("/doc/orvanto/copyright"),
        DataDir() + QStringLiteral("/doc/orvanto/changelog.gz"),
        DataDir() + QStringLiteral("/metainfo/invalid.example.orvanto.metainfo.xml"),
        DataDir() + QStringLiteral("/bash-completion/completions/orvanto-cli"),
    };
    QStringList found;
    // Hidden and System widen the search to dot files and broken links, so a stray one shows up as
    // a difference. Links to folders are not entered.
    QDirIterator it(Prefix(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(Prefix()).relativeFilePath(it.next());
    // The iterator promises no order, so both lists are sorted before they are compared.
    found.sort();
    expected.sort();
    // Joined into one text with a line per file, so a failure shows the differing lines instead of
    // two long lists.
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());

    // The language files are the sources' and the module is the built one.
    for (const char* name : {"English.lng", "Japanese.lng"})
        EXPECT_EQ(ReadAll(At(programDir + QLatin1String(name))),
                  ReadAll(QStringLiteral(ORV_SOURCE_DIR "/resources/") + QLatin1String(name)))
            << name;
    // The module is made during the build, so its reference copy lies in the build tree and not
    // among the sources.
    EXPECT_EQ(ReadAll(At(programDir + QStringLiteral("ORVANTO_jpn.qm"))),
              ReadAll(QStringLiteral(ORV_BINARY_DIR "/bin/ORVANTO_jpn.qm")));

    // The commands on the search path lead into the program folder.
    const QString realProgramDir = QFileInfo(At(ProgramDir())).canonicalFilePath();
    // The canonical path follows the links to the real file and is empty for a link that leads
    // nowhere, so a dangling command fails here as well.
    EXPECT_EQ(QFileInfo(Command("orvanto")).canonicalFilePath(), realProgramDir + QStringLiteral("/ORVANTO"));
    EXPECT_EQ(QFileInfo(Command("orvanto-cli")).canonicalFilePath(), realProgramDir + QStringLiteral("/orvanto-cli"));
    for (const char* name : {"orvanto", "orvanto-cli", "orvanto-devsim"})
        EXPECT_TRUE(QFileInfo(Command(name)).isExecutable()) << name;

    // The desktop entry starts the installed command by its path (whatever
    // the user's search path holds) and names the icon.
    const QByteArray entry = ReadAll(At(DataDir() + QStringLiteral("/applications/orvanto.desktop")));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(DesktopValue(entry, "Type"), QStringLiteral("Application"));
    // Compared without undoing any quoting, which works because the fixture's prefix has no
    // character that needs it; a later test covers a prefix that does.
    EXPECT_EQ(DesktopValue(entry, "Exec"), Command("orvanto"));
    // The entry gives the icon by its bare name: "orvanto" has to lead to orvanto.svg in the
    // scalable icon folder. A wrong name reads as an empty file and fails the search for the svg
    // tag.
    const QString icon = DesktopValue(entry, "Icon");
    EXPECT_TRUE(ReadAll(At(DataDir() + QStringLiteral("/icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg")))
                    .contains("<svg"))
        << icon.toStdString();

    // Each manual page unpacks to a page of its own command.
    for (const char* name : {"orvanto", "orvanto-cli", "orvanto-devsim"}) {
        const QString page = At(ManDir() + QStringLiteral("/man1/") + QLatin1String(name) + QStringLiteral(".1.gz"));
        // With -dc gzip writes the page to standard output and leaves the compressed file as it
        // is.
        const RunResult unpacked =
            RunProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), page}, m_work.path(), m_profile.path());
        EXPECT_EQ(unpacked.nExitCode, 0) << name;
        // The title line carries the command in capitals and the manual section, so orvanto-cli
        // must begin with ".TH ORVANTO-CLI 1". Two pages installed under each other's names would
        // fail.
        EXPECT_TRUE(unpacked.out.startsWith(".TH " + QByteArray(name).toUpper() + " 1")) << name;
    }
    EXPECT_TRUE(ReadAll(At(DataDir() + QStringLiteral("/doc/orvanto/serial-ports.txt"))).contains("adduser"));
}

TEST_F(Installed, CommandLineToolFindsItsLanguageFilesBesideItself)
{
    // No profile has been written yet, so this run shows the language used by default.
    const RunResult english = RunInstalled("orvanto-cli", {QStringLiteral("--help")});
    EXPECT_EQ(english.nExitCode, 0) << english.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(english.out).trimmed(), Text("English.lng", "IDS_CLI_USAGE"));

    const QString japaneseUsage = Text("Japanese.lng", "IDS_CLI_USAGE");
    // With an empty expectation, a tool that printed nothing would pass the comparisons below.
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
    // Started in the build's bin folder instead of the empty work folder: a tool that searched its
    // working folder would find a Japanese.lng there and wrongly succeed.
    const RunResult missing = RunProgram(Command("orvanto-cli"), {QStringLiteral("--help")},
                                         QStringLiteral(ORV_BINARY_DIR "/bin"), m_profile.path());
    // The failure has to be complete: its own exit code, nothing on standard output, and the name
    // of the absent file on standard error.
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
    // The picture below needs the option: a program that lost it fails here.
    const RunResult help = RunInstalled("orvanto", {QStringLiteral("--help")});
    EXPECT_EQ(help.nExitCode, 0);
    // Both streams are searched, so it does not matter which one the help is printed to. The
    // assertion is fatal because the runs below depend on the option.
    ASSERT_TRUE((help.out + help.err).contains("--screenshot")) << "the installed ORVANTO does not offer --screenshot";

    // Indexed by the same number that the profile stores as its language, 0 for English and 1 for
    // Japanese.
    QImage pictures[2];
    for (int language : {0, 1}) {
        SCOPED_TRACE(language == 0 ? "English" : "Japanese");
        WriteProfile("[Lang]\nNumber=" + QByteArray::number(language) + "\n");
        // A new folder for each language holds both the simulator's link and the picture, so the
        // second round cannot pick up the first round's file.
        QTemporaryDir simDir;
        CSimOptions options;
        options.m_chType = 'V';
        options.m_strLink = simDir.filePath(QStringLiteral("port"));
        CDeviceSimulator simulator(options);
        QString error;
        // The simulator must be running before ORVANTO starts, because --connect opens the port
        // during that run. This thread then waits in RunInstalled, so the simulator has to answer
        // without its help.
        ASSERT_TRUE(simulator.Start(&error)) << error.toStdString();

        const QString picture = simDir.filePath(QStringLiteral("window.png"));
        const RunResult run =
            RunInstalled("orvanto", {QStringLiteral("--port"), simulator.PortPath(), QStringLiteral("--connect"),
                                     QStringLiteral("--screenshot"), picture});
        // Stopped before the assertions, so that a fatal one does not leave the test with the
        // simulator still running.
        simulator.Stop();
        ASSERT_TRUE(run.bFinished) << run.err.toStdString();
        EXPECT_EQ(run.nExitCode, 0) << run.err.toStdString();
        // Connected: the program spoke to the device before the picture.
        EXPECT_GT(simulator.CommandCount(), 0u);

        QImage image(picture);
        // A picture that was never written or cannot be decoded loads as a null image.
        ASSERT_FALSE(image.isNull()) << picture.toStdString();
        EXPECT_GE(image.width(), 320);
        EXPECT_GE(image.height(), 200);
        // A drawn window: frames, texts and fields, not one flat colour.
        EXPECT_GE(DistinctColours(image), 8);
        // Both pictures are brought to one pixel format, as QImage treats images of different
        // formats as unequal; the final comparison would then pass without any text having
        // changed.
        pictures[language] = image.convertToFormat(QImage::Format_RGB32);
    }
    // The texts of the window change with the language.
    EXPECT_NE(pictures[0], pictures[1]);
}

namespace
{
// The command an Exec value of a desktop entry runs: the value's escapes
// undone (\s, \n, \t, \r, \\), then its first argument unquoted as the
// format quotes it (\", \`, \$, \\ inside double quotes), "%%" as "%".
QString DesktopCommand(const QString& exec)
{
    // First pass, over the whole value. The two layers must be undone in this order: a dollar sign
    // in a quoted path is stored with two backslashes before it, this pass leaves one, and the
    // second pass removes that one.
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        // A single backslash at the very end has nothing to escape and is kept as it stands.
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size()) {
            // The escaped character is consumed here, so the second of two backslashes does not
            // start another escape. Beyond the four letters handled below, the character stands
            // for itself.
            const QChar next = exec[++i];
            value += next == QLatin1Char('s')   ? QStringLiteral(" ")
                     : next == QLatin1Char('n') ? QStringLiteral("\n")
                     : next == QLatin1Char('t') ? QStringLiteral("\t")
                     : next == QLatin1Char('r') ? QStringLiteral("\r")
                                                : QString(next);
        } else {
            value += exec[i];
        }
    }
    QString command;
    if (value.startsWith(QLatin1Char('"'))) {
        // Starts after the opening quote and stops at the first quote without a backslash; further
        // arguments behind it are ignored.
        qsizetype i = 1;
        for (; i < value.size() && value[i] != QLatin1Char('"'); ++i) {
            // Steps over the backslash so that the next character is taken literally; an escaped
            // quote therefore does not end the argument.
            if (value[i] == QLatin1Char('\\') && i + 1 < value.size())
                ++i;
            command += value[i];
        }
        if (i == value.size())
            return {}; // unclosed quote
    } else {
        // Without quotes the command ends at the first blank, and the whole value is taken if
        // there is none.
        command = value.section(QLatin1Char(' '), 0, 0);
    }
    // Done last, on the finished argument: a folder called "%f" is stored as "%%f" and becomes
    // "%f" again, not a field code.
    return command.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// Searches the PATH of the test itself and returns an empty string if nothing is found. The caller
// decides what that means: the validator's test is skipped, the completion test fails.
QString Executable(const char* name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}
} // namespace

TEST_F(Installed, TheDesktopEntryQuotesAnInstalledPathThatNeedsIt)
{
    // A prefix with blanks, quotes, a dollar sign, a backquote and a percent
    // sign: the entry still names the installed command exactly.
    const QString prefix = m_work.path() + QStringLiteral("/my apps 'x' \"y\" $HOME `z` %f");
    // The folder lies below m_work, so this second installation stays apart from the one SetUp
    // made and is deleted with the fixture.
    ASSERT_TRUE(QDir().mkpath(prefix));
    const RunResult install =
        RunProgram(QStringLiteral(ORV_CMAKE_COMMAND),
                   {QStringLiteral("--install"), QStringLiteral(ORV_BINARY_DIR), QStringLiteral("--prefix"), prefix},
                   m_work.path(), m_profile.path(), 120000);
    ASSERT_EQ(install.nExitCode, 0) << install.err.toStdString();
    const QByteArray entry =
        ReadAll(prefix + QLatin1Char('/') + DataDir() + QStringLiteral("/applications/orvanto.desktop"));
    const QString exec = DesktopValue(entry, "Exec");
    // The blanks alone make quotes necessary, so an unquoted value is wrong before it is even
    // decoded.
    EXPECT_TRUE(exec.startsWith(QLatin1Char('"'))) << exec.toStdString();
    const QString command = DesktopCommand(exec);
    // Compared with the prefix exactly as it was given to CMake, so one lost or doubled escape
    // anywhere in the path shows up.
    EXPECT_EQ(command, prefix + QLatin1Char('/') + BinDir() + QStringLiteral("/orvanto")) << exec.toStdString();
    EXPECT_EQ(QFileInfo(command).canonicalFilePath(),
              QFileInfo(prefix + QLatin1Char('/') + ProgramDir() + QStringLiteral("/ORVANTO")).canonicalFilePath());
    // The plain path of the fixture's prefix needs no quotes.
    EXPECT_EQ(DesktopCommand(QStringLiteral("/usr/bin/orvanto")), QStringLiteral("/usr/bin/orvanto"));
}

TEST_F(Installed, TheMetadataNamesThisVersion)
{
    // The AppStream release and the changelog's latest entry are this
    // build's version; the copyright file is in the machine-readable form.
    QFile metainfo(At(DataDir() + QStringLiteral("/metainfo/invalid.example.orvanto.metainfo.xml")));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&metainfo);
    QString release;
    QString launchable;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Takes the version of the first release element that has one, so the newest release must
        // come first in the file; older ones after it are passed over.
        if (xml.name() == QLatin1String("release") && release.isEmpty())
            release = xml.attributes().value(QLatin1String("version")).toString();
        else if (xml.name() == QLatin1String("launchable"))
            launchable = xml.readElementText();
    }
    // Malformed XML also ends the loop, since atEnd turns true on an error, so the reader has to
    // be asked how it stopped.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(release, QStringLiteral(ORV_TEST_VERSION));
    EXPECT_TRUE(QFileInfo::exists(At(DataDir() + QStringLiteral("/applications/") + launchable)))
        << launchable.toStdString();

    const RunResult changelog = RunProgram(
        QStringLiteral("gzip"), {QStringLiteral("-dc"), At(DataDir() + QStringLiteral("/doc/orvanto/changelog.gz"))},
        m_work.path(), m_profile.path());
    // The closing bracket and the blank belong to the check: for version 1.2, an entry for 1.2.1
    // or 1.20 does not match. At most 80 bytes are shown on failure, enough for the heading.
    EXPECT_TRUE(changelog.out.startsWith("orvanto (" ORV_TEST_VERSION ") ")) << changelog.out.left(80).toStdString();
    EXPECT_TRUE(ReadAll(At(DataDir() + QStringLiteral("/doc/orvanto/copyright")))
                    .startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
}

TEST_F(Installed, TheAppStreamMetadataPassesItsValidator)
{
    const QString validator = Executable("appstreamcli");
    if (validator.isEmpty())
        GTEST_SKIP() << "appstreamcli is not installed";
    // With --no-net the validator does not try the links in the metadata, so the result does not
    // depend on a connection.
    const RunResult run =
        RunProgram(validator,
                   {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
                    At(DataDir() + QStringLiteral("/metainfo/invalid.example.orvanto.metainfo.xml"))},
                   m_work.path(), m_profile.path());
    EXPECT_EQ(run.nExitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // Neither errors nor warnings; notes of the pedantic level may stay.
    for (const QByteArray& line : (run.out + run.err).split('\n'))
        EXPECT_FALSE(line.startsWith("E:") || line.startsWith("W:")) << line.toStdString();
}

TEST_F(Installed, BashCompletesEveryCommandAndOptionTheToolNames)
{
    const QString bash = Executable("bash");
    // Unlike the validator, bash is required: its absence fails the test instead of skipping it.
    ASSERT_FALSE(bash.isEmpty());
    const QString script = At(DataDir() + QStringLiteral("/bash-completion/completions/orvanto-cli"));
    ASSERT_TRUE(QFileInfo::exists(script));
    // The completions bash offers for the words, the last one being completed.
    auto complete = [&](const QStringList& words) {
        // Single quotes keep an empty word as a word of its own, which is how a cursor after a
        // blank is expressed. The words {orvanto-cli, ""} become COMP_WORDS=( 'orvanto-cli' '')
        // with COMP_CWORD=1. A word containing a single quote would break the command.
        QString quoted;
        for (const QString& w : words)
            quoted += QStringLiteral(" '") + w + QLatin1Char('\'');
        // Calls the completion function directly, with the variables bash would set on a Tab key
        // filled in by hand, and prints its answers one to a line. Script and words are inserted
        // in one call, so a percent sign in the path cannot be mistaken for the place of the
        // words.
        const QString code = QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _orvanto_cli; "
                                            "printf '%s\\n' \"${COMPREPLY[@]}\"")
                                 .arg(script, quoted)
                                 .arg(words.size() - 1);
        const RunResult run = RunProgram(bash, {QStringLiteral("-c"), code}, m_work.path(), m_profile.path());
        EXPECT_EQ(run.nExitCode, 0) << run.err.toStdString();
        // With no completions printf still prints one empty line, which is dropped here.
        QStringList offered = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Sorted, so the lists expected below must be written in sorted order, whatever order the
        // script offers.
        offered.sort();
        return offered;
    };

    // The commands, as the tool's help lists them.
    const RunResult help = RunInstalled("orvanto-cli", {QStringLiteral("--help")});
    ASSERT_EQ(help.nExitCode, 0);
    const QString usage = QString::fromUtf8(help.out);
    // The part from "Commands:" to the next blank line; the help has to keep that heading and that
    // blank line for the test to find the commands.
    const QString commandList = usage.section(QStringLiteral("Commands:"), 1).section(QStringLiteral("\n\n"), 0, 0);
    QStringList commands;
    // A command stands after exactly two blanks: "  upload FILE" yields "upload", while a
    // continuation line indented further has a blank at index 2 and is skipped. The size is tested
    // before that index is read.
    for (const QString& line : commandList.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("  ")) && line.size() > 2 && line[2].isLetter())
            commands << line.mid(2).section(QLatin1Char(' '), 0, 0);
    // Guards the parsing: if the help's layout changed and no command were found, the loops below
    // would check nothing and pass.
    ASSERT_GE(commands.size(), 10) << usage.toStdString();
    const QStringList offered = complete({QStringLiteral("orvanto-cli"), QString()});
    for (const QString& command : commands)
        EXPECT_TRUE(offered.contains(command)) << command.toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("normal")));
    // The options before a command, as the help lists them.
    const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    const QStringList global = complete({QStringLiteral("orvanto-cli"), QStringLiteral("--")});
    const QString optionList = usage.section(QStringLiteral("Options:"), 1).section(QStringLiteral("\n\n"), 0, 0);
    int globalOptions = 0;
    // Each turn must call next() exactly once, as that is what advances the iterator. The counter
    // serves the minimum below, so an Options section that was not found cannot pass unnoticed.
    for (auto it = option.globalMatch(optionList); it.hasNext(); ++globalOptions) {
        const QString name = it.next().captured();
        EXPECT_TRUE(global.contains(name)) << name.toStdString();
    }
    EXPECT_GE(globalOptions, 3) << optionList.toStdString();

    // Each command's options, as its own help names them.
    for (const QString& command : commands) {
        const RunResult commandHelp = RunInstalled("orvanto-cli", {QStringLiteral("help"), command});
        // Checked in one direction: an option named in the help must be offered, while the script
        // may offer more than the help mentions.
        const QStringList options = complete({QStringLiteral("orvanto-cli"), command, QStringLiteral("--")});
        for (auto it = option.globalMatch(QString::fromUtf8(commandHelp.out)); it.hasNext();) {
            const QString name = it.next().captured();
            EXPECT_TRUE(options.contains(name)) << command.toStdString() << " " << name.toStdString();
        }
    }

    // The values of the options and the words of table and help.
    EXPECT_EQ(complete({QStringLiteral("orvanto-cli"), QStringLiteral("--lang"), QString()}),
              (QStringList{"en", "ja"}));
    EXPECT_EQ(complete({QStringLiteral("orvanto-cli"), QStringLiteral("table"), QString()}),
              (QStringList{"export", "import"}));
    // The fourth word is a file name that need not exist; the word after it is completed with the
    // table numbers.
    EXPECT_EQ(complete({QStringLiteral("orvanto-cli"), QStringLiteral("table"), QStringLiteral("export"),
                        QStringLiteral("a.cfg"), QString()}),
              (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(complete({QStringLiteral("orvanto-cli"), QStringLiteral("plan"), QString()}),
              (QStringList{"make", "template"}));
    EXPECT_EQ(complete({QStringLiteral("orvanto-cli"), QStringLiteral("settings"), QStringLiteral("ZN4KT")}),
              QStringList{QStringLiteral("ZN4KT-1")});
    EXPECT_EQ(complete({QStringLiteral("orvanto-cli"), QStringLiteral("help"), QStringLiteral("dow")}),
              QStringList{QStringLiteral("download")});
    // Options with values stand before the command here, so the script has to skip "/dev/ttyUSB0"
    // and "ja" rather than take one of them for the command.
    EXPECT_EQ(complete({QStringLiteral("orvanto-cli"), QStringLiteral("--port"), QStringLiteral("/dev/ttyUSB0"),
                        QStringLiteral("--lang"), QStringLiteral("ja"), QStringLiteral("up")}),
              QStringList{QStringLiteral("upload")});
    // File names after a command that takes a file (here the working folder's).
    ASSERT_TRUE(QFile(m_work.filePath(QStringLiteral("plant.cfg"))).open(QIODevice::WriteOnly));
    // RunProgram starts bash in m_work, so the relative beginning "pla" is matched against the
    // file just created there.
    EXPECT_EQ(complete({QStringLiteral("orvanto-cli"), QStringLiteral("upload"), QStringLiteral("pla")}),
              QStringList{QStringLiteral("plant.cfg")});
}

TEST_F(Installed, JapaneseWithoutQtsOwnTextsIsSaidOnceOnStandardError)
{
    // Qt's translations looked for in an empty folder (a qt.conf beside the
    // program, as a system without qt6-translations-l10n has none).
    QTemporaryDir noTranslations;
    const QString conf = At(ProgramDir() + QStringLiteral("/qt.conf"));
    {
        // The inner block closes the file, and so writes it out, before a program is started.
        QFile file(conf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Prefix and plugins are given the values of the Qt this test runs with, so the program
        // still finds its platform plugin; only the translations lead elsewhere.
        file.write("[Paths]\nPrefix=" + QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PrefixPath)) +
                   "\nPlugins=" + QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PluginsPath)) +
                   "\nTranslations=" + QFile::encodeName(noTranslations.path()) + "\n");
    }
    // The notice names the folder that was searched, so the expected text is formatted with the
    // same path that was written to qt.conf.
    const QString notice = [&] {
        CResourceDatabase database;
        database.Load(QStringLiteral(ORV_SOURCE_DIR "/resources/Japanese.lng"));
        return FormatMessageText(database.GetText(QStringLiteral("IDS_APP_QT_TEXTS_MISSING")), {noTranslations.path()});
    }();
    // The later checks look for this package name to show that nothing was said, which proves
    // something only if the notice really contains it.
    ASSERT_TRUE(notice.contains(QLatin1String("qt6-translations-l10n")));
    // Nothing exists at the port's path, so the connection fails and no simulator is needed; the
    // exit code 3 expected below belongs to that, not to the missing translations.
    auto run = [&](const char* language) {
        const QString picture = m_work.filePath(QStringLiteral("window.png"));
        return RunInstalled("orvanto", {QStringLiteral("--lang"), QLatin1String(language), QStringLiteral("--port"),
                                        m_work.filePath(QStringLiteral("no-port")), QStringLiteral("--connect"),
                                        QStringLiteral("--screenshot"), picture});
    };
    const RunResult japanese = run("ja");
    EXPECT_EQ(japanese.nExitCode, 3) << japanese.err.toStdString();
    // Counts the whole notice, so both silence and a repeated message fail.
    EXPECT_EQ(QString::fromLocal8Bit(japanese.err).count(notice), 1) << japanese.err.toStdString();
    // English needs none of them; with them installed nothing is said.
    const RunResult english = run("en");
    EXPECT_FALSE(english.err.contains("qt6-translations-l10n")) << english.err.toStdString();
    // Without the file Qt uses its built-in paths again, so the last run needs Qt's own Japanese
    // texts to be installed on the machine running the test.
    ASSERT_TRUE(QFile::remove(conf));
    const RunResult installed = run("ja");
    EXPECT_EQ(installed.nExitCode, 3);
    EXPECT_FALSE(installed.err.contains("qt6-translations-l10n")) << installed.err.toStdString();
}
