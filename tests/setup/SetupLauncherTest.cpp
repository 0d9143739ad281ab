// The setup launcher as the system starts it: its own process, with a
// stand-in installer on the search path that records what it was given.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using namespace std::chrono_literals;

// A descriptor the launcher is handed without close-on-exec; the installer
// must not get it.
constexpr int kStrayDescriptor = 47;

// The defaults describe a run that did not end normally, which is what RunSetup returns when the
// fork fails or the time runs out.
struct SetupRun
{
    bool bExited = false;
    int nExitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A file that cannot be opened reads as empty, so WaitForLine can poll a path before the file
// exists.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mode is set with chmod because the umask does not affect it. The file is closed first, since
// Linux refuses to execute a file that is still open for writing. Without bExecutable it gets 0644
// and can be found but not run.
bool WriteExecutable(const QString& path, const QByteArray& text, bool bExecutable = true)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), bExecutable ? 0755 : 0644) == 0;
}

// Starts the launcher in folder with args and exactly the environment env,
// its output into files, and waits for it to end (30 s at most: a launcher
// that waits for its child never ends here, and that is a failure).
SetupRun RunSetup(const std::vector<std::string>& args, const QString& folder, const std::vector<std::string>& env,
                  const QString& outputFolder)
{
    // All strings and pointer arrays are built before the fork, because allocating memory in the
    // child is not async-signal-safe.
    const std::string exe = ORV_SETUP_EXE;
    const std::string dir = QFile::encodeName(folder).toStdString();
    const std::string outPath = QFile::encodeName(outputFolder + QStringLiteral("/setup.out")).toStdString();
    const std::string errPath = QFile::encodeName(outputFolder + QStringLiteral("/setup.err")).toStdString();
    // The array holds pointers into exe and args, so both must stay unchanged until the exec. The
    // first entry is the program itself, and execve needs the closing null pointer.
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    SetupRun run;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return run;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int stray = ::open("/dev/null", O_RDONLY);
        // dup2 leaves close-on-exec off on the new descriptor, so the stray one survives the exec
        // into the launcher. Failed preparation ends with 126 and a failed exec with 127, so
        // neither can pass for the launcher's 0. The child leaves through _exit, which runs none
        // of the test program's exit handlers.
        if (out < 0 || err < 0 || stray < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
            ::dup2(stray, kStrayDescriptor) < 0 || ::chdir(dir.c_str()) != 0)
            ::_exit(126);
        ::execve(exe.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // Polling with WNOHANG lets the deadline take effect; a blocking waitpid would hang together
    // with the launcher. It returns 0 while the child still runs.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    // The child is killed and then waited for, so no zombie is left behind.
    if (ended != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "setup did not end";
        return run;
    }
    run.bExited = WIFEXITED(status);
    // An exit code exists only after a normal exit; death by a signal gives -1.
    run.nExitCode = run.bExited ? WEXITSTATUS(status) : -1;
    // The output goes through files because the installer may outlive the launcher and keep its
    // descriptors. Reading a pipe to its end would then wait for the installer too.
    run.out = ReadAll(outputFolder + QStringLiteral("/setup.out"));
    run.err = ReadAll(outputFolder + QStringLiteral("/setup.err"));
    return run;
}

// Waits up to 30 s for the file to hold line.
bool WaitForLine(const QString& path, const QByteArray& line)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        // Whole lines are compared, so a line that merely contains the word does not count.
        if (ReadAll(path).split('\n').contains(line))
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

std::string PathVariable(const QStringList& folders)
{
    return "PATH=" + QFile::encodeName(folders.join(QLatin1Char(':'))).toStdString();
}

class SetupLauncher : public ::testing::TestWithParam<std::vector<std::string>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"installer", "decoy", "empty", "work", "output"})
            ASSERT_TRUE(QDir(m_dir.path()).mkdir(QString::fromLatin1(name)));
    }

    QString Folder(const char* name) const
    {
        return QFileInfo(m_dir.filePath(QString::fromLatin1(name))).canonicalFilePath();
    }

    QTemporaryDir m_dir;
};

// Records its arguments, working folder, environment mark and descriptors,
// then stays until the test releases it, so the launcher cannot have waited.
QByteArray StandInInstaller(const QString& record, const QString& release)
{
    // The record is written under another name and then renamed, so the test sees either no record
    // or a complete one. The loop gives up after 600 waits of 0.1 s, about a minute, so a failed
    // test leaves no process behind for good. The paths stand in single quotes and must not
    // contain one.
    return QByteArray("#!/bin/sh\n"
                      "record='") +
           QFile::encodeName(record) + "'\nrelease='" + QFile::encodeName(release) +
           "'\n"
           "{\n"
           "  for a in \"$@\"; do printf 'arg:%s\\n' \"$a\"; done\n"
           "  printf 'cwd:%s\\n' \"$(pwd -P)\"\n"
           "  printf 'mark:%s\\n' \"$ORV_SETUP_MARK\"\n"
           "  for fd in 0 1 2 " +
           QByteArray::number(kStrayDescriptor) +
           "; do\n"
           "    if [ -e /proc/$$/fd/$fd ]; then echo \"fd$fd:open\"; else echo \"fd$fd:closed\"; fi\n"
           "  done\n"
           "  echo started\n"
           "} > \"$record.part\"\n"
           "mv \"$record.part\" \"$record\"\n"
           "i=0\n"
           "while [ ! -e \"$release\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done\n"
           "echo finished >> \"$record\"\n";
}
} // namespace

TEST_P(SetupLauncher, StartsTheInstallerWithTheFixedCommandLineAndDoesNotWait)
{
    const QString record = Folder("output") + QStringLiteral("/record");
    const QString release = Folder("output") + QStringLiteral("/release");
    ASSERT_TRUE(WriteExecutable(Folder("installer") + QStringLiteral("/msiexec"), StandInInstaller(record, release)));
    // A file of that name that cannot be run is passed over, as the search does.
    ASSERT_TRUE(WriteExecutable(Folder("decoy") + QStringLiteral("/msiexec"), "#!/bin/sh\nexit 9\n", false));

    const SetupRun run = RunSetup(GetParam(), Folder("work"),
                                  {PathVariable({Folder("empty"), Folder("decoy"), Folder("installer"),
                                                 QStringLiteral("/usr/bin"), QStringLiteral("/bin")}),
                                   "ORV_SETUP_MARK=from-the-launcher"},
                                  Folder("output"));
    ASSERT_TRUE(run.bExited);
    EXPECT_EQ(run.nExitCode, 0);

    // The launcher has ended; the installer is still held by the test.
    ASSERT_TRUE(WaitForLine(record, "started")) << ReadAll(record).toStdString();
    const QList<QByteArray> lines = ReadAll(record).split('\n');
    // The release file does not exist yet, so the installer is still in its loop although the
    // launcher has already returned.
    EXPECT_FALSE(lines.contains("finished"));
    // The expected lines are the same for every parameter, which shows that the launcher's own
    // arguments are not passed on. The last, empty entry comes from splitting after the final line
    // end.
    const QList<QByteArray> expected{"arg:/i",
                                     "arg:App_x86",
                                     "arg:SETUPVAR1=0",
                                     "cwd:" + QFile::encodeName(Folder("work")),
                                     "mark:from-the-launcher",
                                     "fd0:open",
                                     "fd1:open",
                                     "fd2:open",
                                     "fd" + QByteArray::number(kStrayDescriptor) + ":closed",
                                     "started",
                                     ""};
    EXPECT_EQ(lines, expected);

    // Opening for writing creates the file, and its mere existence releases the installer.
    ASSERT_TRUE(QFile(release).open(QIODevice::WriteOnly));
    EXPECT_TRUE(WaitForLine(record, "finished"));
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

// One set mirrors the fixed arguments with other values, so passing them on would show up in the
// record. Another holds blanks and an empty argument.
INSTANTIATE_TEST_SUITE_P(WhateverItsOwnArguments, SetupLauncher,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"/x", "App_x64", "SETUPVAR1=1"},
                                           std::vector<std::string>{"--help"},
                                           std::vector<std::string>{"a folder with blanks", "", "msiexec"}));

TEST(SetupLauncherWithoutInstaller, EndsWithZeroAndPrintsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("empty"));
    const QString unrunnable = dir.filePath(QStringLiteral("unrunnable"));
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(QDir().mkpath(unrunnable));
    ASSERT_TRUE(WriteExecutable(unrunnable + QStringLiteral("/msiexec"), "#!/bin/sh\nexit 9\n", false));

    // No installer anywhere on the path, or only one that cannot be run.
    const std::vector<std::vector<std::string>> environments{{PathVariable({empty})},
                                                             {PathVariable({empty, unrunnable})}};
    for (const auto& env : environments) {
        // Both runs use the same output files, which RunSetup truncates each time, so the second
        // run cannot read the output of the first.
        const SetupRun run = RunSetup({"--verbose"}, dir.path(), env, dir.path());
        ASSERT_TRUE(run.bExited) << env.front();
        // The child's own failure codes are 126 and 127, so 0 also shows that the launcher really
        // ran.
        EXPECT_EQ(run.nExitCode, 0) << env.front();
        EXPECT_TRUE(run.out.isEmpty()) << env.front() << ": " << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << env.front() << ": " << run.err.toStdString();
    }
}

namespace
{
// Runs the launcher in folder with exactly env and waits until it and every
// process it started have ended: the waiting process is made the reaper of
// the launcher's orphans, so whatever the launcher started has finished
// (and written what it writes) when this returns.
bool RunSetupAndWhatItStarts(const QString& folder, const std::vector<std::string>& env)
{
    const std::string exe = ORV_SETUP_EXE;
    const std::string dir = QFile::encodeName(folder).toStdString();
    char* const argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t reaper = ::fork();
    if (reaper < 0)
        return false;
    if (reaper == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || ::chdir(dir.c_str()) != 0)
            ::_exit(126);
        const pid_t setup = ::fork();
        if (setup == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execve(exe.c_str(), argv, envp.data());
            ::_exit(127);
        }
        int status = 0;
        int setupStatus = -1;
        pid_t ended = 0;
        while ((ended = ::waitpid(-1, &status, 0)) > 0 || errno == EINTR)
            if (ended == setup)
                setupStatus = status;
        ::_exit(WIFEXITED(setupStatus) && WEXITSTATUS(setupStatus) == 0 ? 0 : 1);
    }
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(reaper, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    if (ended != reaper) {
        ::kill(reaper, SIGKILL);
        ::waitpid(reaper, &status, 0);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

TEST(SetupLauncherSearch, RunsNoProgramFromTheCurrentFolderWhateverThePath)
{
    // An empty or relative entry of the search path would mean the current
    // folder, where the package lies: a program named msiexec planted there
    // must never be run. Only absolute folders are searched, in order.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    for (const char* name : {"installer", "work/sub", "output"})
        ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(name)));
    const QString work = root + QStringLiteral("/work");
    const QString planted = root + QStringLiteral("/output/planted-ran");
    const QByteArray plantedScript = "#!/bin/sh\necho ran > '" + QFile::encodeName(planted) + "'\n";
    ASSERT_TRUE(WriteExecutable(work + QStringLiteral("/msiexec"), plantedScript));
    ASSERT_TRUE(WriteExecutable(work + QStringLiteral("/sub/msiexec"), plantedScript));
    const QString installed = root + QStringLiteral("/output/installer-ran");
    ASSERT_TRUE(WriteExecutable(root + QStringLiteral("/installer/msiexec"),
                                "#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(installed) + "'\n"));
    const std::string installer = QFile::encodeName(root + QStringLiteral("/installer")).toStdString();

    const struct
    {
        std::vector<std::string> env;
        bool bInstallerRuns;
    } cases[] = {
        {{"PATH="}, false},
        {{"PATH=/usr/bin:"}, false},
        {{"PATH=:/usr/bin"}, false},
        {{"PATH=/usr/bin::/bin"}, false},
        {{"PATH=."}, false},
        {{"PATH=./"}, false},
        {{"PATH=sub"}, false},
        {{"PATH=.:sub:" + installer}, true},
        {{"PATH=:" + installer + "/"}, true},
        {{}, false}, // no PATH: the system's default folders
    };
    for (const auto& c : cases) {
        const std::string label = c.env.empty() ? "no PATH" : c.env.front();
        QFile::remove(planted);
        QFile::remove(installed);
        // The launcher ended with 0, and so did whatever it started.
        EXPECT_TRUE(RunSetupAndWhatItStarts(work, c.env)) << label;
        if (c.bInstallerRuns) {
            EXPECT_EQ(ReadAll(installed), QByteArray("/i App_x86 SETUPVAR1=0\n")) << label;
        }
        EXPECT_FALSE(QFileInfo::exists(planted)) << label;
        EXPECT_EQ(QFileInfo::exists(installed), c.bInstallerRuns) << label;
    }
}
