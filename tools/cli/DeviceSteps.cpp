#include "DeviceSteps.h"

#include "device/AsFoundBackup.h"
#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/SetComparison.h"
#include "platform/PrintableText.h"
#include "platform/ProfileFile.h"
#include "platform/StopSignals.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <mutex>

CDeviceSteps::CDeviceSteps(CCommInterface& comm, QTextStream& out, TransferRunner runner, QString port,
                           const std::atomic<bool>* abortFlag)
    : m_comm(comm), m_out(out), m_runner(std::move(runner)), m_strPort(std::move(port)), m_pAbortFlag(abortFlag)
{
}

std::unique_ptr<CParBase> CDeviceSteps::LoadParameterFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw CCliFailure(kCliExitFile, CliText("IDS_CLI_CANNOT_READ_FILE", {path}));
    return FilePhase([&] {
        // The model code picks the parameter set, as opening a file in the
        // program does; the set then checks the code itself.
        CProfileFile file;
        file.Read(path);
        const QString model = file.GetString(QStringLiteral("HEAD"), QStringLiteral("MODEL"), QString(), 30);
        CDeviceType types;
        const CParBase* prototype = types.Find(model);
        if (!prototype)
            throw CCliFailure(kCliExitFile, LangMessage(QStringLiteral("IDS_MSG_LOAD_PAR_DIF_MODEL")));
        std::unique_ptr<CParBase> set = prototype->Clone();
        set->LoadFile(path);
        return set;
    });
}

int CDeviceSteps::IdentifyLocked(QString* identity)
{
    return DevicePhase([&] {
        *identity = CDeviceInterface::ReadIdentityText(m_comm);
        CDeviceType types;
        const CParBase* prototype = types.Find(*identity);
        if (!prototype)
            throw CCliFailure(kCliExitDevice, CliText("IDS_CLI_UNKNOWN_DEVICE", {PrintableText(*identity), m_strPort}));
        return prototype->m_nType;
    });
}

int CDeviceSteps::Identify(QString* identity)
{
    std::scoped_lock lock(m_comm.m_mutex);
    return IdentifyLocked(identity);
}

void CDeviceSteps::RefuseIfDeviceTakesNoSettings(int type)
{
    // The live reads of every type give its status word 0 (type V and the
    // temperature types in group 0, types M and S in group 1); the window's
    // editing lock rests on the same two bits. A status word the device did
    // not give refuses nothing: the verification shows what it did not take.
    std::unique_ptr<CParBase> set = CreateParameterSet(type);
    DevicePhase([&] {
        std::scoped_lock lock(m_comm.m_mutex);
        set->m_bDeviceSide = true;
        set->ForgetLiveValues();
        set->Upload(m_comm, CParBase::kLiveInputSection);
    });
    if (!set->HasLive(CParBase::kLiveStatus))
        return;
    const int status = set->GetStatusWord(0);
    const bool fixed = status & CParBase::kStatusOutputFixed;
    const bool locked = status & CParBase::kStatusLocked;
    if (!fixed && !locked)
        return;
    const QString reason = LangParameterText(QStringLiteral("STATUS"), locked ? QStringLiteral("IDS_STATUS_LOCK")
                                                                              : QStringLiteral("IDS_STATUS_AO_FIXED"));
    throw CCliFailure(kCliExitDevice, CliText("IDS_CLI_DEVICE_REFUSES_SETTINGS", {reason}));
}

std::unique_ptr<CParBase> CDeviceSteps::UploadAll(int type)
{
    CDeviceInterface device;
    device.m_pComm = &m_comm;
    m_runner(device, "IDS_MSG_UPLOAD", [&] { device.UploadSettings(kAllChannels); });
    // The upload identifies the device again; another model meanwhile would
    // have been read with the wrong catalogue.
    if (device.m_pParSet->m_nType != type)
        throw CCliFailure(kCliExitDevice, CliText("IDS_CLI_DEVICE_CHANGED"));
    std::unique_ptr<CParBase> set = std::move(device.m_pParSet);
    set->SetProgressSink(nullptr);
    return set;
}

void CDeviceSteps::PrintDifferences(const COMPARERESULT& result)
{
    for (const COMPAREROW& row : result.vecRows)
        if (row.bDiffers)
            m_out << CliText("IDS_CLI_DIFFERENCE",
                             {row.strSectionName, row.strCaption, row.strFirstText, row.strSecondText})
                  << '\n';
    if (result.nDiffering > 0)
        m_out << FormatMessageText(LangMessage(QStringLiteral("IDS_CMP_MSG02")), {result.nDiffering}) << '\n';
    else
        m_out << LangMessage(QStringLiteral("IDS_CMP_MSG01")) << '\n';
}

void CDeviceSteps::PrintChanges(const COMPARERESULT& result)
{
    for (const COMPAREROW& row : result.vecRows)
        if (row.bDiffers)
            m_out << CliText("IDS_CLI_DIFFERENCE",
                             {row.strSectionName, row.strCaption, row.strFirstText, row.strSecondText})
                  << '\n';
    m_out << DownloadChangeText(result) << '\n';
    m_out.flush();
}

int CDeviceSteps::Download(const CParBase& file, const QString& filePath, bool verify, bool withBackup,
                           DOWNLOADOUTCOME* outcome, bool printChanges)
{
    DOWNLOADOUTCOME local;
    DOWNLOADOUTCOME& done = outcome ? *outcome : local;
    try {
        return DownloadSteps(file, filePath, verify, withBackup, done, printChanges);
    } catch (const CCliFailure& failure) {
        // The download's own failure path made its attempt to return to
        // normal operation, but a stop cut its reads short and a silent
        // device left it unanswered: this attempt tells which.
        if (done.bWritingStarted && !done.bWritten)
            done.bBackInNormalOperation = ReturnToNormalOperation();
        const bool stopped = Stopped();
        throw CCliFailure(stopped ? kCliExitDevice : failure.m_nExitCode,
                          OutcomeText(stopped ? StopText() : failure.m_strText, done, filePath));
    }
}

int CDeviceSteps::DownloadSteps(const CParBase& file, const QString& filePath, bool verify, bool withBackup,
                                DOWNLOADOUTCOME& done, bool printChanges)
{
    QString identity;
    const int type = Identify(&identity);
    done.nType = type;
    done.strIdentity = identity;
    if (type != file.m_nType)
        throw CCliFailure(kCliExitFile, OtherModelText(filePath, file, m_strPort, type) + QLatin1Char('\n') +
                                            LangMessage(QStringLiteral("IDS_MSG_DIF_DEVIE_DOWNLOAD_ERROR")));
    RefuseIfDeviceTakesNoSettings(type);
    if (Stopped())
        throw CCliFailure(kCliExitDevice, StopText());
    // What the device holds is saved before anything is written, unless the
    // run or the profile says not to.
    CAsFoundBackup backup;
    bool declined = false;
    try {
        CDeviceInterface device;
        device.m_pComm = &m_comm;
        done.bWritingStarted = !withBackup;
        const CDeviceInterface::BeforeWrite beforeWrite = [&](const CParBase& found) {
            if (printChanges)
                PrintChanges(CompareParameterSets(found, file, kAllChannels));
            // A stop that came while the device was read: nothing is written.
            declined = Stopped();
            return !declined;
        };
        m_runner(device, "IDS_MSG_DOWNLOAD",
                 [&] { device.DownloadSettings(file, kAllChannels, withBackup ? &backup : nullptr, beforeWrite); });
    } catch (const CCliFailure& failure) {
        done.strBackupPath = backup.m_strLastPath;
        // Writing starts once the backup is on disk.
        done.bWritingStarted = done.bWritingStarted || !backup.m_strLastPath.isEmpty();
        // A backup folder that cannot be written is a file failure.
        if (withBackup && backup.m_bSettingsRead && backup.m_strLastPath.isEmpty())
            throw CCliFailure(kCliExitFile, failure.m_strText);
        // A device left half-written is put back from the backup: say where it is.
        if (withBackup && !backup.m_strLastPath.isEmpty())
            m_out << CliText("IDS_CLI_BACKUP_DONE", {backup.m_strLastPath}) << '\n';
        throw;
    }
    done.strBackupPath = backup.m_strLastPath;
    if (declined)
        throw CCliFailure(kCliExitDevice, StopText());
    done.bWritingStarted = true;
    done.bWritten = true;
    if (withBackup)
        m_out << CliText("IDS_CLI_BACKUP_DONE", {backup.m_strLastPath}) << '\n';
    m_out << CliText("IDS_CLI_DOWNLOAD_DONE", {filePath}) << '\n';
    if (const QString note = UntransferredText(file); !note.isEmpty())
        m_out << note << '\n';
    m_out.flush(); // before the progress of the verification
    if (!verify)
        return kCliExitOk;
    // Read back into a fresh set, so nothing of the file's set can pass for
    // a value the device holds.
    done.pReadBack = UploadAll(type);
    const COMPARERESULT result = CompareParameterSets(*done.pReadBack, file, kAllChannels);
    done.nDiffering = result.nDiffering;
    PrintDifferences(result);
    return result.nDiffering > 0 ? kCliExitDifferences : kCliExitOk;
}

bool CDeviceSteps::Stopped() const
{
    return m_pAbortFlag && m_pAbortFlag->load();
}

QString CDeviceSteps::StopText()
{
    return CliText("IDS_CLI_STOPPED_BY_SIGNAL", {CStopSignals::Name(CStopSignals::Received())});
}

QString CDeviceSteps::OutcomeText(const QString& reason, const DOWNLOADOUTCOME& done, const QString& filePath) const
{
    QStringList lines{reason};
    if (!done.bWritingStarted) {
        lines << CliText("IDS_CLI_NOTHING_WRITTEN");
        return lines.join(QLatin1Char('\n'));
    }
    if (done.bWritten) {
        lines << CliText("IDS_CLI_WRITTEN_NOT_READ_BACK", {filePath});
        return lines.join(QLatin1Char('\n'));
    }
    // The commands that put it right name the port: a batch has many.
    const QString tool = m_strPort.isEmpty() ? QStringLiteral("orvanto-cli")
                                             : QStringLiteral("orvanto-cli --port ") + ShellWord(m_strPort);
    lines << CliText("IDS_CLI_PART_WRITTEN", {filePath});
    if (done.bBackInNormalOperation)
        lines << CliText("IDS_CLI_BACK_IN_NORMAL_OPERATION");
    else
        lines << CliText("IDS_CLI_MAY_BE_IN_SETTING_MODE", {tool + QStringLiteral(" normal")});
    if (done.strBackupPath.isEmpty())
        lines << CliText("IDS_CLI_NO_BACKUP_TAKEN");
    else
        lines << CliText("IDS_CLI_RESTORE_FROM_BACKUP",
                         {done.strBackupPath, tool + QStringLiteral(" download ") + ShellWord(done.strBackupPath)});
    return lines.join(QLatin1Char('\n'));
}

bool CDeviceSteps::ReturnToNormalOperation()
{
    CSerialIO::SetThreadAbortFlag(nullptr);
    bool answered = false;
    {
        // A second signal waits until the attempt is over: it would cut a
        // read short, and the device's answer would go unheard.
        const CStopSignals::CBlocked blocked;
        std::scoped_lock lock(m_comm.m_mutex);
        answered = m_comm.RestoreNormalMode();
    }
    CSerialIO::SetThreadAbortFlag(m_pAbortFlag);
    return answered;
}

QString CDeviceSteps::ShellWord(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
