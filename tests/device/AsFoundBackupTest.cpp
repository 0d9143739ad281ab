// The as-found backup: what the device holds is saved before a download
// writes anything, and a backup that cannot be saved stops the download.
#include "device/AsFoundBackup.h"
#include "device/DeviceInterface.h"
#include "device/DeviceInterfaceThread.h"
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ParTypeV.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"
#include "platform/MessageFormatter.h"
#include "support/SimLink.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <future>
#include <gtest/gtest.h>

namespace
{
// Pairs each item number with its text in the order WalkRows visits them, so two sets compare
// equal only when they have the same items, in the same order, with the same texts.
std::vector<std::pair<int, QString>> SettingStrings(const CParBase& set)
{
    std::vector<std::pair<int, QString>> strings;
    set.WalkRows([&](int item) { strings.emplace_back(item, set.GetItemString(item)); });
    return strings;
}

// Every setting the device holds, read as an upload does.
std::unique_ptr<CParBase> UploadNow(CCommInterface& comm)
{
    CDeviceInterface device;
    device.m_pComm = &comm;
    device.UploadSettings(0x0F00);
    std::unique_ptr<CParBase> set = std::move(device.m_pParSet);
    // The set is moved out of the local device and outlives it, so its progress sink is cleared
    // before the device goes.
    set->SetProgressSink(nullptr);
    return set;
}

QStringList FilesIn(const QString& folder)
{
    // Hidden and system entries count too, so a leftover file under a dotted name would show up. A
    // folder that does not exist gives an empty list.
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A failed ASSERT returns from this helper only; the test that called it is marked as failed but
// runs on.
void MakeFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a folder\n");
}

// The file pane's set with a few settings changed, so a download changes the device.
std::unique_ptr<CParTypeV> EditedSet()
{
    auto set = std::make_unique<CParTypeV>();
    set->SetItemString(58, QStringLiteral("9"), true);       // filter time, group 1 item 71
    set->SetItemString(30009, QStringLiteral("45"), true);   // display timeout
    set->SetItemString(1051, QStringLiteral("2.000"), true); // output 1 scale 0 %
    return set;
}
} // namespace

// Takes three readings to compare: an upload before the download, the file the backup wrote, and
// an upload afterwards. The first must equal the file, the last the set that was sent.
TEST(AsFoundBackup, DownloadSavesWhatTheDeviceHeldThenWritesTheNewSet)
{
    CSimLink link('V');
    link.Sim().SetValue(1, 71, "5"); // not the default, so the backup shows the device's own value
    const auto before = UploadNow(link.Comm());
    // Makes sure the simulator really holds 5 before the download; EditedSet sends 9 for the same
    // item, so old and new state can be told apart.
    ASSERT_EQ(before->GetItemString(58), QStringLiteral("5"));

    QTemporaryDir root;
    CAsFoundBackup backup(root.path());
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    const auto source = EditedSet();
    device.DownloadSettings(*source, 0x0F00, &backup);

    const QString folder = root.filePath(QStringLiteral("ZN4KV-1"));
    const QStringList files = FilesIn(folder);
    // Has to be an ASSERT: the lines below take files.first(), which needs a list that is not
    // empty.
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(backup.m_strLastPath, folder + QLatin1Char('/') + files.first());
    // The time is matched by its shape, eight digits and six, so the test does not hang on the
    // clock. The anchors also rule out a suffix after the time: this is the first backup in a new
    // folder.
    const QRegularExpression name(QStringLiteral("^ZN4KV-1_ZN4KV-1_Ver1\\.05_\\d{8}-\\d{6}\\.cfg$"));
    EXPECT_TRUE(name.match(files.first()).hasMatch()) << files.first().toStdString();

    // The backup opens like any parameter file and holds, entry by entry,
    // what an upload just before the download read.
    CParTypeV saved;
    ASSERT_NO_THROW(saved.LoadFile(backup.m_strLastPath));
    EXPECT_EQ(SettingStrings(saved), SettingStrings(*before));

    // Then the new set was written.
    EXPECT_EQ(link.Sim().Value(1, 71), QByteArray("9"));
    const auto after = UploadNow(link.Comm());
    // Compares every row and not just the three edited ones, so a setting the download left out or
    // altered would show here.
    EXPECT_EQ(SettingStrings(*after), SettingStrings(*source));
    EXPECT_EQ(device.m_progress.Percent(), 100);
}

// Blocks the folder at two levels, the root and the model folder below it. In both cases the
// download must throw, name the model folder and leave the simulator as it was.
TEST(AsFoundBackup, FolderThatCannotBeMadeStopsTheDownloadBeforeAnyWrite)
{
    struct Case
    {
        const char* name;
        QString root;   // the backup root handed to the backup
        QString folder; // the folder the message must name
        int code;       // the system's reason
    };
    QTemporaryDir dir;
    // A regular file where a folder should be fails for every user, root too.
    const QString fileAsRoot = dir.filePath(QStringLiteral("root-is-a-file"));
    MakeFile(fileAsRoot);
    const QString rootWithFileAsModel = dir.filePath(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(rootWithFileAsModel));
    MakeFile(rootWithFileAsModel + QStringLiteral("/ZN4KV-1"));
    const Case cases[] = {
        {"root is a file", fileAsRoot, fileAsRoot + QStringLiteral("/ZN4KV-1"), ENOTDIR},
        {"model folder is a file", rootWithFileAsModel, rootWithFileAsModel + QStringLiteral("/ZN4KV-1"), ENOTDIR},
    };
    for (const Case& c : cases) {
        // Each case gets a simulator of its own, so an empty mode history and the kept value speak
        // for this case alone.
        CSimLink link('V');
        const QByteArray kept = link.Sim().Value(1, 71);
        CAsFoundBackup backup(c.root);
        CDeviceInterface device;
        device.m_pComm = &link.Comm();
        const auto source = EditedSet();
        try {
            device.DownloadSettings(*source, 0x0F00, &backup);
            // Reached only when DownloadSettings returns without throwing; the checks after the
            // catch still run then and show what was written.
            ADD_FAILURE() << c.name << ": the download went on";
        } catch (const CPrivateException& e) {
            // The expected text is built from the same language entry, filled with the folder and
            // the system's text for the code, so the test holds whatever wording the language file
            // gives.
            EXPECT_EQ(e.GetErrorText().toStdString(),
                      FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_BACKUP_FAILED")),
                                        {c.folder, CMessageFormatter(c.code).m_strMessage})
                          .toStdString())
                << c.name;
            EXPECT_TRUE(e.GetErrorText().contains(c.folder)) << c.name;
        }
        // The settings were already read when the folder failed: reading comes first, then saving.
        // The empty path on the next line shows that no file came of it.
        EXPECT_TRUE(backup.m_bSettingsRead) << c.name;
        EXPECT_TRUE(backup.m_strLastPath.isEmpty()) << c.name;
        // Nothing was written: the operating mode was never touched.
        EXPECT_TRUE(link.Sim().ModeHistory().empty()) << c.name;
        EXPECT_EQ(link.Sim().Value(1, 71), kept) << c.name;
    }
}

// The simulator stops answering after 120 commands. The backup must report this as a failure to
// read, unlike the folder test, where m_bSettingsRead is true and the message is another one.
TEST(AsFoundBackup, LinkFailureDuringTheBackupLeavesTheDeviceUntouched)
{
    CSimOptions options;
    options.m_chType = 'V';
    options.m_nNoAnswerAfter = 120; // well inside the reading
    CSimLink link(options);
    QTemporaryDir root;
    CAsFoundBackup backup(root.path());
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    const auto source = EditedSet();
    try {
        device.DownloadSettings(*source, 0x0F00, &backup);
        ADD_FAILURE() << "the download went on";
    } catch (const CPrivateException& e) {
        // Two messages are nested: the backup's own text carries the link's reason as its
        // argument, so the user learns both what failed and why.
        EXPECT_EQ(e.GetErrorText(),
                  FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_BACKUP_READ_FAILED")),
                                    {LangMessage(QStringLiteral("IDS_MSG_GICOMMAND_NOT_RESPONDING"))}));
    }
    EXPECT_FALSE(backup.m_bSettingsRead);
    EXPECT_TRUE(link.Sim().ModeHistory().empty());
    // Nothing half-read is left as a backup.
    EXPECT_TRUE(FilesIn(root.filePath(QStringLiteral("ZN4KV-1"))).isEmpty());
    // The root is checked as well as the model folder, because FilesIn does not descend into
    // subfolders.
    EXPECT_TRUE(FilesIn(root.path()).isEmpty());
}

// The simulator is of type T while EditedSet makes a type V set. The refusal has to come before
// the backup, or a file would appear under the root, and before the first change of mode.
TEST(AsFoundBackup, DeviceOfAnotherModelIsNeitherBackedUpNorWritten)
{
    CSimLink link('T');
    QTemporaryDir root;
    CAsFoundBackup backup(root.path());
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    const auto source = EditedSet();
    EXPECT_THROW(device.DownloadSettings(*source, 0x0F00, &backup), CPrivateException);
    EXPECT_TRUE(link.Sim().ModeHistory().empty());
    EXPECT_TRUE(FilesIn(root.path()).isEmpty());
}

TEST(AsFoundBackup, WithoutABackupTheDownloadReadsNoSetting)
{
    CSimLink link('V');
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    // The result is dropped on purpose: it takes away what was recorded so far, so the count below
    // covers the download alone.
    link.TakeCommands();
    device.DownloadSettings(*EditedSet(), 0x0F00);
    const auto commands = link.TakeCommands();
    // "D" alone asks for a value: the download reads a couple of them, a
    // backup would have read every setting.
    EXPECT_LT(std::count(commands.begin(), commands.end(), QByteArray("D")), 10);
    // Shows that the download did its work; a low count of reads would mean little if nothing had
    // been written.
    EXPECT_EQ(link.Sim().Value(1, 71), QByteArray("9"));
}

// Runs the download on a second thread and samples the percentage from this one until it ends. The
// samples may repeat but must not fall, above all not where the backup hands over to the writing.
TEST(AsFoundBackup, ProgressCoversBothHalvesAndNeverGoesBack)
{
    CSimLink link('V');
    QTemporaryDir root;
    CAsFoundBackup backup(root.path());
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    const auto source = EditedSet();
    // The lambda holds references to the locals above. A future from std::async waits in its
    // destructor, and done is destroyed before them, so they outlive the download even when an
    // ASSERT leaves early.
    auto done = std::async(std::launch::async, [&] { device.DownloadSettings(*source, 0x0F00, &backup); });
    std::vector<int> seen;
    // A wait of zero only asks for the state, so the loop samples as fast as it can. It may not
    // run at all if the download is already over.
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        seen.push_back(device.m_progress.Percent());
    // get() passes on an exception from the other thread. It also makes the next sample the final
    // one, taken after the download has ended.
    ASSERT_NO_THROW(done.get());
    seen.push_back(device.m_progress.Percent());
    ASSERT_FALSE(seen.empty());
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE(seen[i], seen[i - 1]) << "at sample " << i;
    EXPECT_EQ(seen.back(), 100);
}

TEST(AsFoundBackup, ADownloadThatFailsAfterTheBackupStandsHalfWayOnTheBar)
{
    // The backup of a type V device reads about as many steps as the
    // download writes, so a failure early in the writing shows about half.
    CSimOptions options;
    options.m_chType = 'V';
    // A first simulator only counts the commands that one backup takes. The second can then be
    // told to fall silent at a chosen place without a fixed number that would age with the
    // parameter list.
    CSimLink probe(options);
    QTemporaryDir root;
    {
        CAsFoundBackup backup(root.path());
        backup.Save(probe.Comm(), 0);
    }
    const int backupCommands = static_cast<int>(probe.Sim().CommandCount());

    // The 30 commands beyond a whole backup put the silence early in the writing: if a backup took
    // 400, answers would stop after 430.
    options.m_nNoAnswerAfter = backupCommands + 30;
    CSimLink link(options);
    CAsFoundBackup backup(root.path());
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    EXPECT_THROW(device.DownloadSettings(*EditedSet(), 0x0F00, &backup), CPrivateException);
    // A path is set only if the backup was completed, so this shows that the failure came in the
    // second half and not in the reading.
    EXPECT_FALSE(backup.m_strLastPath.isEmpty());
    EXPECT_GE(device.m_progress.Percent(), 45);
    EXPECT_LE(device.m_progress.Percent(), 55);
}

// Saves three times in quick succession. File names resolve time to the second, so the saves may
// well share a time stamp and must still end up as separate files.
TEST(AsFoundBackup, BackupsNeverReplaceEachOther)
{
    CSimLink link('V');
    QTemporaryDir root;
    CAsFoundBackup backup(root.path());
    QStringList paths;
    for (int i = 0; i < 3; ++i)
        paths << backup.Save(link.Comm(), 0);
    // Any path returned twice would shrink the list below 3. The count of files then confirms the
    // same on disk, and loading each one shows that none was damaged by a later save.
    paths.removeDuplicates();
    EXPECT_EQ(paths.size(), 3);
    EXPECT_EQ(FilesIn(root.filePath(QStringLiteral("ZN4KV-1"))).size(), 3);
    for (const QString& path : paths) {
        CParTypeV set;
        EXPECT_NO_THROW(set.LoadFile(path)) << path.toStdString();
    }
}

// Sends the same download through the worker thread. The job owns its set and its backup; the
// result hands the backup back, so the caller can read the path of the file.
TEST(AsFoundBackup, ThreadCommandFourTakesTheBackupItIsHanded)
{
    CSimLink link('V');
    QTemporaryDir root;
    CDeviceInterfaceThread thread(&link.Comm());
    DEVICEJOB job;
    job.eCommand = EDeviceCommand::WriteParameters;
    job.pSet = EditedSet();
    job.nSelection = 0x0F00;
    job.pBackup = std::make_unique<CAsFoundBackup>(root.path());
    std::promise<void> notified;
    struct Observer : CObserver
    {
        std::promise<void>* promise;
        // set_value may be called once per promise and throws on a second call, so the test relies
        // on a single notification for the job.
        void Update(CObservable*) override { promise->set_value(); }
    } observer;
    observer.promise = &notified;
    // The observer is added before the job is posted, so the notification cannot come too early to
    // be seen.
    thread.AddObserver(&observer);
    thread.start();
    thread.Post(std::move(job));
    // The wait has a limit, so a thread that never reports fails the test instead of hanging it.
    ASSERT_EQ(notified.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    std::optional<DEVICERESULT> result = thread.TakeResult();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->bFailed) << result->FailureText().toStdString();
    ASSERT_NE(result->pBackup, nullptr);
    EXPECT_TRUE(QFile::exists(result->pBackup->m_strLastPath));
    EXPECT_EQ(link.Sim().Value(1, 71), QByteArray("9"));
    // The thread is stopped while observer and notified still exist; declared after it, they are
    // destroyed before it.
    thread.Stop();
}

TEST(AsFoundBackup, TheFirstBackupOfTheDayOfTheDeviceIsItsStateAsFound)
{
    QTemporaryDir dir;
    const QString folder = CAsFoundBackup::ModelFolder(dir.path(), QStringLiteral("ZN4KV-1"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // For Ver1.05 on the 16th, 071500 must win. The two earlier ones have malformed names, a time
    // of four digits and a suffix that is no number; 050000 belongs to Ver2.00 and 060000 of the
    // 15th to the day before. The winner is not created first either.
    const char* names[] = {
        "ZN4KV-1_ZN4KV-1_Ver1.05_20261216-093000.cfg",   "ZN4KV-1_ZN4KV-1_Ver1.05_20261216-071500-2.cfg",
        "ZN4KV-1_ZN4KV-1_Ver1.05_20261216-071500.cfg",   "ZN4KV-1_ZN4KV-1_Ver1.05_20261215-060000.cfg",
        "ZN4KV-1_ZN4KV-1_Ver2.00_20261216-050000.cfg",   "ZN4KV-1_ZN4KV-1_Ver1.05_20261216-0600.cfg",
        "ZN4KV-1_ZN4KV-1_Ver1.05_20261216-060000-x.cfg",
    };
    for (const char* name : names)
        MakeFile(folder + QLatin1Char('/') + QLatin1String(name));
    const QDate day(2026, 12, 16);
    // Earliest that day, without a suffix before those with one.
    EXPECT_EQ(
        CAsFoundBackup::FindFirstOfDay(dir.path(), QStringLiteral("ZN4KV-1"), QStringLiteral("ZN4KV-1 Ver1.05"), day),
        folder + QStringLiteral("/ZN4KV-1_ZN4KV-1_Ver1.05_20261216-071500.cfg"));
    EXPECT_EQ(
        CAsFoundBackup::FindFirstOfDay(dir.path(), QStringLiteral("ZN4KV-1"), QStringLiteral("ZN4KV-1 Ver2.00"), day),
        folder + QStringLiteral("/ZN4KV-1_ZN4KV-1_Ver2.00_20261216-050000.cfg"));
    EXPECT_EQ(CAsFoundBackup::FindFirstOfDay(dir.path(), QStringLiteral("ZN4KV-1"), QStringLiteral("ZN4KV-1 Ver1.05"),
                                             day.addDays(1)),
              QString());
    // Another model has a folder of its own, which was not created here; the answer is an empty
    // path and no exception.
    EXPECT_EQ(
        CAsFoundBackup::FindFirstOfDay(dir.path(), QStringLiteral("ZN4KT-1"), QStringLiteral("ZN4KV-1 Ver1.05"), day),
        QString());
}

TEST(AsFoundBackup, FileNamesKeepOnlySafeCharacters)
{
    struct Case
    {
        QString text;
        QString safe;
    };
    // Taken together: characters outside the permitted ones become underscores, dots and
    // underscores left at the front go, and so do blanks and line ends around the text.
    // "../../etc/passwd" thus ends as "etc_passwd". When nothing remains the part is "unknown",
    // and 100 characters are cut to 64.
    const Case cases[] = {
        {QStringLiteral("ZN4KV-1 Ver1.05"), QStringLiteral("ZN4KV-1_Ver1.05")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("etc_passwd")},
        {QStringLiteral("a\\b:c*d?e\"f<g>h|i"), QStringLiteral("a_b_c_d_e_f_g_h_i")},
        {QStringLiteral("  ZN4KV-1\r\n"), QStringLiteral("ZN4KV-1")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QString::fromUtf8("機器 ZN4KT-1"), QStringLiteral("ZN4KT-1")},
        {QString(), QStringLiteral("unknown")},
        {QStringLiteral("/"), QStringLiteral("unknown")},
        {QString(100, QLatin1Char('x')), QString(64, QLatin1Char('x'))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAsFoundBackup::SafeFileNamePart(c.text), c.safe) << c.text.toStdString();
    // Month, day and time of one digit show the padding: 2 January, 3:04:05 becomes
    // 20240102-030405.
    const QDateTime time(QDate(2024, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(CAsFoundBackup::FileName(QStringLiteral("ZN4KV-1"), QStringLiteral("ZN4KV-1 Ver1.05"), time),
              QStringLiteral("ZN4KV-1_ZN4KV-1_Ver1.05_20240102-030405.cfg"));
}

TEST(AsFoundBackup, LivesInTheUsersDataFolderAndIsOnUnlessSwitchedOff)
{
    // The tests' data folder, never the real user's.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // Stops here if the variable is not set: every path starts with an empty string, so the next
    // check would say less than it seems to.
    ASSERT_FALSE(data.isEmpty());
    EXPECT_TRUE(CAsFoundBackup::DefaultRoot().startsWith(data + QStringLiteral("/Vesnari/")));
    EXPECT_TRUE(CAsFoundBackup::DefaultRoot().endsWith(QStringLiteral("/backups")));
    EXPECT_EQ(CAsFoundBackup::ModelFolder(QStringLiteral("/r"), QStringLiteral("ZN4KM-1")),
              QStringLiteral("/r/ZN4KM-1"));

    EXPECT_TRUE(CAsFoundBackup::IsEnabled());
    CAsFoundBackup::SetEnabled(false);
    EXPECT_FALSE(CAsFoundBackup::IsEnabled());
    // Switched back on, so that whatever runs next finds the backup enabled.
    CAsFoundBackup::SetEnabled(true);
    EXPECT_TRUE(CAsFoundBackup::IsEnabled());
}
