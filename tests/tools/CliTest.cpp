// orvanto-cli as a user runs it: a child process with its own profile,
// talking to a simulated transmitter over a pseudo-terminal.
#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "devsim/DeviceSimulator.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/SetComparison.h"
#include "platform/AppProfile.h"
#include "platform/MessageFormat.h"
#include "support/TestSupport.h"
#include "tools/CliRun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace clitest;

// Checks one upload against two references: the file is loaded back and compared setting by
// setting with an upload made inside the test process, then compared as bytes with what that
// second upload saves. Each type letter gets a fresh simulator and folder, so nothing carries over
// from the type before.
TEST(CliTransfer, UploadOfEveryTypeWritesTheFileTheProgramWrites)
{
    for (char type : {'V', 'T', 'R', 'M', 'S'}) {
        auto simulator = StartSimulator(type);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("device.cfg"));
        const CliResult run = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("upload"), path});
        // An ASSERT leaves the whole test function, so after a failed upload the remaining types
        // are not tried. Without a written file the checks below would have nothing to load.
        ASSERT_EQ(run.nExitCode, 0) << type << " " << run.strErr.toStdString();
        EXPECT_EQ(run.strOut.trimmed(), English("IDS_CLI_UPLOAD_DONE", {path}));

        auto loaded = CreateParameterSet(TypeOfLetter(type));
        ASSERT_NO_THROW(loaded->LoadFile(path)) << type;
        // Opens the same pseudo-terminal as the tool did. This works because RunCli has already
        // returned the exit code, so the child process has ended and the two readers do not
        // compete for the answers.
        const auto direct = UploadDirectly(*simulator);
        EXPECT_EQ(direct->m_nType, TypeOfLetter(type));
        EXPECT_EQ(SettingStrings(*loaded), SettingStrings(*direct)) << type;

        // Byte for byte what saving the program's upload gives.
        const QString saved = dir.filePath(QStringLiteral("direct.cfg"));
        direct->SaveFile(saved);
        EXPECT_EQ(ReadFile(path), ReadFile(saved)) << type;
    }
}

// The exit codes tell the kinds of outcome apart across these tests: 0 for success, 1 when a
// comparison or verification found differences, 2 for a wrong command line, 3 for a device failure
// and 4 for a file failure. Here the device answers and the path is at fault, so 4 is expected,
// with the path named on standard error and nothing on standard output.
TEST(CliTransfer, UploadToAFolderThatDoesNotExistIsAFileFailure)
{
    auto simulator = StartSimulator('V');
    const QString path = QStringLiteral("/nonexistent-orvanto-folder/device.cfg");
    const CliResult run = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("upload"), path});
    EXPECT_EQ(run.nExitCode, 4);
    EXPECT_TRUE(run.strOut.isEmpty()) << run.strOut.toStdString();
    EXPECT_TRUE(run.strErr.contains(path)) << run.strErr.toStdString();
}

// Follows three edited settings from file to device and checks every station: the change list, the
// backup in the profile, the order of the messages, one raw register in the simulator, and a full
// comparison after a second upload.
TEST(CliTransfer, DownloadVerifyOfAnEditedFileLeavesItsValuesInTheDevice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.cfg"));
    // The number chooses the device type: 0 goes with the 'V' simulator here, as 1 goes with 'T'
    // and 3 with 'M' in other tests. The set starts from default values, so only the three items
    // below are set to something else.
    auto file = CreateParameterSet(0);
    file->SetItemString(58, QStringLiteral("7"), true);       // filter time
    file->SetItemString(1051, QStringLiteral("2.000"), true); // output 1 scale 0 %
    file->SetItemString(30009, QStringLiteral("45"), true);   // display timeout
    file->SaveFile(path);

    auto simulator = StartSimulator('V');
    // Item 58 of a parameter set is group 1, item 71 in the device. The register must not hold 7
    // beforehand, or finding 7 after the download would prove nothing.
    ASSERT_NE(simulator->Value(1, 71), QByteArray("7"));
    // Has to be read before the run: the download overwrites these values, and the expected change
    // list is the difference between them and the file.
    const auto before = UploadDirectly(*simulator);
    // Held in a variable rather than left to RunCli, because the backup is looked for in this
    // profile's folder after the tool has ended.
    const CliProfile profile;
    const CliResult run = RunCli(
        {QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download"), QStringLiteral("--verify"), path},
        profile);
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    // Backups lie in a folder named after the model. The file name is not predicted; the test
    // requires exactly one file there and takes its name from the listing to build the expected
    // message.
    const QStringList backups = QDir(profile.BackupFolder(QStringLiteral("ZN4KV-1"))).entryList(QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    const QString backup = profile.BackupFolder(QStringLiteral("ZN4KV-1")) + QLatin1Char('/') + backups.first();
    // The settings about to change come first, before anything is written.
    EXPECT_EQ(run.OutLines(),
              (ChangeLines(*before, *file) + QStringList{English("IDS_CLI_BACKUP_DONE", {backup}),
                                                         English("IDS_CLI_DOWNLOAD_DONE", {path}),
                                                         LangMessage(QStringLiteral("IDS_CMP_MSG01"))}));

    EXPECT_EQ(simulator->Value(1, 71), QByteArray("7"));
    // Reads the values back through the upload path as well as from the simulator's store, so the
    // comparison covers the whole set and not just the one register checked above.
    const auto device = UploadDirectly(*simulator);
    const COMPARERESULT compared = CompareParameterSets(*device, *file, 0x0F00);
    EXPECT_EQ(compared.nDiffering, 0);
    EXPECT_EQ(device->GetItemString(1051), QStringLiteral("2.000"));
    EXPECT_EQ(device->GetItemString(30009), QStringLiteral("45"));
}

// Separates a finished download from a successful one. The device answers the writes, so the
// download is reported as done; only the reading back shows that item 58 kept its old value, which
// gives exit code 1 and not the 3 of a device failure.
TEST(CliTransfer, VerifyReportsSettingsTheDeviceDidNotTake)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.cfg"));
    auto file = CreateParameterSet(1);
    file->SetItemString(58, QStringLiteral("7"), true);
    file->SaveFile(path);

    // A locked device answers every write but keeps its settings. (One that
    // reports the lock in its status word is refused before; this one
    // answers the status word with no value.)
    CSimOptions options;
    options.m_chType = 'T';
    options.m_bLocked = true;
    auto simulator = StartSimulator(options);
    simulator->SetEmptyAnswer(0, 1, true);
    // Taken before the run, so that the last check can show that the register was left unchanged
    // by the writes the device answered.
    const QByteArray kept = simulator->Value(1, 71);
    // Also has to come before the run, since it describes the device as found. The set returned by
    // UploadDirectly is a temporary that lives until the end of this statement, long enough for
    // ChangeLines to use it.
    const QStringList changes = ChangeLines(*UploadDirectly(*simulator), *file);
    const CliResult run = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download"),
                                  QStringLiteral("--verify"), path});
    EXPECT_EQ(run.nExitCode, 1) << run.strErr.toStdString();
    // The settings about to change come first.
    ASSERT_EQ(run.OutLines().mid(0, changes.size()), changes);
    // The number of change lines depends on how the device and the file differ, so the rest is cut
    // off by that count. Five lines remain: the backup, the end of the download, the heading of
    // the settings not taken, one line for item 58 and the number of differences.
    const QStringList lines = run.OutLines().mid(changes.size());
    ASSERT_EQ(lines.size(), 5) << run.strOut.toStdString();
    // The backup's file name is not known here. The message is therefore formatted with an empty
    // name and cut at its first quotation mark, and only that leading part is compared.
    EXPECT_TRUE(lines[0].startsWith(English("IDS_CLI_BACKUP_DONE", {QString()}).section(QLatin1Char('"'), 0, 0)));
    EXPECT_EQ(lines[1], English("IDS_CLI_DOWNLOAD_DONE", {path}));
    EXPECT_EQ(lines[2], UntransferredText(*file));
    EXPECT_TRUE(lines[3].contains(file->GetItemCaption(58))) << lines[3].toStdString();
    // The 1 is the number of differing settings: item 58 is the single one that the file changes
    // and the device does not hold.
    EXPECT_EQ(lines[4], FormatMessageText(LangMessage(QStringLiteral("IDS_CMP_MSG02")), {1}));
    EXPECT_EQ(simulator->Value(1, 71), kept);
}

// Uses an upload as the baseline, so the first comparison has to find nothing. Then one register
// is changed in the simulator without the tool's knowledge, and both the plain and the JSON output
// have to show that setting and no other.
TEST(CliTransfer, CompareListsExactlyTheChangedDeviceValue)
{
    auto simulator = StartSimulator('V');
    const CliProfile profile;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("device.cfg"));
    const QString port = simulator->PortPath();
    ASSERT_EQ(RunCli({QStringLiteral("--port"), port, QStringLiteral("upload"), path}, profile).nExitCode, 0);

    const CliResult same = RunCli({QStringLiteral("--port"), port, QStringLiteral("compare"), path}, profile);
    EXPECT_EQ(same.nExitCode, 0) << same.strErr.toStdString();
    EXPECT_EQ(same.OutLines(), QStringList{LangMessage(QStringLiteral("IDS_CMP_MSG01"))});

    auto file = CreateParameterSet(0);
    file->LoadFile(path);
    const QString before = file->GetItemString(58);
    // If the device already held 9, setting it to 9 below would change nothing and the expected
    // difference would not arise.
    ASSERT_NE(before, QStringLiteral("9"));
    simulator->SetValue(1, 71, "9"); // filter time

    // The copy stands for the device's side while file keeps the uploaded values. Both are needed
    // at once, because the expected row formats the device's 9 with one set and the file's own
    // value with the other.
    auto changed = file->Clone();
    changed->SetItemString(58, QStringLiteral("9"), true);
    // The row's arguments are in a fixed order: section title, caption, the device's value, then
    // the file's value. Swapping the last two would report the change the wrong way round.
    const QString expectedRow =
        English("IDS_CLI_DIFFERENCE",
                {LangText(QStringLiteral("IDS_SEC1")), file->GetItemCaption(58), changed->FormatItemValue(58, 9, true),
                 file->FormatItemValue(58, file->GetItemValue(58), true)});
    const CliResult plain = RunCli({QStringLiteral("--port"), port, QStringLiteral("compare"), path}, profile);
    EXPECT_EQ(plain.nExitCode, 1) << plain.strErr.toStdString();
    EXPECT_EQ(plain.OutLines(),
              (QStringList{expectedRow, FormatMessageText(LangMessage(QStringLiteral("IDS_CMP_MSG02")), {1})}));

    // The output format must not influence the exit code: the same difference gives 1 here as in
    // the plain run.
    const CliResult json =
        RunCli({QStringLiteral("--port"), port, QStringLiteral("compare"), QStringLiteral("--json"), path}, profile);
    EXPECT_EQ(json.nExitCode, 1) << json.strErr.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.strOut.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = document.object();
    EXPECT_EQ(root.value(QStringLiteral("model")).toString(), QStringLiteral("ZN4KV-1"));
    EXPECT_EQ(root.value(QStringLiteral("type")).toString(), QStringLiteral("V"));
    EXPECT_EQ(root.value(QStringLiteral("differences")).toInt(), 1);
    const QJsonArray rows = root.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.at(0).toObject();
    EXPECT_EQ(row.value(QStringLiteral("item")).toInt(), 58);
    // JSON gives the section as the number 0, while the plain row shows the title of the same
    // section, taken from IDS_SEC1.
    EXPECT_EQ(row.value(QStringLiteral("section")).toInt(), 0);
    EXPECT_EQ(row.value(QStringLiteral("caption")).toString(), file->GetItemCaption(58));
    // JSON carries the setting strings themselves, here "9" and the string read from the file,
    // whereas the plain row carries the values as FormatItemValue writes them for a reader.
    EXPECT_EQ(row.value(QStringLiteral("device_setting")).toString(), QStringLiteral("9"));
    EXPECT_EQ(row.value(QStringLiteral("file_setting")).toString(), before);
}

// The model is compared after the device has identified itself and before anything else happens,
// so the failure counts as one of the file (4) although the device was contacted. Both commands
// that take a file and a device have to refuse in this way.
TEST(CliTransfer, FileOfAnotherModelIsRefusedBeforeAnythingIsSent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typeM.cfg"));
    CreateParameterSet(3)->SaveFile(path);
    struct Case
    {
        const char* command;
        const char* message;
    };
    const Case cases[] = {{"download", "IDS_MSG_DIF_DEVIE_DOWNLOAD_ERROR"},
                          {"compare", "IDS_MSG_DIF_DEVIE_COMPARE_ERROR"}};
    for (const Case& c : cases) {
        // A new simulator for each command keeps the command count and the mode history below
        // limited to one run.
        auto simulator = StartSimulator('V');
        const CliResult run =
            RunCli({QStringLiteral("--port"), simulator->PortPath(), QString::fromLatin1(c.command), path});
        EXPECT_EQ(run.nExitCode, 4) << c.command;
        // Both models by name, as the plan check of a batch names them; a
        // download also says that the device was left as it was.
        QString message = English("IDS_CLI_PLAN_OTHER_MODEL",
                                  {path, QStringLiteral("ZN4KM-1"), simulator->PortPath(), QStringLiteral("ZN4KV-1")}) +
                          QLatin1Char('\n') + LangMessage(QString::fromLatin1(c.message));
        // QByteArrayView compares the characters. Comparing the plain pointers with == would
        // compare addresses, which says nothing reliable about the text.
        if (QByteArrayView(c.command) == "download")
            message += QLatin1Char('\n') + English("IDS_CLI_NOTHING_WRITTEN");
        EXPECT_EQ(run.strErr.trimmed(), message) << c.command;
        EXPECT_TRUE(run.strOut.isEmpty()) << c.command;
        // Only the identification reached the device: no mode change, no write.
        EXPECT_TRUE(simulator->ModeHistory().empty()) << c.command;
        // The bound is not zero because the identification itself sends commands. Three leave room
        // for that, but not for reading a device's settings.
        EXPECT_LE(simulator->CommandCount(), 3u) << c.command;
    }
}

// Tries three files that fail to load, with download and with compare: one with a model the
// program does not know, one with a known model but too few settings, and one that does not exist.
TEST(CliTransfer, FilesThatCannotBeLoadedAreFileFailures)
{
    QTemporaryDir dir;
    const QString unknownModel = dir.filePath(QStringLiteral("unknown.cfg"));
    {
        QFile file(unknownModel);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[SETTING]\r\nP50=2\r\n[HEAD]\r\nMODEL=XY9000\r\n");
    }
    const QString missingKey = dir.filePath(QStringLiteral("missing.cfg"));
    {
        QFile file(missingKey);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The model is a known one, but P50 is the sole setting in the file. The expected message
        // is still the one for a differing model, the same as for the unknown model above.
        file.write("[SETTING]\r\nP50=2\r\n[HEAD]\r\nMODEL=ZN4KV-1\r\n");
    }
    const QString absent = dir.filePath(QStringLiteral("absent.cfg"));
    struct Case
    {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {unknownModel, LangMessage(QStringLiteral("IDS_MSG_LOAD_PAR_DIF_MODEL"))},
        {missingKey, LangMessage(QStringLiteral("IDS_MSG_LOAD_PAR_DIF_MODEL"))},
        {absent, English("IDS_CLI_CANNOT_READ_FILE", {absent})},
    };
    // One simulator serves all six runs, three files times two commands, so the count of zero at
    // the end covers every one of them.
    auto simulator = StartSimulator('V');
    for (const Case& c : cases) {
        for (const char* command : {"download", "compare"}) {
            const CliResult run =
                RunCli({QStringLiteral("--port"), simulator->PortPath(), QString::fromLatin1(command), c.path});
            EXPECT_EQ(run.nExitCode, 4) << command << " " << c.path.toStdString();
            EXPECT_EQ(run.strErr.trimmed(), c.message) << command << " " << c.path.toStdString();
        }
    }
    EXPECT_EQ(simulator->CommandCount(), 0u); // the file is read before the port is opened
}

// A refusal because of the device's state is a device failure (3), unlike the refusal of a file
// for another model (4). The file itself has to be loadable, or the run would end with 4 before
// the status word is read.
TEST(CliTransfer, DownloadRefusesALockedDeviceOrOneWithFixedOutputs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.cfg"));
    CreateParameterSet(0)->SaveFile(path);
    struct Case
    {
        int bits;
        const char* status;
    };
    // 1 << 3 is 8 and sets the bit for a locked device; 1 << 2 is 4 and sets the one for fixed
    // outputs. Each bit is set alone on a fresh simulator, so the message has to name exactly that
    // state.
    for (const Case& c : {Case{1 << 3, "IDS_STATUS_LOCK"}, Case{1 << 2, "IDS_STATUS_AO_FIXED"}}) {
        auto simulator = StartSimulator('V');
        simulator->SetStatusBits(c.bits);
        const CliResult run =
            RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download"), path});
        EXPECT_EQ(run.nExitCode, 3) << c.status;
        EXPECT_EQ(run.strErr.trimmed(),
                  English("IDS_CLI_DEVICE_REFUSES_SETTINGS",
                          {LangParameterText(QStringLiteral("STATUS"), QString::fromLatin1(c.status))}) +
                      QLatin1Char('\n') + English("IDS_CLI_NOTHING_WRITTEN"));
        EXPECT_TRUE(run.strOut.isEmpty()) << run.strOut.toStdString();
        // Nothing was written: the operating mode was never touched.
        EXPECT_TRUE(simulator->ModeHistory().empty()) << c.status;
    }
}

// Uses two targets that exist but are not regular files: a named pipe and a symbolic link to a
// device file. Writing to a temporary file and renaming it over the target would silently replace
// either one, so the test checks what is left in the folder as well as the exit code.
TEST(CliTransfer, UploadNeverReplacesWhatIsNotARegularFile)
{
    auto simulator = StartSimulator('V');
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // Nobody reads from this pipe. A plain open for writing would block until a reader came, so
    // the exit code also shows that the tool does not wait there.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString toDevice = dir.filePath(QStringLiteral("null"));
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(toDevice).constData()), 0);
    for (const QString& path : {fifo, toDevice}) {
        const CliResult run = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("upload"), path});
        EXPECT_EQ(run.nExitCode, 4) << path.toStdString();
    }
    // The pipe must not have become a regular file, and the link must still be a link rather than
    // a file put in its place.
    EXPECT_EQ(QFileInfo(fifo).isFile(), false);
    EXPECT_TRUE(QFileInfo(toDevice).isSymLink());
    // Two entries mean that the targets are still there and no temporary file was left beside
    // them. QDir::System is needed because Qt leaves pipes and device files out of a listing
    // without it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 2);
}

// Lets the writing fail part of the way through, which a missing folder cannot do: the file can be
// created, but not completed.
TEST(CliTransfer, AFileSizeLimitIsAFileFailureThatLeavesNoTemporaryFile)
{
    auto simulator = StartSimulator('V');
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.cfg"));
    // 4 blocks of 512 bytes: far less than a type V file.
    const CliResult run =
        RunCliWithFileSizeLimit(4, {QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("upload"), path});
    // On POSIX systems, writing beyond the file size limit raises SIGXFSZ, which ends a process by
    // default. Checking for a normal exit shows that the tool turned the condition into an
    // ordinary failure instead of being ended by the signal. The limit here is 4 * 512 = 2048
    // bytes.
    EXPECT_TRUE(run.bNormalExit);
    EXPECT_EQ(run.nExitCode, 4) << run.strErr.toStdString();
    // Neither the target nor a partly written temporary file may remain, so the folder has to be
    // empty and not just lack big.cfg.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
}

// Lets the device fall silent in the middle of the writing, where the settings are partly written
// and the device is in setting mode. The message, the change list and the commands sent afterwards
// are all checked for this state.
TEST(CliTransfer, DeviceThatStopsAnsweringHalfWayFailsTheDownload)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.cfg"));
    auto file = CreateParameterSet(0);
    file->SetItemString(58, QStringLiteral("7"), true);
    file->SaveFile(path);
    CSimOptions options;
    options.m_chType = 'V';
    // Silent a few commands into the writing, after the reading as found.
    const size_t writing = CountDownloadCommands('V', path, {QStringLiteral("--no-backup")}).nBeforeWriting;
    // The limit is derived from a measured run, so it still falls within the writing if the number
    // of preceding commands changes. With 100 commands before the first write, for example, the
    // device would stop answering after 105.
    options.m_nNoAnswerAfter = static_cast<int>(writing) + 5;
    auto simulator = StartSimulator(options);
    const CliResult run = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download"),
                                  QStringLiteral("--verify"), QStringLiteral("--no-backup"), path});
    EXPECT_EQ(run.nExitCode, 3);
    // The device went silent in setting mode: the message says so, and how
    // to return it.
    EXPECT_EQ(run.strErr.trimmed().split(QLatin1Char('\n')),
              QStringList{SilentOn(simulator->PortPath())} +
                  PartWrittenLines(path, simulator->PortPath(), QString(), false));
    // What was about to change had been listed.
    EXPECT_EQ(run.OutLines(), ChangeLines(*CreateParameterSet(0), *file));
    // The simulator counts commands it leaves unanswered too. A count beyond the limit therefore
    // proves that the tool sent at least one command into the silence.
    EXPECT_GT(simulator->CommandCount(), writing + 5); // it failed inside the writing
    // The simulator is still in the setting mode, although the last command it received was the
    // one to return to normal operation: a silent device does not carry it out.
    EXPECT_EQ(simulator->OperatingMode(), 3);
    // The attempts to return to normal operation followed the failure.
    EXPECT_EQ(simulator->Commands().back(), QByteArray("G00"));
}

// Compares the first lines of the output with the default parameter set of the same type, which
// supplies the expected model name without a table in the test.
TEST(CliDevice, IdentifyShowsTheModelOfEveryType)
{
    for (char type : {'V', 'T', 'R', 'M', 'S'}) {
        auto simulator = StartSimulator(type);
        const CliResult run = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("identify")});
        ASSERT_EQ(run.nExitCode, 0) << type << " " << run.strErr.toStdString();
        auto set = CreateParameterSet(TypeOfLetter(type));
        const QStringList lines = run.OutLines();
        ASSERT_GE(lines.size(), 3) << type;
        EXPECT_EQ(lines[0], English("IDS_CLI_FIELD", {English("IDS_CLI_LABEL_MODEL_CODE"), set->m_strModel}));
        EXPECT_EQ(lines[1], English("IDS_CLI_FIELD", {English("IDS_CLI_LABEL_TYPE"), QString(QLatin1Char(type))}));
        // Just the beginning is compared, because an identity can go on after the model, as in
        // "XY9000 Ver2.00", where a version follows.
        EXPECT_TRUE(lines[2].startsWith(English("IDS_CLI_FIELD", {English("IDS_CLI_LABEL_IDENTITY"), set->m_strModel})))
            << lines[2].toStdString();
    }
}

// The device answers, but with an identity that belongs to no known model. Both identify and
// upload end with the same message and no output, while monitor treats it as a failed reading and
// logs it.
TEST(CliDevice, UnknownIdentityIsADeviceFailure)
{
    CSimOptions options;
    options.m_bIdentitySet = true;
    options.m_baIdentity = "XY9000 Ver2.00";
    auto simulator = StartSimulator(options);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("never.cfg"));
    // The identity is called an identity, and the port is named.
    const QString unknown =
        English("IDS_CLI_UNKNOWN_DEVICE", {QStringLiteral("XY9000 Ver2.00"), simulator->PortPath()});
    for (const QStringList& args :
         {QStringList{QStringLiteral("identify")}, QStringList{QStringLiteral("upload"), path}}) {
        const CliResult run = RunCli(QStringList{QStringLiteral("--port"), simulator->PortPath()} + args);
        EXPECT_EQ(run.nExitCode, 3) << args.first().toStdString();
        EXPECT_EQ(run.strErr.trimmed(), unknown);
        EXPECT_TRUE(run.strOut.isEmpty()) << run.strOut.toStdString();
    }
    // The identity is checked before the target is created, so a refused upload must not leave an
    // empty file.
    EXPECT_FALSE(QFile::exists(path));
    // Monitor logs the failed reading and ends with the device failure.
    const CliResult run = RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("monitor"),
                                  QStringLiteral("--count"), QStringLiteral("1")});
    EXPECT_EQ(run.nExitCode, 3);
    EXPECT_EQ(run.strErr.trimmed(), unknown);
    ASSERT_EQ(run.OutLines().size(), 1);
    // The log line is a time stamp, two blanks and the message. Comparing the end of the line
    // avoids having to know the time.
    EXPECT_TRUE(run.OutLines().first().endsWith(QStringLiteral("  ") + unknown)) << run.strOut.toStdString();
}

// Runs the same command against the same slow device with two time scales. At 1.0 the time-out is
// 1000 ms and the answers after 500 ms arrive in time; at 0.2 it is 200 ms and the first answer is
// already too late, which gives exit code 3.
TEST(CliDevice, TheTestTimeScaleInItsEnvironmentShortensTheReadTimeOut)
{
    // Each answer comes half a second after its command: within the
    // program's own read time-out of a second, beyond a fifth of it. (The
    // normal command sends three commands.)
    CSimOptions options;
    options.m_nTurnaroundMs = 500;
    auto simulator = StartSimulator(options);
    const QString silent = SilentOn(simulator->PortPath());
    for (const double scale : {1.0, 0.2}) {
        CliProfile profile;
        profile.m_dTimeScale = scale;
        const CliResult run =
            RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("normal")}, profile);
        if (scale == 1.0) {
            EXPECT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
            EXPECT_EQ(run.strOut.trimmed(), English("IDS_CLI_NORMAL_DONE"));
        } else {
            EXPECT_EQ(run.nExitCode, 3);
            // Compares the beginning of standard error, so further lines after the message about
            // the silent device are allowed.
            EXPECT_TRUE(run.strErr.startsWith(silent)) << run.strErr.toStdString();
        }
    }
}

TEST(CliDevice, PortThatCannotBeOpenedIsADeviceFailure)
{
    QTemporaryDir dir;
    // A name inside a fresh temporary folder is certain not to exist, whatever ports the machine
    // has.
    const QString port = dir.filePath(QStringLiteral("no-such-port"));
    const CliResult run = RunCli({QStringLiteral("--port"), port, QStringLiteral("identify")});
    EXPECT_EQ(run.nExitCode, 3);
    EXPECT_TRUE(
        run.strErr.startsWith(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_CANNOT_OPEN_COM")), {port})))
        << run.strErr.toStdString();
}

// Uses one profile for two runs. The first names the port as an option and must not store it; the
// second gets the port from the profile alone. Equal output shows that both reached the same
// device.
TEST(CliDevice, PortOptionLeavesTheProfileAloneAndTheProfilePortIsTheDefault)
{
    auto simulator = StartSimulator('T');
    const CliProfile profile;
    const CliResult withOption =
        RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("identify")}, profile);
    EXPECT_EQ(withOption.nExitCode, 0) << withOption.strErr.toStdString();
    // Has to be checked before the next step, which writes COMPortName into the profile itself.
    EXPECT_FALSE(profile.Read().contains("COMPortName"));

    profile.Write("[ComSettings]\nCOMPortName=" + simulator->PortPath().toUtf8() + "\n");
    const CliResult fromProfile = RunCli({QStringLiteral("identify")}, profile);
    EXPECT_EQ(fromProfile.nExitCode, 0) << fromProfile.strErr.toStdString();
    EXPECT_EQ(fromProfile.strOut, withOption.strOut);
}

namespace
{
// The columns monitor --csv names for each type: a reading's number and
// its percentage in columns of their own, the unit in the column's name.
struct ColumnsCase
{
    char type;
    QStringList header;
};

// Builds 16 columns: the time stamp, two for the input, three for each of the four outputs, and
// the status. The status follows the first output and does not stand at the end, so it has index 6
// and the second output starts at index 7.
QStringList TypeVHeader()
{
    QStringList header{QStringLiteral("timestamp"), QStringLiteral("input_value [mA]"),
                       QStringLiteral("input_percent [%]")};
    for (int k = 1; k <= 4; ++k) {
        header << QStringLiteral("output%1_value [mA]").arg(k) << QStringLiteral("output%1_percent [%]").arg(k)
               << QStringLiteral("error%1").arg(k);
        if (k == 1)
            header << QStringLiteral("status");
    }
    return header;
}

// The shared layout of the types with two outputs: time stamp, the type's own input columns, three
// columns per output, and the status last. With the four input columns of type T this gives 1 + 4
// + 6 + 1 = 12.
QStringList TwoOutputHeader(const QStringList& input)
{
    QStringList header = QStringList{QStringLiteral("timestamp")} + input;
    for (int k = 1; k <= 2; ++k)
        header << QStringLiteral("output%1_value [mA]").arg(k) << QStringLiteral("output%1_percent [%]").arg(k)
               << QStringLiteral("error%1").arg(k);
    return header << QStringLiteral("status");
}

// The first part of the column names of a live row: "input", "output1".
QString LiveColumn(int item)
{
    // Outputs count from 0 in the item numbers and from 1 in the column names. OutputValueItem(1)
    // thus gives 1 + 1 and "output2"; this relies on the items of the outputs having consecutive
    // numbers.
    return item == CParBase::kLiveInputItem ? QStringLiteral("input")
                                            : QStringLiteral("output%1").arg(item - CParBase::OutputValueItem(0) + 1);
}

// The column named name, with or without a unit.
qsizetype IndexOfColumn(const QStringList& header, const QString& name)
{
    // The bracket belongs to the prefix, so that a name matches a whole column name and not just
    // its beginning: "output1_value" finds "output1_value [mA]", but would not find
    // "output1_value_max". The result is -1 if no column fits.
    for (qsizetype i = 0; i < header.size(); ++i)
        if (header[i] == name || header[i].startsWith(name + QStringLiteral(" [")))
            return i;
    return -1;
}

// "input_value [mA]" -> "mA"; "" for a column without a unit.
QString UnitOfColumn(const QString& column)
{
    // In "input_value [mA]" the blank before the bracket is at index 11, so the text from 13 on is
    // "mA]", and dropping the last character leaves "mA".
    const qsizetype open = column.indexOf(QStringLiteral(" ["));
    return open < 0 ? QString() : column.mid(open + 2).chopped(1);
}

// The fields of a plain monitor line, by caption: "Caption: value" two
// blanks apart, after the time stamp.
std::map<QString, QString> LineFields(const QString& line)
{
    std::map<QString, QString> fields;
    const QStringList parts = line.split(QStringLiteral("  "));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // Trimming matters after an empty value. "A:   B: 5" splits at the first two blanks into
        // "A:" and " B: 5"; without trimming, the second caption would keep a leading blank and
        // not be found in the map.
        const QString part = parts[i].trimmed();
        // The first ": " separates caption and value, so later colons stay in the value. "A:" has
        // no such separator and is entered by the second branch with an empty value, which keeps a
        // field without a value distinct from a missing field.
        const qsizetype colon = part.indexOf(QStringLiteral(": "));
        if (colon > 0)
            fields[part.left(colon)] = part.mid(colon + 2);
        else if (part.endsWith(QLatin1Char(':')))
            fields[part.chopped(1)] = QString();
    }
    return fields;
}
} // namespace

// Checks the CSV output from three sides: the header against a fixed list for each type, the form
// of the values in every row, and the values against a plain line of a second run, put together
// again from number, unit and percentage.
TEST(CliMonitor, CsvPutsEveryReadingAsANumberInAColumnOfItsOwnWithItsUnitInTheHeader)
{
    const ColumnsCase cases[] = {
        {'V', TypeVHeader()},
        {'T', TwoOutputHeader({QStringLiteral("input_value [°C]"), QStringLiteral("input_percent [%]"),
                               QStringLiteral("cj_temperature [°C]"), QStringLiteral("tc_voltage [mV]")})},
        {'R', TwoOutputHeader({QStringLiteral("input_value [°C]"), QStringLiteral("input_percent [%]"),
                               QStringLiteral("rtd_resistance [Ω]")})},
        {'M', TwoOutputHeader({QStringLiteral("input_value"), QStringLiteral("input_percent [%]")})},
        {'S', TwoOutputHeader({QStringLiteral("input_value [°]"), QStringLiteral("input_percent [%]")})},
    };
    // Anchored at both ends, so "-12.5" and "4" match, while an empty field, "12.5 mA" and "1e5"
    // do not.
    const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.type));
        auto simulator = StartSimulator(c.type);
        // A held input: the text line and the rows read the same values.
        simulator->HoldInput(370000); // 37 %
        const QStringList common{QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("monitor"),
                                 QStringLiteral("--interval"), QStringLiteral("0")};
        const CliResult csv =
            RunCli(common + QStringList{QStringLiteral("--csv"), QStringLiteral("--count"), QStringLiteral("3")});
        ASSERT_EQ(csv.nExitCode, 0) << csv.strErr.toStdString();
        const QStringList lines = csv.OutLines();
        // One header line and the three readings asked for with --count.
        ASSERT_EQ(lines.size(), 4) << csv.strOut.toStdString();
        const QStringList header = CsvFields(lines[0]);
        EXPECT_EQ(header, c.header) << lines[0].toStdString();
        const CliResult text = RunCli(common + QStringList{QStringLiteral("--count"), QStringLiteral("1")});
        ASSERT_EQ(text.nExitCode, 0) << text.strErr.toStdString();
        const std::map<QString, QString> shown = LineFields(text.OutLines().value(0));
        // Every field has its caption (a type whose catalogue does not name
        // its live input too).
        EXPECT_FALSE(text.OutLines().value(0).contains(QStringLiteral("  : "))) << text.strOut.toStdString();
        auto set = CreateParameterSet(TypeOfLetter(c.type));
        for (int n = 1; n < 4; ++n) {
            const QStringList row = CsvFields(lines[n]);
            ASSERT_EQ(row.size(), header.size()) << lines[n].toStdString();
            EXPECT_TRUE(QDateTime::fromString(row[0], Qt::ISODateWithMs).isValid()) << row[0].toStdString();
            EXPECT_EQ(row[header.indexOf(QStringLiteral("status"))],
                      LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_GOOD")));
            for (qsizetype i = 1; i < header.size(); ++i) {
                // The error and status columns hold text by design and are left out of the number
                // check, as the time stamp is by starting at index 1.
                if (header[i].startsWith(QStringLiteral("error")) || header[i] == QStringLiteral("status"))
                    continue;
                // A number a spreadsheet computes with: no unit, no text.
                EXPECT_TRUE(number.match(row[i]).hasMatch()) << header[i].toStdString() << " " << row[i].toStdString();
            }
            // The same numbers the text line shows, with its units.
            const int items[] = {CParBase::kLiveInputItem, CParBase::OutputValueItem(0), CParBase::OutputValueItem(1)};
            for (int item : items) {
                const QString name = QString(LiveColumn(item));
                const qsizetype value = IndexOfColumn(header, name + QStringLiteral("_value"));
                // Index 0 is the time stamp and -1 means not found, so a value column has to lie
                // above 0.
                ASSERT_GT(value, 0) << name.toStdString();
                const QString unit = UnitOfColumn(header[value]);
                // A set may have no caption for its live input. The tool is then expected to fall
                // back to the general text for an input value, and the test looks for the field
                // under that name.
                const QString caption =
                    set->GetItemCaption(item).isEmpty()
                        ? LangParameterText(QStringLiteral("PARAMETER"), QStringLiteral("IDS_DEVINFO_INPUT_VALUE"))
                        : set->GetItemCaption(item);
                // Guards the at() below, which throws an exception for a caption that is not in
                // the map.
                ASSERT_TRUE(shown.count(caption)) << caption.toStdString() << " " << text.strOut.toStdString();
                // Relies on the percentage standing directly to the right of its value. With
                // "12.00" in a column in mA and "50.0" beside it, the plain line has to show
                // "12.00mA, 50.0%". Type M has no unit, so nothing stands between its number and
                // the comma.
                EXPECT_EQ(shown.at(caption),
                          row[value] + unit + QStringLiteral(", ") + row[value + 1] + QLatin1Char('%'))
                    << caption.toStdString();
            }
        }
    }
}

namespace
{
struct UnreadCase
{
    char type;
    int group;
    int item;            // a live register that answers no value
    const char* column;  // the column that stays empty
    const char* caption; // and the caption whose field is empty
};
} // namespace

// A register that answers without a value must give an empty field, not a zero or the value of an
// earlier reading, and the reading as a whole still succeeds. The cases cover an input, outputs, a
// value peculiar to one type, and the status.
TEST(CliMonitor, PrintsOnlyTheValuesItRead)
{
    const UnreadCase cases[] = {
        {'T', 2, 4, "output2_value", "IDS_DEVINFO_OUTPUT2_VALUE"},
        {'R', 1, 87, "rtd_resistance", "IDS_DEVINFO_RTD_RESIST"},
        {'M', 1, 4, "input_value", "IDS_DEVINFO_INPUT1_VALUE"},
        {'S', 2, 2, "output2_value", "IDS_DEVINFO_OUTPUT2_VALUE"},
        {'V', 0, 1, "status", "IDS_DEVINFO_STATUS"},
    };
    for (const UnreadCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.type));
        auto simulator = StartSimulator(c.type);
        // Stays in force for both runs below, so the CSV and the plain output are checked against
        // the same gap.
        simulator->SetEmptyAnswer(c.group, c.item, true);
        const QStringList common{QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("monitor"),
                                 QStringLiteral("--count"), QStringLiteral("1")};
        const CliResult csv = RunCli(common + QStringList{QStringLiteral("--csv")});
        ASSERT_EQ(csv.nExitCode, 0) << csv.strErr.toStdString();
        ASSERT_EQ(csv.OutLines().size(), 2);
        const QStringList header = CsvFields(csv.OutLines()[0]);
        const QStringList row = CsvFields(csv.OutLines()[1]);
        ASSERT_EQ(row.size(), header.size());
        const qsizetype empty = IndexOfColumn(header, QLatin1String(c.column));
        ASSERT_GE(empty, 0) << csv.OutLines()[0].toStdString();
        EXPECT_EQ(row[empty], QString());
        // A reading with a percentage that was not read leaves both empty.
        if (header.value(empty + 1).contains(QStringLiteral("_percent"))) {
            EXPECT_EQ(row[empty + 1], QString());
        }
        // Every live input and output the device gave has its number and
        // its percentage.
        for (const char* column : {"input_value", "output1_value", "output2_value"}) {
            const qsizetype i = IndexOfColumn(header, QLatin1String(column));
            ASSERT_GE(i, 0) << column;
            // The emptied column is left out here. If that column is no input or output value, as
            // in the cases for types R and V, all three pairs have to be numbers.
            if (i != empty) {
                bool value = false, percent = false;
                row[i].toDouble(&value);
                row[i + 1].toDouble(&percent);
                EXPECT_TRUE(value && percent)
                    << column << " " << row[i].toStdString() << " " << row[i + 1].toStdString();
            }
        }

        const CliResult text = RunCli(common);
        ASSERT_EQ(text.nExitCode, 0) << text.strErr.toStdString();
        const QString caption = LangParameterText(QStringLiteral("PARAMETER"), QString::fromLatin1(c.caption));
        const QString line = text.OutLines().value(0);
        const qsizetype at = line.indexOf(caption + QLatin1Char(':'));
        ASSERT_GE(at, 0) << line.toStdString();
        // The field's value is empty: the next field (or the line's end) follows.
        const QString after = line.mid(at + caption.size() + 2);
        EXPECT_TRUE(after.isEmpty() || after.startsWith(QStringLiteral("  "))) << line.toStdString();
    }
}

TEST(CliMonitor, PlainLinesCarryTheRowCaptions)
{
    // Type R is used because it has a value of its own, the resistance, besides the outputs and
    // the status shared with other types. The second line is examined, so the captions are known
    // to be repeated with each reading.
    auto simulator = StartSimulator('R');
    const CliResult run =
        RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("monitor"), QStringLiteral("--count"),
                QStringLiteral("2"), QStringLiteral("--interval"), QStringLiteral("0")});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    const QStringList lines = run.OutLines();
    ASSERT_EQ(lines.size(), 2);
    for (const char* caption : {"IDS_DEVINFO_RTD_RESIST", "IDS_DEVINFO_OUTPUT2_VALUE", "IDS_DEVINFO_STATUS"}) {
        const QString text = LangParameterText(QStringLiteral("PARAMETER"), QString::fromLatin1(caption));
        EXPECT_TRUE(lines[1].contains(text + QLatin1Char(':'))) << caption;
    }
}

// Uses QProcess directly because the signal has to arrive while the tool is running, whereas
// RunCli comes back with a finished result. No --count is given, so the signal is what ends the
// monitoring.
TEST(CliMonitor, InterruptEndsMonitoringWithSuccess)
{
    auto simulator = StartSimulator('V');
    const CliProfile profile;
    QProcess process;
    StartCli(process,
             {QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("monitor"), QStringLiteral("--interval"),
              QStringLiteral("50")},
             profile);
    ASSERT_TRUE(process.waitForStarted(10000));
    // Waits for one complete line, which shows that a reading has succeeded before the signal is
    // sent. The check of the state ends the loop if the tool stops early, and the ASSERT then
    // shows its error text instead of the test hanging.
    while (!process.canReadLine() && process.state() == QProcess::Running)
        process.waitForReadyRead(100);
    ASSERT_TRUE(process.canReadLine()) << process.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));
    // By default SIGINT ends a process, which QProcess reports as a crash. A normal exit with code
    // 0 shows that the tool handled the signal itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(CliMonitor, ALogThatEndsWithTheDeviceGoneEndsWithADeviceFailure)
{
    CSimOptions options;
    options.m_chType = 'M';
    // The limit lies between one reading (35) and two (70): the first is complete, the second
    // breaks off after 15 answered commands, and the third gets no answer at all. That gives one
    // good line and two failed ones.
    options.m_nNoAnswerAfter = 50; // a reading of type M takes 35 commands
    auto simulator = StartSimulator(options);
    const CliResult run =
        RunCli({QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("monitor"), QStringLiteral("--count"),
                QStringLiteral("3"), QStringLiteral("--interval"), QStringLiteral("0")});
    const QString silent = SilentOn(simulator->PortPath());
    EXPECT_EQ(run.nExitCode, 3);
    EXPECT_EQ(run.strErr.trimmed(), silent);
    // --count counts the failed readings too; each is a line with its time.
    const QStringList lines = run.OutLines();
    ASSERT_EQ(lines.size(), 3) << run.strOut.toStdString();
    EXPECT_FALSE(lines[0].endsWith(silent));
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral("  ") + silent)) << lines[i].toStdString();
        // The time stamp contains no blank, so everything before the first blank is the time. A
        // failed reading has to carry a valid one as well.
        EXPECT_TRUE(QDateTime::fromString(lines[i].section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs).isValid());
    }
}

// Differs from a device that has gone silent: here the port itself disappears and comes back. The
// run has to go on, log the gap and end with 0, because its last reading succeeded. Both output
// forms are tried, since they show a failed reading differently.
TEST(CliMonitor, RidesThroughAPulledCableAndGoesOnWhenItIsBack)
{
    for (const bool csv : {false, true}) {
        CSimOptions options;
        options.m_chType = 'V';
        options.m_nHangupAfter = 200; // within the third reading
        options.m_nReturnAfterMs = 500;
        // The returning port is a new pseudo-terminal: the link keeps its name.
        QTemporaryDir dir;
        options.m_strLink = dir.filePath(QStringLiteral("port"));
        auto simulator = StartSimulator(options);
        QStringList args{QStringLiteral("--port"),  simulator->PortPath(), QStringLiteral("monitor"),
                         QStringLiteral("--count"), QStringLiteral("20"),  QStringLiteral("--interval"),
                         QStringLiteral("100")};
        if (csv)
            args << QStringLiteral("--csv");
        const CliResult run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
        QStringList lines = run.OutLines();
        QStringList header;
        // Takes the header out of the list, so that in both forms the remaining lines are readings
        // and can be counted alike.
        if (csv && !lines.isEmpty())
            header = CsvFields(lines.takeFirst());
        // Twenty readings last two seconds at least: the port is back long
        // before the last.
        ASSERT_EQ(lines.size(), 20) << run.strOut.toStdString();
        int failed = 0;
        bool lastFailed = false;
        for (const QString& line : lines) {
            // A failed reading is a row of empty fields but for the time and
            // the status column.
            const bool failedLine =
                csv ? CsvFields(line).at(IndexOfColumn(header, QStringLiteral("input_value"))).isEmpty()
                    : !line.contains(CreateParameterSet(0)->GetItemCaption(60000) + QLatin1Char(':'));
            if (csv) {
                EXPECT_EQ(CsvFields(line).size(), header.size()) << line.toStdString();
            }
            failed += failedLine ? 1 : 0;
            // Overwritten on each pass, so after the loop it tells about the last reading alone,
            // while failed has counted them all.
            lastFailed = failedLine;
        }
        EXPECT_GE(failed, 1) << run.strOut.toStdString();
        EXPECT_FALSE(lastFailed) << run.strOut.toStdString() << run.strErr.toStdString();
        // While it is unplugged the port is told as gone, with the system's
        // reason; never as settings that could not be applied.
        const QString unquoted = QString(run.strOut).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        // The search uses the text with doubled quotation marks reduced to single ones, because
        // CSV doubles such marks inside a field and a message with a quoted name would otherwise
        // not be found there.
        EXPECT_TRUE(
            unquoted.contains(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_COM_GONE")), {options.m_strLink})))
            << run.strOut.toStdString();
        EXPECT_FALSE(run.strOut.contains(LangMessage(QStringLiteral("IDS_MSG_CANNOT_COM_SETTING"))))
            << run.strOut.toStdString();
    }
}

TEST(CliMonitor, InterruptEndsAReadingOfASlowDeviceAtOnce)
{
    CSimOptions options;
    options.m_chType = 'V';
    // Each byte well within the read time-out: a first reading takes far
    // more than a minute.
    options.m_nSplitBytesMs = TestTimes::ReadTimeouts(0.3);
    auto simulator = StartSimulator(options);
    const CliProfile profile;
    QProcess process;
    StartCli(process, {QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("monitor")}, profile);
    ASSERT_TRUE(process.waitForStarted(10000));
    // Polls for up to 500 * 20 ms = 10 seconds until three commands have arrived. The signal then
    // falls in the middle of a reading, not before the port is open or between two readings.
    for (int i = 0; i < 500 && simulator->CommandCount() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(simulator->CommandCount(), 3u) << process.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    // Without the interrupt the reading would run on for minutes.
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(CliMonitor, AnOutputThatCannotBeWrittenEndsTheRunWithAFileFailure)
{
    auto simulator = StartSimulator('V');
    const CliProfile profile;
    QProcess process;
    // On Linux /dev/full can be opened but fails each write as if the disk were full. The
    // redirection has to be set before the process starts. Since no --count is given, the tool has
    // to notice the failure and end by itself within the wait below.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    StartCli(process, {QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("monitor")}, profile);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 4);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(English("IDS_CLI_CANNOT_WRITE_OUTPUT")));
}

TEST(CliUsage, WrongCommandLinesExitWithTwo)
{
    // The cases cover, among others, no command at all, an unknown command or option, missing or
    // surplus files, options that do not belong to the command, an option without its value, and
    // values that are no number or out of range. No simulator is needed, because each has to fail
    // before a device is involved.
    const QStringList cases[] = {
        {},
        {QStringLiteral("bogus")},
        {QStringLiteral("upload")},
        {QStringLiteral("download"), QStringLiteral("a.cfg"), QStringLiteral("b.cfg")},
        {QStringLiteral("ports"), QStringLiteral("--csv")},
        {QStringLiteral("upload"), QStringLiteral("--verify"), QStringLiteral("a.cfg")},
        {QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral("ports")},
        {QStringLiteral("monitor"), QStringLiteral("--count"), QStringLiteral("0")},
        {QStringLiteral("monitor"), QStringLiteral("--interval"), QStringLiteral("soon")},
        {QStringLiteral("identify"), QStringLiteral("--port")},
        {QStringLiteral("--frobnicate"), QStringLiteral("ports")},
        {QStringLiteral("help"), QStringLiteral("bogus")},
        {QStringLiteral("report")},
        {QStringLiteral("report"), QStringLiteral("settings.txt")},
        {QStringLiteral("report"), QStringLiteral("--file")},
        {QStringLiteral("upload"), QStringLiteral("--no-backup"), QStringLiteral("a.cfg")},
        {QStringLiteral("compare"), QStringLiteral("--compare"), QStringLiteral("b.cfg"), QStringLiteral("a.cfg")},
    };
    for (const QStringList& args : cases) {
        const CliResult run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        // The complaint goes to standard error and leaves standard output empty, so a script that
        // reads the output does not take an error text for data.
        EXPECT_TRUE(run.strOut.isEmpty()) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.strErr.trimmed().endsWith(English("IDS_CLI_TRY_HELP"))) << run.strErr.toStdString();
    }
    EXPECT_TRUE(RunCli({QStringLiteral("bogus")}).strErr.startsWith(English("IDS_CLI_ERR_UNKNOWN_COMMAND", {"bogus"})));
}

TEST(CliUsage, HelpListsEveryCommandAndTheExitCodes)
{
    for (const char* option : {"--help", "-h"}) {
        const CliResult run = RunCli({QString::fromLatin1(option)});
        EXPECT_EQ(run.nExitCode, 0) << option;
        EXPECT_EQ(run.strOut.trimmed(), English("IDS_CLI_USAGE"));
        // The blanks around the name make it match as an entry of the command list: "report" is
        // not found merely because "ports" or a longer word contains some of its letters.
        for (const char* command : {"ports", "identify", "monitor", "upload", "download", "compare", "report", "help"})
            EXPECT_TRUE(run.strOut.contains(QStringLiteral("  ") + QLatin1String(command) + QLatin1Char(' ')))
                << command;
    }
    const CliResult topic = RunCli({QStringLiteral("help"), QStringLiteral("download")});
    EXPECT_EQ(topic.nExitCode, 0);
    EXPECT_EQ(topic.strOut.trimmed(),
              English("IDS_CLI_HELP_DOWNLOAD") + QLatin1Char('\n') + English("IDS_CLI_HELP_WHOLE_TABLES"));
    EXPECT_TRUE(topic.strOut.contains(QLatin1String("--verify")));
    // Only the commands that read a device's tables take --whole-tables.
    for (const char* command : {"upload", "compare", "report", "batch", "monitor", "identify"})
        EXPECT_EQ(
            RunCli({QStringLiteral("help"), QLatin1String(command)}).strOut.contains(QLatin1String("--whole-tables")),
            qstrcmp(command, "monitor") != 0 && qstrcmp(command, "identify") != 0)
            << command;
    // The two ways to ask for help on a command have to give the same text, even though download
    // is given here without the file it otherwise needs.
    EXPECT_EQ(RunCli({QStringLiteral("download"), QStringLiteral("--help")}).strOut, topic.strOut);
}

// The language can come from the option, in either of its two spellings, or from the profile, and
// the option wins over the profile. The expected texts are read from the same language file that
// the tool uses.
TEST(CliLanguage, JapaneseTextsByOptionOrByTheProfile)
{
    CResourceDatabase japanese;
    japanese.Load(QStringLiteral("Japanese.lng"));
    const QString usage = CliText(japanese, "IDS_CLI_USAGE");
    ASSERT_FALSE(usage.isEmpty());
    // If the Japanese text were missing or equal to the English one, the comparisons below could
    // pass without the language having been switched.
    ASSERT_NE(usage, English("IDS_CLI_USAGE"));

    const CliResult help = RunCli({QStringLiteral("--lang"), QStringLiteral("ja"), QStringLiteral("--help")});
    EXPECT_EQ(help.nExitCode, 0);
    EXPECT_EQ(help.strOut.trimmed(), usage);

    const CliResult error = RunCli({QStringLiteral("--lang=ja"), QStringLiteral("upload")});
    EXPECT_EQ(error.nExitCode, 2);
    EXPECT_TRUE(error.strErr.startsWith(CliText(japanese, "IDS_CLI_ERR_MISSING_FILE", {"upload"})))
        << error.strErr.toStdString();

    const CliProfile profile;
    profile.Write("[Lang]\nNumber=1\n");
    EXPECT_EQ(RunCli({QStringLiteral("--help")}, profile).strOut.trimmed(), usage);
    // The profile still selects Japanese at this point, so English output shows that the option
    // takes precedence.
    EXPECT_EQ(
        RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("--help")}, profile).strOut.trimmed(),
        English("IDS_CLI_USAGE"));
}

// As the settings dialog lists them: the ports that exist, then each of the
// sixteen defaults that none of them stands for, every one by its device
// file and with its name in one form.
TEST(CliPorts, ListsEveryDefaultPortOnceByItsDeviceFile)
{
    const CliResult run = RunCli({QStringLiteral("ports")});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    const QStringList lines = run.OutLines();
    // A minimum and not an exact number: the sixteen defaults are listed whether or not the
    // machine has them, and ports that exist beyond those come on top.
    ASSERT_GE(lines.size(), 16);
    QStringList paths;
    for (int n = 0; n < lines.size(); ++n) {
        // A line has three fields separated by tabs: a running number from 0 without gaps, the
        // device file and the displayed name.
        const QStringList fields = lines[n].split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 3) << lines[n].toStdString();
        EXPECT_EQ(fields[0], QString::number(n));
        EXPECT_FALSE(fields[2].isEmpty());
        EXPECT_TRUE(fields[1].startsWith(QStringLiteral("/dev/"))) << lines[n].toStdString();
        const QRegularExpressionMatch builtIn =
            QRegularExpression(QStringLiteral("^/dev/ttyS(\\d+)$")).match(fields[1]);
        // The COM number is one higher than the number of the device file, so /dev/ttyS0 has to
        // appear as "COM1 (ttyS0)". Ports of other kinds only need a name that is not empty.
        if (builtIn.hasMatch()) {
            EXPECT_EQ(fields[2],
                      QStringLiteral("COM%1 (ttyS%2)").arg(builtIn.captured(1).toInt() + 1).arg(builtIn.captured(1)))
                << lines[n].toStdString();
        }
        paths << fields[1];
    }
    // Covers /dev/ttyS0 to /dev/ttyS15. A count of exactly 1 catches both a default that was left
    // out and one listed twice, once as an existing port and once as a default.
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(paths.count(QStringLiteral("/dev/ttyS%1").arg(n - 1)), 1) << n;
}

TEST(Cli, ABrokenLanguageFileIsNamedWithItsReasonOnStandardErrorAndEndsWithFour)
{
    // The tool beside a language file of its own: missing, empty, cut
    // short, or of another kind.
    QTemporaryDir dir;
    // The tool looks for its language files beside itself, so a copy in a folder of its own can be
    // given a broken one without touching the file that the other tests use.
    const QString tool = dir.filePath(QStringLiteral("orvanto-cli"));
    ASSERT_TRUE(QFile::copy(CliExecutable(), tool));
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::permissions(CliExecutable())));
    QFile english(QCoreApplication::applicationDirPath() + QStringLiteral("/English.lng"));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    // The intact file supplies the bytes for the truncated case. Its first third lacks the closing
    // root element, so it cannot be well-formed XML, whatever the exact place of the cut.
    const QByteArray good = english.readAll();
    const struct
    {
        const char* pszName;
        bool bPresent;
        QByteArray bytes;
        const char* pszReason;
    } cases[] = {
        {"missing", false, {}, "The file cannot be opened: No such file or directory."},
        {"empty", true, {}, "The file is empty."},
        {"truncated", true, good.left(good.size() / 3), "The file is not well-formed XML: "},
        {"wrong root", true, "<?xml version=\"1.0\"?><html/>", "the root element is <html>, not <root>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QString path = dir.filePath(QStringLiteral("English.lng"));
        // The path is the same in each round, so the file of the round before is removed first,
        // and a case marked as not present finds no file.
        QFile::remove(path);
        if (c.bPresent) {
            // The inner block closes the file and so flushes its contents before the tool is
            // started.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        QProcess process;
        const CliProfile profile;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the tool at an empty profile, so the settings of the user who runs the tests play
        // no part. The process is set up by hand because the copied tool has to be started here
        // instead of the usual one.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.Folder());
        process.setProcessEnvironment(env);
        process.start(tool, {QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("ports")});
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 4) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String("English.lng"))) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.pszReason))) << err.toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
}
