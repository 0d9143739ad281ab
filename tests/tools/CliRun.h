#pragma once

// Running orvanto-cli as a user runs it: a child process with its own
// profile and data folders, talking to a simulated transmitter over a
// pseudo-terminal.
#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "devsim/DeviceSimulator.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/SetComparison.h"
#include "platform/AppProfile.h"
#include "platform/MessageFormat.h"
#include "support/TestSupport.h"
#include "support/TestTimes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace clitest
{
struct CliResult
{
    int nExitCode = -1;
    bool bNormalExit = false;
    QString strOut;
    QString strErr;

    QStringList OutLines() const { return strOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// A private profile folder for the child, so it neither reads nor writes
// the user's (or another test's) settings, and a private data folder for
// its backups.
class CliProfile
{
public:
    // The child's waits, a fraction of the program's own as the tests' are;
    // a test whose device is slow on purpose gives its child longer ones.
    double m_dTimeScale = TestTimes::Scale();

    CliProfile() { EXPECT_TRUE(m_dir.isValid()); }
    QString Folder() const { return m_dir.path(); }
    QString DataFolder() const { return m_dir.filePath(QStringLiteral("data")); }
    // Where the child keeps the backups of a model.
    QString BackupFolder(const QString& model) const
    {
        return DataFolder() + QStringLiteral("/Vesnari/ORVANTO/backups/") + model;
    }
    QString ProfileFile() const { return m_dir.filePath(QStringLiteral("Vesnari/ORVANTO.conf")); }
    void Write(const QByteArray& text) const
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("Vesnari")));
        QFile file(ProfileFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray Read() const
    {
        QFile file(ProfileFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

inline QString CliExecutable()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orvanto-cli");
}

// Starts program (the tool, or a shell that runs it) with the profile's folders.
inline void StartWithProfile(QProcess& process, const QString& program, const QStringList& args,
                             const CliProfile& profile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.Folder());
    env.insert(QStringLiteral("XDG_DATA_HOME"), profile.DataFolder());
    env.insert(QLatin1String(CWaitTimes::kTimeScaleVariable), QString::number(profile.m_dTimeScale));
    process.setProcessEnvironment(env);
    process.start(program, args);
}

inline void StartCli(QProcess& process, const QStringList& args, const CliProfile& profile)
{
    StartWithProfile(process, CliExecutable(), args, profile);
}

// Waits for a started run of the tool and collects what it did.
inline CliResult FinishCli(QProcess& process, const QStringList& args)
{
    CliResult result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "orvanto-cli did not finish: " << args.join(QLatin1Char(' ')).toStdString();
        return result;
    }
    result.nExitCode = process.exitCode();
    result.bNormalExit = process.exitStatus() == QProcess::NormalExit;
    result.strOut = QString::fromUtf8(process.readAllStandardOutput());
    result.strErr = QString::fromUtf8(process.readAllStandardError());
    return result;
}

inline CliResult RunCli(const QStringList& args, const CliProfile& profile)
{
    QProcess process;
    StartCli(process, args, profile);
    return FinishCli(process, args);
}

inline CliResult RunCli(const QStringList& args)
{
    const CliProfile profile;
    return RunCli(args, profile);
}

// orvanto-cli run by a shell that limits the size of the files it writes
// to blocks of 512 bytes (ulimit -f), as a full disk or a quota would.
inline CliResult RunCliWithFileSizeLimit(int blocks, const QStringList& args)
{
    const CliProfile profile;
    QProcess process;
    StartWithProfile(process, QStringLiteral("/bin/sh"),
                     QStringList{QStringLiteral("-c"), QStringLiteral("ulimit -f %1; exec \"$0\" \"$@\"").arg(blocks),
                                 CliExecutable()} +
                         args,
                     profile);
    return FinishCli(process, args);
}

inline std::unique_ptr<CDeviceSimulator> StartSimulator(const CSimOptions& options)
{
    auto simulator = std::make_unique<CDeviceSimulator>(options);
    QString error;
    EXPECT_TRUE(simulator->Start(&error)) << error.toStdString();
    return simulator;
}

inline std::unique_ptr<CDeviceSimulator> StartSimulator(char type)
{
    CSimOptions options;
    options.m_chType = type;
    return StartSimulator(options);
}

// Reads every setting of the simulated device as the program does, over
// the port the child used (it is closed again before the next child runs).
inline std::unique_ptr<CParBase> UploadDirectly(const CDeviceSimulator& simulator)
{
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), simulator.PortPath());
    CCommInterface comm;
    comm.Connect();
    CDeviceInterface device;
    device.m_pComm = &comm;
    device.UploadSettings(0x0F00);
    std::unique_ptr<CParBase> set = std::move(device.m_pParSet);
    set->SetProgressSink(nullptr);
    return set;
}

inline std::vector<std::pair<int, QString>> SettingStrings(const CParBase& set)
{
    std::vector<std::pair<int, QString>> strings;
    set.WalkRows([&](int item) { strings.emplace_back(item, set.GetItemString(item)); });
    return strings;
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline int TypeOfLetter(char letter)
{
    return static_cast<int>(QByteArrayView("VTRMS").indexOf(letter));
}

inline QString CliText(const CResourceDatabase& db, const char* key, std::initializer_list<CFormatArg> args = {})
{
    return FormatMessageText(db.GetText(QString::fromLatin1(key)), args);
}

inline QString English(const char* key, std::initializer_list<CFormatArg> args = {})
{
    return FormatMessageText(LangText(QString::fromLatin1(key)), args);
}

// What the tool says of a silent device on port.
inline QString SilentOn(const QString& port)
{
    return English("IDS_CLI_NO_ANSWER_ON", {port});
}

// The lines a download prints before it writes into a device holding
// device: the rows that will change, as compare prints them, and their count.
inline QStringList ChangeLines(const CParBase& device, const CParBase& file)
{
    const COMPARERESULT result = CompareParameterSets(device, file, 0x0F00);
    QStringList lines;
    for (const COMPAREROW& row : result.vecRows)
        if (row.bDiffers)
            lines << English("IDS_CLI_DIFFERENCE",
                             {row.strSectionName, row.strCaption, row.strFirstText, row.strSecondText});
    lines << DownloadChangeText(result);
    return lines;
}

// The command line a message gives for the device on port ("orvanto-cli
// --port PORT" and the command's words).
inline QString ToolCommand(const QString& port, const QString& words)
{
    return QStringLiteral("orvanto-cli --port ") + port + QLatin1Char(' ') + words;
}

// The lines that end the message of a download cut short while it wrote
// file into the device on port: it may hold part of the file, whether it is
// back in normal operation, and its backup (empty: none was taken).
inline QStringList PartWrittenLines(const QString& file, const QString& port, const QString& backup,
                                    bool backInNormalOperation)
{
    QStringList lines{English("IDS_CLI_PART_WRITTEN", {file})};
    lines << (backInNormalOperation
                  ? English("IDS_CLI_BACK_IN_NORMAL_OPERATION")
                  : English("IDS_CLI_MAY_BE_IN_SETTING_MODE", {ToolCommand(port, QStringLiteral("normal"))}));
    lines << (backup.isEmpty() ? English("IDS_CLI_NO_BACKUP_TAKEN")
                               : English("IDS_CLI_RESTORE_FROM_BACKUP",
                                         {backup, ToolCommand(port, QStringLiteral("download ") + backup)}));
    return lines;
}

// The rows of a CSV text (CR LF between rows), quoted line breaks kept in
// their fields; a last row without a line end counts too.
inline std::vector<QStringList> ParseCsv(const QString& text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!row.isEmpty() || !field.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

using TestSupport::FirstModeWrite;

// What a download sends to a fresh simulated transmitter: the commands
// before its writing begins, and all of them.
struct DownloadCommands
{
    size_t nBeforeWriting = 0;
    size_t nTotal = 0;
};

// Runs "download OPTIONS FILE" into a fresh simulated transmitter of type
// and counts its commands, so a test can make a device fall silent inside
// a chosen step.
inline DownloadCommands CountDownloadCommands(char type, const QString& file, const QStringList& options = {})
{
    auto simulator = StartSimulator(type);
    const CliProfile profile;
    const CliResult run =
        RunCli(QStringList{QStringLiteral("--port"), simulator->PortPath(), QStringLiteral("download")} + options +
                   QStringList{file},
               profile);
    EXPECT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    const std::vector<QByteArray> commands = simulator->Commands();
    return {FirstModeWrite(commands), commands.size()};
}

// The line (from 1) of the text file path that starts with start; 0 when
// none does.
inline int LineStartingWith(const QString& path, const QString& start)
{
    const QStringList lines = QString::fromUtf8(ReadFile(path)).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(start))
            return static_cast<int>(i + 1);
    return 0;
}

// The warning of a table of a type V parameter file whose third point
// (40 %) lies below its second (50 %), the X of that point at line of path.
inline QString FallingTableWarning(int line, const QString& path)
{
    const QString point = FormatMessageText(
        LangMessage(QStringLiteral("IDS_MSG_TABLE_NOT_RISING")),
        {LangText(QStringLiteral("IDS_SEC7")), 3, QStringLiteral("40.00"), 2, QStringLiteral("50.00")});
    return English("IDS_CLI_TABLE_NOT_RISING", {line, path, point});
}

// Splits one CSV line with quoted fields.
inline QStringList CsvFields(const QString& line)
{
    const std::vector<QStringList> rows = ParseCsv(line);
    return rows.empty() ? QStringList{QString()} : rows.front();
}
} // namespace clitest
