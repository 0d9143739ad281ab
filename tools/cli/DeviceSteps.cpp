#include "DeviceSteps.h"

#include "device/AsFoundBackup.h"
#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/SetComparison.h"
#include "platform/ProfileFile.h"

#include <QFileInfo>
#include <mutex>

CDeviceSteps::CDeviceSteps(CCommInterface& comm, QTextStream& out, TransferRunner runner)
    : m_comm(comm), m_out(out), m_runner(std::move(runner))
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
            throw CCliFailure(kCliExitDevice, CliText("IDS_CLI_UNKNOWN_DEVICE", {*identity}));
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
    // Only type V reports a status word; the window's editing lock rests on
    // the same two bits.
    if (type != 0)
        return;
    std::unique_ptr<CParBase> set = CreateParameterSet(type);
    DevicePhase([&] {
        std::scoped_lock lock(m_comm.m_mutex);
        set->m_bDeviceSide = true;
        set->Upload(m_comm, 20);
    });
    const int status = set->GetStatusWord(0);
    const bool fixed = status & (1 << 2);
    const bool locked = status & (1 << 3);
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
    QString identity;
    const int type = Identify(&identity);
    done.nType = type;
    done.strIdentity = identity;
    if (type != file.m_nType)
        throw CCliFailure(kCliExitFile, LangMessage(QStringLiteral("IDS_MSG_DIF_DEVIE_DOWNLOAD_ERROR")));
    RefuseIfDeviceTakesNoSettings(type);
    // What the device holds is saved before anything is written, unless the
    // run or the profile says not to.
    CAsFoundBackup backup;
    try {
        CDeviceInterface device;
        device.m_pComm = &m_comm;
        done.bWritingStarted = !withBackup;
        CDeviceInterface::BeforeWrite beforeWrite;
        if (printChanges)
            beforeWrite = [&](const CParBase& found) {
                PrintChanges(CompareParameterSets(found, file, kAllChannels));
                return true;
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
    done.bWritingStarted = true;
    done.bWritten = true;
    done.strBackupPath = backup.m_strLastPath;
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
