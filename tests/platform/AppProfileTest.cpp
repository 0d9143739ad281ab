/*
 * Checks how AppProfile reads, rewrites and fails to write a profile on disk. Each case takes a
 * profile name of its own, so that no case reads the file of another, then sets up that file as
 * raw bytes, through QSettings or through AppProfile itself. Values are then asked of AppProfile,
 * while raw bytes or a fresh QSettings show what really reached the disk. The failure cases
 * install a handler that collects the reported paths, provoke several failing calls and compare
 * the list with a single entry.
 */
#include "platform/AppProfile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The profile file of a program named name, in this test's profile folder.
QString ProfileFile(const QString& name)
{
    // XDG_CONFIG_HOME has to be set before this is called: an unset variable reads as an empty
    // string, and the path would then start at /Vesnari in the root folder.
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vesnari/") + name + QStringLiteral(".conf");
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
// calling test carries on, with the failure recorded.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file, so callers check for
// expected content.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses a profile of its own name for the life of the object.
class NamedProfile
{
public:
    // The name is global to AppProfile. The destructor sets it back to the empty string even when
    // a failed ASSERT returns early from the test.
    explicit NamedProfile(const QString& name) { AppProfile::SetApplicationName(name); }
    ~NamedProfile() { AppProfile::SetApplicationName(QString()); }
};
} // namespace

TEST(AppProfile, JunkBeforeASectionNeitherHidesItNorLosesItOnTheNextWrite)
{
    // Bytes a crash, a bad disk or another program may leave in front of a
    // valid section: a quote that never closes, a backslash at a line end,
    // binary bytes with no line end of their own.
    QByteArray random(300, '\0');
    // The fixed seed gives the same 300 bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(19);
    for (char& c : random)
        c = static_cast<char>(generator.bounded(256));
    const struct
    {
        const char* pszName;
        QByteArray junk;
    } cases[] = {
        {"open-quote", QByteArray("x=\"never closed\n")},   {"quote-alone", QByteArray("\"\n")},
        {"continued", QByteArray("key=value\\\n")},         {"binary", QByteArray("\x00\xff\x01\x7f\x02", 5)},
        {"binary-quote", QByteArray("\xff\"\x01=\x02", 5)}, // Ended by a NUL: every control character ends a line.
        {"random", random + QByteArray(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QString name = QStringLiteral("orvanto-junk-%1").arg(QLatin1String(c.pszName));
        const NamedProfile profile(name);
        // The junk runs straight into the section header unless it brings its own line end: for
        // "binary" the byte 0x02 is directly followed by "[ComSettings]".
        WriteBytes(ProfileFile(name), c.junk + "[ComSettings]\nCOMPortName=/dev/ttyUSB3\nCOMPortDisplayName=\"USB, "
                                               "adapter\"\n[Lang]\nNumber=1\n");
        EXPECT_EQ(AppProfile::GetString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName")),
                  QStringLiteral("/dev/ttyUSB3"));
        EXPECT_EQ(AppProfile::GetString(QStringLiteral("ComSettings"), QStringLiteral("COMPortDisplayName")),
                  QStringLiteral("USB, adapter"));
        EXPECT_EQ(AppProfile::GetInt(QStringLiteral("Lang"), QStringLiteral("Number"), 0), 1);

        // The key written belongs to a section the file does not have yet, so what is checked next
        // is whether the sections already there survive the rewrite.
        AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), 3);
        const QByteArray rewritten = ReadBytes(ProfileFile(name));
        EXPECT_TRUE(rewritten.contains("[ComSettings]")) << rewritten.toStdString();
        EXPECT_EQ(AppProfile::GetString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName")),
                  QStringLiteral("/dev/ttyUSB3"));
        EXPECT_EQ(AppProfile::GetString(QStringLiteral("ComSettings"), QStringLiteral("COMPortDisplayName")),
                  QStringLiteral("USB, adapter"));
        EXPECT_EQ(AppProfile::GetInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), 0), 3);
    }
}

TEST(AppProfile, ValuesQtsOwnWriterMadeReadBackUnchanged)
{
    // Profiles written before keep every value, quoting and escapes included.
    const QString name = QStringLiteral("orvanto-qt-written");
    const NamedProfile profile(name);
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vesnari"));
    // Outer spaces, quotes, a backslash, a semicolon, commas, an equals sign and a non-ASCII
    // letter each need quoting or escaping in the INI format.
    const QString odd = QStringLiteral("  a \"quoted\" \\ value; with, commas = and \u00e9  ");
    {
        // The block ends the life of this QSettings, whose destructor writes the pending values to
        // disk before AppProfile reads them.
        QSettings ini(ProfileFile(name), QSettings::IniFormat);
        ini.setValue(QStringLiteral("ComSettings/COMPortDisplayName"), odd);
        ini.setValue(QStringLiteral("Settings/DeviceId"), 4);
        // QSettings marks its special value types with a leading @, so a plain string that starts
        // with one is stored with the sign doubled.
        ini.setValue(QStringLiteral("Lang/Number"), QStringLiteral("@at"));
    }
    EXPECT_EQ(AppProfile::GetString(QStringLiteral("ComSettings"), QStringLiteral("COMPortDisplayName")), odd);
    EXPECT_EQ(AppProfile::GetInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), 0), 4);
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), QStringLiteral("/dev/x"));
    // A fresh QSettings reads what AppProfile has just written, which shows that Qt's own reader
    // still understands the file.
    const QSettings ini(ProfileFile(name), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("ComSettings/COMPortDisplayName")).toString(), odd);
    EXPECT_EQ(ini.value(QStringLiteral("Lang/Number")).toString(), QStringLiteral("@at"));
    EXPECT_EQ(ini.value(QStringLiteral("ComSettings/COMPortName")).toString(), QStringLiteral("/dev/x"));
}

TEST(AppProfile, AFailedWriteIsReportedOnceAndLosesNothing)
{
    const QString name = QStringLiteral("orvanto-failing-write");
    const NamedProfile profile(name);
    QStringList reported;
    AppProfile::SetWriteFailureHandler([&](const QString& file) { reported << file; });
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), QStringLiteral("/dev/ttyS1"));
    AppProfile::WriteInt(QStringLiteral("Lang"), QStringLiteral("Number"), 1);
    ASSERT_TRUE(reported.isEmpty());
    // The exact bytes before the failures, compared later to show that a failed write neither
    // truncates nor partly overwrites the file.
    const QByteArray saved = ReadBytes(ProfileFile(name));
    ASSERT_TRUE(saved.contains("/dev/ttyS1"));

    // A full disk, as a file size limit gives it (it holds for root too).
    const auto previousSignal = ::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit tiny = previous;
    // A write beyond 8 bytes now fails with an error instead of ending the process, since SIGXFSZ
    // is ignored. Only the soft limit is lowered: without privileges a lowered hard limit could
    // not be raised again.
    tiny.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), 3);
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortDisplayName"), QStringLiteral("USB"));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousSignal);

    // Two writes failed, yet one path is expected: the second failure in a row is not reported
    // again.
    EXPECT_EQ(reported, QStringList{ProfileFile(name)});
    EXPECT_EQ(ReadBytes(ProfileFile(name)), saved);
    // The values of the failed writes are still those of this session, and
    // the next write that succeeds saves them with the rest.
    EXPECT_EQ(AppProfile::GetInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), 0), 3);
    // Writes an unrelated key. DeviceId and COMPortDisplayName can reach the file only if this
    // save carries along the values kept from the failed writes.
    AppProfile::WriteInt(QStringLiteral("Lang"), QStringLiteral("Number"), 0);
    const QSettings ini(ProfileFile(name), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("ComSettings/COMPortName")).toString(), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(ini.value(QStringLiteral("ComSettings/COMPortDisplayName")).toString(), QStringLiteral("USB"));
    EXPECT_EQ(ini.value(QStringLiteral("Settings/DeviceId")).toInt(), 3);
    EXPECT_EQ(ini.value(QStringLiteral("Lang/Number")).toInt(), 0);
    EXPECT_EQ(reported.size(), 1);
    // The handler refers to the local list, so it is removed before the list goes out of scope.
    AppProfile::SetWriteFailureHandler({});
}

TEST(AppProfile, AProfileThatCannotBeWrittenIsReported)
{
    // A read-only profile folder (root writes into any folder, so there the
    // row is skipped), and a folder where the profile file should be.
    struct
    {
        const char* pszName;
        bool bReadOnlyFolder;
    } const cases[] = {{"orvanto-folder-in-the-way", false}, {"orvanto-read-only/profile", true}};
    int skipped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        if (c.bReadOnlyFolder && ::geteuid() == 0) {
            ++skipped;
            continue;
        }
        const QString name = QLatin1String(c.pszName);
        const NamedProfile profile(name);
        const QString file = ProfileFile(name);
        // The slash in "orvanto-read-only/profile" gives that row a subfolder of its own, so the
        // chmod below leaves the folder shared by the other profiles writable.
        const QString folder = file.left(file.lastIndexOf(QLatin1Char('/')));
        if (c.bReadOnlyFolder) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        } else {
            // Makes a directory whose name is that of the .conf file itself. This stops root as
            // well, so the row needs no skip.
            ASSERT_TRUE(QDir().mkpath(file));
        }
        QStringList reported;
        AppProfile::SetWriteFailureHandler([&](const QString& path) { reported << path; });
        AppProfile::WriteInt(QStringLiteral("Lang"), QStringLiteral("Number"), 1);
        AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), 2);
        // Removing a key has to save the profile too, so it fails like the two writes before it
        // and must not add a second report.
        AppProfile::Remove(QStringLiteral("Lang"), QStringLiteral("Number"));
        AppProfile::SetWriteFailureHandler({});
        EXPECT_EQ(reported, QStringList{file});
        // Gives the owner write permission back, without which entries in the folder could not be
        // created or deleted later.
        if (c.bReadOnlyFolder)
            ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    // Skipping waits until the loop is over, so that the row with the folder in the way is checked
    // for root too.
    if (skipped > 0)
        GTEST_SKIP() << "a read-only folder does not stop root; that row runs only as an ordinary user "
                        "(scripts/shared-link-check.sh runs the platform tests as one)";
}
