#include "CliTool.h"

#include "CliTable.h"
#include "DeviceSteps.h"
#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "device/LiveRecord.h"
#include "language/ResourceDatabase.h"
#include "link/ComPortList.h"
#include "link/ComSettings.h"
#include "link/CommInterface.h"
#include "link/SerialIO.h"
#include "parameters/Catalogue.h"
#include "parameters/SetComparison.h"
#include "platform/Exception.h"
#include "platform/PrintableText.h"
#include "platform/SerialPort.h"
#include "platform/StopSignals.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

// Static because a signal handler, which cannot capture an object, has to reach it. Monitor clears
// it, its handler sets it, and both the polling loop and the serial reads watch it.
std::atomic<bool> CCliTool::s_bInterrupted{false};

namespace
{
// Every setting the program transfers: the channel bits of all four channels.

struct HelpRow
{
    const char* command;
    const char* key;
};

const HelpRow kHelp[] = {
    {"", "IDS_CLI_USAGE"},
    {"ports", "IDS_CLI_HELP_PORTS"},
    {"identify", "IDS_CLI_HELP_IDENTIFY"},
    {"monitor", "IDS_CLI_HELP_MONITOR"},
    {"upload", "IDS_CLI_HELP_UPLOAD"},
    {"download", "IDS_CLI_HELP_DOWNLOAD"},
    {"normal", "IDS_CLI_HELP_NORMAL"},
    {"compare", "IDS_CLI_HELP_COMPARE"},
    {"report", "IDS_CLI_HELP_REPORT"},
    {"table", "IDS_CLI_HELP_TABLE"},
    {"batch", "IDS_CLI_HELP_BATCH"},
    {"plan", "IDS_CLI_HELP_PLAN"},
    {"settings", "IDS_CLI_HELP_SETTINGS"},
    {"check", "IDS_CLI_HELP_CHECK"},
    {"help", "IDS_CLI_HELP_HELP"},
};

// The link's messages that name no port, and the tool's texts that say the
// same of the port this run uses.
struct PortMessageRow
{
    const char* link;
    const char* tool;
};

const PortMessageRow kPortMessages[] = {
    {"IDS_MSG_GICOMMAND_NOT_RESPONDING", "IDS_CLI_NO_ANSWER_ON"},
    {"IDS_MSG_INVALID_G_RESPONSE", "IDS_CLI_BAD_G_ANSWER_ON"},
    {"IDS_MSG_INVALID_I_RESPONSE", "IDS_CLI_BAD_I_ANSWER_ON"},
    {"IDS_MSG_INVALID_D_RESPONSE", "IDS_CLI_BAD_D_ANSWER_ON"},
    {"IDS_MSG_CANNOT_COM_SETTING", "IDS_CLI_CANNOT_SET_LINE_ON"},
};

// Reads the live values and device information into set, as a status poll
// that reads everything; the mutex is held.
void ReadLiveValues(CCommInterface& comm, CParBase& set)
{
    set.m_bDeviceSide = true;
    set.ForgetLiveValues();
    for (int k = 0; k < set.LiveOutputCount(); ++k)
        set.Upload(comm, CParBase::kLiveOutputSection + k);
    set.Upload(comm, CParBase::kLiveInputSection);
}

// Restores the calling thread's abort flag when it goes.
class CThreadAbortFlag
{
public:
    explicit CThreadAbortFlag(const std::atomic<bool>* flag) { CSerialIO::SetThreadAbortFlag(flag); }
    ~CThreadAbortFlag() { CSerialIO::SetThreadAbortFlag(nullptr); }
    CThreadAbortFlag(const CThreadAbortFlag&) = delete;
    CThreadAbortFlag& operator=(const CThreadAbortFlag&) = delete;
};
} // namespace

QString OtherModelText(const QString& filePath, const CParBase& file, const QString& port, int deviceType)
{
    return CliText("IDS_CLI_PLAN_OTHER_MODEL",
                   {filePath, file.m_strModel, port, CreateParameterSet(deviceType)->m_strModel});
}

// The type is an index into the letters: 0 gives "V", 2 gives "R", and -1 gives "?". The upper
// bound is kTypeCount, not the length of the string, so a further type needs its letter here as
// well.
QString TypeLetter(int type)
{
    static const char kLetters[] = "VTRMS";
    return type >= 0 && type < CDeviceType::kTypeCount ? QString(QLatin1Char(kLetters[type])) : QStringLiteral("?");
}

CCliTool::CCliTool(const CCliOptions& options, QTextStream& out, QTextStream& err)
    : m_options(options), m_out(out), m_err(err)
{
}

CCliTool::~CCliTool() = default;

MONITORLOG::MONITORLOG() = default;
MONITORLOG::~MONITORLOG() = default;

QString CCliTool::UsageText(const QString& command)
{
    for (const HelpRow& row : kHelp) {
        if (command != QLatin1String(row.command))
            continue;
        QString text = CliText(row.key);
        if (CommandReadsTables(command))
            text += QLatin1Char('\n') + CliText("IDS_CLI_HELP_WHOLE_TABLES");
        return text;
    }
    return {};
}

int CCliTool::Run()
{
    int code = kCliExitOk;
    const QString& command = m_options.m_strCommand;
    // A command that writes into a device is not ended by SIGINT, SIGTERM
    // or SIGHUP: the signal ends its reads, and every device it was writing
    // is returned to normal operation before the run ends and says so. The
    // return itself (normal) runs to its end.
    std::optional<CStopSignals> stopSignals;
    std::optional<CThreadAbortFlag> abortFlag;
    if (CommandWritesToDevice(m_options)) {
        stopSignals.emplace();
        if (command == QLatin1String("download")) {
            m_pAbortFlag = &CStopSignals::Flag();
            abortFlag.emplace(m_pAbortFlag);
        }
    }
    try {
        if (command == QLatin1String("help"))
            code = Help();
        else if (m_options.m_bHelp)
            m_out << UsageText(command) << '\n';
        else if (command == QLatin1String("ports"))
            code = Ports();
        else if (command == QLatin1String("identify"))
            code = Identify();
        else if (command == QLatin1String("monitor"))
            code = Monitor();
        else if (command == QLatin1String("upload"))
            code = Upload();
        else if (command == QLatin1String("download"))
            code = Download();
        else if (command == QLatin1String("normal"))
            code = Normal();
        else if (command == QLatin1String("compare"))
            code = Compare();
        else if (command == QLatin1String("report"))
            code = Report();
        else if (command == QLatin1String("table"))
            code = Table();
        else if (command == QLatin1String("batch"))
            code = Batch();
        else if (command == QLatin1String("plan"))
            code = Plan();
        else if (command == QLatin1String("settings"))
            code = Settings();
        else if (command == QLatin1String("check"))
            code = Check();
        else
            throw CCliFailure(kCliExitUsage, CliText("IDS_CLI_ERR_UNKNOWN_COMMAND", {command}));
    } catch (const CCliFailure& failure) {
        m_out.flush();
        m_err << ForTerminal(failure.m_strText) << '\n';
        m_err.flush();
        return failure.m_nExitCode;
    }
    m_out.flush();
    return code;
}

QString CCliTool::ForTerminal(const QString& text) const
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line = PrintableText(line);
        if (m_strPortName.isEmpty())
            continue;
        for (const PortMessageRow& row : kPortMessages)
            if (line == LangMessage(QString::fromLatin1(row.link)))
                line = CliText(row.tool, {m_strPortName});
    }
    return lines.join(QLatin1Char('\n'));
}

int CCliTool::Help()
{
    // An empty name selects the general usage. That is the case for "--help" alone and for "help"
    // without a topic, while "help upload" gives the text of upload.
    m_out << UsageText(m_options.m_bHelp ? QString() : m_options.m_strArgument) << '\n';
    return kCliExitOk;
}

int CCliTool::Ports()
{
    // One form for every line: the device file to pass to --port, and the
    // readable name. The default ports stand for built-in ports that may not
    // exist; they are named as an existing built-in port is ("COM2 (ttyS1)").
    const CComPortList list;
    for (int position = 0; position < list.GetCount(); ++position) {
        const QString file = SerialDevicePath(list.GetPath(position));
        QString name = list.GetDisplayName(position);
        if (position >= list.GetPresentCount()) {
            QString number = list.GetPath(position);
            number.remove(QStringLiteral("\\\\.\\"));
            name = QStringLiteral("%1 (%2)").arg(number, QFileInfo(file).fileName());
        }
        m_out << position << '\t' << file << '\t' << name << '\n';
    }
    return kCliExitOk;
}

void CCliTool::OpenLink()
{
    CComSettings settings;
    settings.Load();
    if (!m_options.m_strPort.isEmpty()) {
        // For this run only: the user's profile keeps its port.
        settings.m_strCOMPortName = m_options.m_strPort;
        settings.m_strCOMPortDisplayName = m_options.m_strPort;
    }
    if (settings.m_strCOMPortDisplayName.isEmpty())
        settings.m_strCOMPortDisplayName = settings.m_strCOMPortName;
    settings.m_bReadWholeTables = settings.m_bReadWholeTables || m_options.m_bWholeTables;
    m_pComm = std::make_unique<CCommInterface>();
    m_strPortName = settings.m_strCOMPortName;
    DevicePhase([&] { m_pComm->Connect(settings); });
}

CDeviceSteps CCliTool::Steps()
{
    return CDeviceSteps(
        *m_pComm, m_out,
        [this](CDeviceInterface& device, const char* labelKey, const std::function<void()>& operation) {
            RunTransfer(device, labelKey, operation);
        },
        m_strPortName, m_pAbortFlag, [this](EDownloadStep step, int percent) { ShowDownloadStep(step, percent); });
}

void CCliTool::ShowDownloadStep(EDownloadStep step, int percent)
{
    if (!m_bShowProgress)
        return;
    // A step that begins ends the bar of the one before.
    if (step != m_eShownStep && m_nShownPercent >= 0) {
        m_err << '\n';
        m_nShownPercent = -1;
    }
    m_eShownStep = step;
    const QString label = CDeviceSteps::StepText(step);
    if (percent < 0 || percent == m_nShownPercent || label.isEmpty()) {
        m_err.flush();
        return;
    }
    m_err << '\r' << CliText("IDS_CLI_PROGRESS", {label, percent});
    m_err.flush();
    m_nShownPercent = percent;
}

// For callers that already hold the link's mutex, as Identify and PollOnce do; IdentifyDevice is
// for those that do not.
int CCliTool::IdentifyLocked(QString* identity)
{
    return Steps().IdentifyLocked(identity);
}

int CCliTool::IdentifyDevice(QString* identity)
{
    return Steps().Identify(identity);
}

int CCliTool::Identify()
{
    OpenLink();
    QString identity;
    std::unique_ptr<CParBase> set;
    {
        std::scoped_lock lock(m_pComm->m_mutex);
        set = CreateParameterSet(IdentifyLocked(&identity));
        DevicePhase([&] { ReadLiveValues(*m_pComm, *set); });
    }
    // The device's own texts may hold anything, control characters too.
    auto field = [&](const QString& label, const QString& value) {
        m_out << CliText("IDS_CLI_FIELD", {label, PrintableText(value)}) << '\n';
    };
    field(CliText("IDS_CLI_LABEL_MODEL_CODE"), set->m_strModel);
    field(CliText("IDS_CLI_LABEL_TYPE"), TypeLetter(set->m_nType));
    field(CliText("IDS_CLI_LABEL_IDENTITY"), identity);
    // The model and software texts, where the device gave them.
    for (int item : {CParBase::kModelItem, CParBase::kVersionItem})
        if (!set->GetItemString(item).isEmpty())
            field(set->GetItemCaption(item), set->GetItemString(item));
    return kCliExitOk;
}

int CCliTool::Monitor()
{
    // Ctrl+C and SIGTERM end the run within a second: the handler also ends
    // the reads of a poll under way (no SA_RESTART, and the reads' abort flag).
    s_bInterrupted = false;
    struct sigaction action = {};
    action.sa_handler = [](int) { CCliTool::s_bInterrupted = true; };
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    CSerialIO::SetThreadAbortFlag(&s_bInterrupted);
    struct AbortFlagReset
    {
        ~AbortFlagReset() { CSerialIO::SetThreadAbortFlag(nullptr); }
    } reset;

    MONITORLOG log;
    QString lastFailure;
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(m_options.m_nIntervalMs);
    for (int poll = 0; m_options.m_nCount < 0 || poll < m_options.m_nCount; ++poll) {
        const Clock::time_point start = Clock::now();
        if (s_bInterrupted)
            break;
        lastFailure = PollOnce(log);
        if (s_bInterrupted)
            break;
        const QString stamp = CLiveRecord::Stamp(QDateTime::currentDateTimeUtc());
        if (!lastFailure.isEmpty())
            WriteFailedPoll(stamp, lastFailure, log);
        else
            WritePoll(stamp, log);
        if (m_options.m_nCount >= 0 && poll + 1 >= m_options.m_nCount)
            break;
        while (!s_bInterrupted && Clock::now() - start < interval)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A log that ends with the device gone says so in its exit code.
    if (!lastFailure.isEmpty() && !s_bInterrupted)
        throw CCliFailure(kCliExitDevice, lastFailure);
    return kCliExitOk;
}

QString CCliTool::PollOnce(MONITORLOG& log)
{
    try {
        // A port that cannot be opened is a reading that found no device,
        // as a pulled cable is: one that does not exist yet may be plugged
        // in while the log runs.
        if (!m_pComm || !m_pComm->IsOpen())
            OpenLink();
        std::scoped_lock lock(m_pComm->m_mutex);
        QString identity;
        const int type = IdentifyLocked(&identity);
        if (!log.pSet) {
            log.pSet = CreateParameterSet(type);
            log.vecItems = CLiveRecord::LiveItems(*log.pSet);
        } else if (type != log.pSet->m_nType) {
            // Another model has other columns: this log ends here.
            throw CCliFailure(kCliExitDevice, CliText("IDS_CLI_DEVICE_CHANGED"));
        }
        DevicePhase([&] { ReadLiveValues(*m_pComm, *log.pSet); });
    } catch (const CCliFailure& failure) {
        if (failure.m_nExitCode != kCliExitDevice || failure.m_strText == CliText("IDS_CLI_DEVICE_CHANGED"))
            throw;
        // As the program's window does: the device is offline for this
        // poll, the next one tries again. The link is renewed for it.
        if (m_pComm) {
            try {
                m_pComm->Reopen();
            } catch (const CException&) {
                // The port is gone for now; the next poll fails and says so.
            }
        }
        // One line per reading, whatever the message holds.
        return ForTerminal(failure.m_strText).split(QLatin1Char('\n')).join(QLatin1Char(' '));
    }
    if (m_options.m_bCsv) {
        // The header names the units of the first reading; rows in other
        // units would not fit it, and this log ends.
        QString was, now;
        if (!log.pRecord) {
            log.pRecord = std::make_unique<CLiveRecord>(*log.pSet);
            WriteLine(log.pRecord->Header());
        } else if (!log.pRecord->Fits(*log.pSet, &was, &now)) {
            throw CCliFailure(kCliExitDevice, CliText("IDS_CLI_UNITS_CHANGED", {was, now}));
        }
    }
    return {};
}

void CCliTool::WritePoll(const QString& stamp, const MONITORLOG& log)
{
    if (m_options.m_bCsv) {
        WriteLine(log.pRecord->Row(stamp, *log.pSet));
        return;
    }
    QStringList fields;
    for (int item : log.vecItems)
        fields << CliText("IDS_CLI_FIELD",
                          {CLiveRecord::Caption(*log.pSet, item), PrintableText(log.pSet->GetItemString(item))});
    WriteLine(stamp + QStringLiteral("  ") + fields.join(QStringLiteral("  ")));
}

void CCliTool::WriteFailedPoll(const QString& stamp, const QString& failure, const MONITORLOG& log)
{
    if (!m_options.m_bCsv) {
        WriteLine(stamp + QStringLiteral("  ") + failure);
        return;
    }
    if (!log.pRecord) {
        // No header yet (the model and its units are not known): the rows
        // would not fit it.
        m_err << stamp << "  " << failure << '\n';
        m_err.flush();
        return;
    }
    // An empty row whose status column says why.
    WriteLine(log.pRecord->FailedRow(stamp, failure));
}

void CCliTool::WriteLine(const QString& line)
{
    m_out << line << '\n';
    // Flushed line by line, so that a reader sees each poll at once and a write error shows up at
    // the line that caused it. The m_outputFailed hook is optional and adds a check beyond the
    // stream's own status.
    m_out.flush();
    // A log nobody receives is not a success (a full disk, a closed pipe).
    if (m_out.status() != QTextStream::Ok || (m_outputFailed && m_outputFailed()))
        throw CCliFailure(kCliExitFile, CliText("IDS_CLI_CANNOT_WRITE_OUTPUT"));
}

void CCliTool::RunTransfer(CDeviceInterface& device, const char* labelKey, const std::function<void()>& operation)
{
    const QString label = LangMessage(QString::fromLatin1(labelKey));
    std::future<void> done;
    {
        // The stop signals reach this thread, which shows the progress; the
        // transfer's reads end on the abort flag instead.
        const CStopSignals::CBlocked blocked;
        done = std::async(std::launch::async, [&] {
            const CThreadAbortFlag abort(m_pAbortFlag);
            operation();
        });
    }
    int shown = -1;
    auto show = [&](int percent) {
        if (m_bShowProgress && percent != shown) {
            m_err << '\r' << CliText("IDS_CLI_PROGRESS", {label, percent});
            m_err.flush();
            shown = percent;
        }
    };
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        show(device.m_progress.Percent());
    DevicePhase([&] {
        try {
            done.get();
        } catch (...) {
            if (shown >= 0)
                m_err << '\n';
            throw;
        }
    });
    show(100);
    if (shown >= 0) {
        m_err << '\n';
        m_err.flush();
    }
}

std::unique_ptr<CParBase> CCliTool::UploadAll(int type)
{
    return Steps().UploadAll(type);
}

std::unique_ptr<CParBase> CCliTool::LoadParameterFile(const QString& path)
{
    return CDeviceSteps::LoadParameterFile(path);
}

int CCliTool::Upload()
{
    // A folder that is not there is told before the device is read.
    const QString& path = m_options.m_strArgument;
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        throw CCliFailure(kCliExitFile, CliText("IDS_CLI_FOLDER_MISSING", {path, target.absolutePath()}));
    const bool existed = target.exists();
    OpenLink();
    QString identity;
    const int type = IdentifyDevice(&identity);
    std::unique_ptr<CParBase> set = UploadAll(type);
    QString reason;
    if (!set->WriteParameterFile(path, &reason))
        throw CCliFailure(kCliExitFile, existed
                                            ? FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_SAVE_PAR_FAILED")),
                                                                {path, reason})
                                            : CliText("IDS_CLI_NEW_FILE_NOT_SAVED", {path, reason}));
    m_out << CliText("IDS_CLI_UPLOAD_DONE", {path}) << '\n';
    return kCliExitOk;
}

int CCliTool::Download()
{
    const std::unique_ptr<CParBase> file = LoadParameterFile(m_options.m_strArgument);
    // A command line cannot be asked: the warning is told and the download goes on.
    for (const QString& warning : TableWarnings(*file, m_options.m_strArgument))
        m_err << warning << '\n';
    m_err.flush();
    if (m_options.m_bDryRun)
        return DryRun(*file);
    OpenLink();
    // The profile's options, read once; the tool verifies when asked, and
    // keeps the backup unless the run or the profile says not to.
    DOWNLOADOPTIONS options = DOWNLOADOPTIONS::FromProfile();
    options.bBackup = options.bBackup && !m_options.m_bNoBackup;
    options.bPreview = true;
    options.bVerify = m_options.m_bVerify;
    return Steps().Download(*file, m_options.m_strArgument, options);
}

int CCliTool::Normal()
{
    OpenLink();
    // Operating mode 0 and nothing else: no identification, so a device of
    // any model is let go from the setting, adjustment or loop test mode.
    // A stop signal waits until the write is answered: it would cut the
    // read of the answer short.
    try {
        const CStopSignals::CBlocked blocked;
        DevicePhase([&] {
            std::scoped_lock lock(m_pComm->m_mutex);
            m_pComm->SelectGroup(0);
            m_pComm->WriteItem(0, QStringLiteral("0"));
        });
    } catch (const CCliFailure& failure) {
        throw CCliFailure(kCliExitDevice, failure.m_strText + QLatin1Char('\n') + CliText("IDS_CLI_NORMAL_FAILED"));
    }
    m_out << CliText("IDS_CLI_NORMAL_DONE") << '\n';
    return kCliExitOk;
}

int CCliTool::DryRun(const CParBase& file)
{
    // The download's own steps up to its preview: a device it would refuse
    // is refused here too. Only reads: no operating mode, no backup.
    OpenLink();
    const DOWNLOADOUTCOME found = Steps().DryRun(file, m_options.m_strArgument);
    if (m_options.m_bJson)
        PrintCompareJson(found.changes, *found.pFound, file);
    else
        PrintDifferences(found.changes);
    return found.changes.nDiffering > 0 ? kCliExitDifferences : kCliExitOk;
}

int CCliTool::Compare()
{
    // With --with both sides are files, so no port is opened.
    if (!m_options.m_strWith.isEmpty())
        return CompareFiles();
    const std::unique_ptr<CParBase> file = LoadParameterFile(m_options.m_strArgument);
    OpenLink();
    return CompareWithDevice(*file, "IDS_MSG_DIF_DEVIE_COMPARE_ERROR");
}

int CCliTool::CompareWithDevice(const CParBase& file, const char* wrongModelKey)
{
    QString identity;
    const int type = IdentifyDevice(&identity);
    if (type != file.m_nType)
        throw CCliFailure(kCliExitFile, OtherModelText(m_options.m_strArgument, file, m_strPortName, type) +
                                            QLatin1Char('\n') + LangMessage(QString::fromLatin1(wrongModelKey)));
    const std::unique_ptr<CParBase> device = UploadAll(type);
    const COMPARERESULT result = CompareParameterSets(*device, file, CParBase::kAllChannels);
    if (m_options.m_bJson)
        PrintCompareJson(result, *device, file);
    else
        PrintDifferences(result);
    return result.nDiffering > 0 ? kCliExitDifferences : kCliExitOk;
}

int CCliTool::CompareFiles()
{
    // The second file takes the device's place: the same walk, lines and
    // exit codes as a comparison with a device.
    const std::unique_ptr<CParBase> file = LoadParameterFile(m_options.m_strArgument);
    const std::unique_ptr<CParBase> with = LoadParameterFile(m_options.m_strWith);
    if (with->m_nType != file->m_nType)
        throw CCliFailure(kCliExitFile, LangMessage(QStringLiteral("IDS_MSG_LOAD_PAR_DIF_MODEL")));
    const COMPARERESULT result = CompareParameterSets(*with, *file, CParBase::kAllChannels);
    if (m_options.m_bJson) {
        PrintCompareJson(result, *with, *file, QStringLiteral("with"));
        return result.nDiffering > 0 ? kCliExitDifferences : kCliExitOk;
    }
    const QString withName = QFileInfo(m_options.m_strWith).fileName();
    const QString fileName = QFileInfo(m_options.m_strArgument).fileName();
    for (const COMPAREROW& row : result.vecRows)
        if (row.bDiffers)
            m_out << CliText("IDS_CLI_FILES_DIFFERENCE", {row.strSectionName, row.strCaption, withName,
                                                          row.strFirstText, fileName, row.strSecondText})
                  << '\n';
    if (result.nDiffering > 0)
        m_out << FormatMessageText(LangMessage(QStringLiteral("IDS_CMP_MSG02")), {result.nDiffering}) << '\n';
    else
        m_out << LangMessage(QStringLiteral("IDS_CMP_MSG01")) << '\n';
    return result.nDiffering > 0 ? kCliExitDifferences : kCliExitOk;
}

void CCliTool::PrintDifferences(const COMPARERESULT& result)
{
    // Goes through Steps and so needs an open link, which is why CompareFiles prints its own
    // lines.
    Steps().PrintDifferences(result);
}

// withKey names the side compared with the file, in the keys as well: "with" yields "with" and
// "with_setting". The sets passed must be those the result was made from, in the same order, since
// each row looks up its item in both.
void CCliTool::PrintCompareJson(const COMPARERESULT& result, const CParBase& device, const CParBase& file,
                                const QString& withKey)
{
    QJsonArray rows;
    for (const COMPAREROW& row : result.vecRows) {
        if (!row.bDiffers)
            continue;
        QJsonObject o;
        o.insert(QStringLiteral("section"), row.nSection);
        o.insert(QStringLiteral("section_name"), row.strSectionName);
        o.insert(QStringLiteral("item"), row.nItem);
        o.insert(QStringLiteral("caption"), row.strCaption);
        o.insert(withKey, row.strFirstText);
        o.insert(QStringLiteral("file"), row.strSecondText);
        // The item's text as the set itself gives it, beside the text the comparison recorded for
        // the row.
        o.insert(withKey + QStringLiteral("_setting"), device.GetItemString(row.nItem));
        o.insert(QStringLiteral("file_setting"), file.GetItemString(row.nItem));
        rows.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("model"), device.m_strModel);
    root.insert(QStringLiteral("type"), TypeLetter(device.m_nType));
    root.insert(QStringLiteral("file"), m_options.m_strArgument);
    // With a second file its path is added under the same key; a device has no path to give.
    if (withKey != QLatin1String("device"))
        root.insert(withKey, m_options.m_strWith);
    // Counts all rows compared, while the "rows" array holds the differing ones: 120 settings with
    // 2 differences give 120 here and 2 entries there.
    root.insert(QStringLiteral("compared"), static_cast<int>(result.vecRows.size()));
    root.insert(QStringLiteral("differences"), result.nDiffering);
    root.insert(QStringLiteral("rows"), rows);
    // The indented form already ends with a line break, so none is added.
    m_out << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}
