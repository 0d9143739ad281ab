/*
 * Carries out the device work of a command over one borrowed link: naming the model, reading its
 * settings, and previewing or running a download. Results go to the output stream as they come,
 * while failures found here leave as CCliFailure with an exit code and a text. A download is run
 * by CDownloadProcedure, whose hooks call back to print the changes, notice a stop and show
 * progress; the outcome it returns decides between an exit code and ThrowEnd. The stop flag is
 * shared by these steps and is lifted only while the device is being returned to normal operation.
 */
#include "DeviceSteps.h"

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

// The link and the output stream are held by reference and must outlive this object. abortFlag may
// be null and steps may be empty, as both are tested before use; runner is called untested, so
// UploadAll needs a real one.
CDeviceSteps::CDeviceSteps(CCommInterface& comm, QTextStream& out, TransferRunner runner, QString port,
                           const std::atomic<bool>* abortFlag, CDownloadProcedure::Progress steps)
    : m_comm(comm), m_out(out), m_runner(std::move(runner)), m_strPort(std::move(port)), m_pAbortFlag(abortFlag),
      m_steps(std::move(steps))
{
}

std::unique_ptr<CParBase> CDeviceSteps::LoadParameterFile(const QString& path)
{
    const QFileInfo info(path);
    // A missing path, a folder or an unreadable file ends here with the file exit code, before any
    // parsing starts.
    if (!info.isFile() || !info.isReadable())
        throw CCliFailure(kCliExitFile, CliText("IDS_CLI_CANNOT_READ_FILE", {path}));
    return FilePhase([&] { return LoadParameterSet(path); });
}

// Takes no lock itself: the caller must hold the link's mutex. The identity is stored before the
// lookup, so the caller has it even when the model is unknown.
int CDeviceSteps::IdentifyLocked(QString* identity)
{
    return DevicePhase([&] {
        *identity = CDeviceInterface::ReadIdentityText(m_comm);
        // The type table lives only inside this lambda, so the type number is handed out and not
        // the pointer found in it.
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

// Reads all channels through a temporary device object and hands its set over to the caller.
std::unique_ptr<CParBase> CDeviceSteps::UploadAll(int type)
{
    CDeviceInterface device;
    device.m_pComm = &m_comm;
    // The operation refers to the local device, and the set is looked at right after, so the
    // runner must return only when the operation has ended.
    m_runner(device, "IDS_MSG_UPLOAD", [&] { device.UploadSettings(kAllChannels); });
    // The upload identifies the device again; another model meanwhile would
    // have been read with the wrong catalogue.
    if (device.m_pParSet->m_nType != type)
        throw CCliFailure(kCliExitDevice, CliText("IDS_CLI_DEVICE_CHANGED"));
    std::unique_ptr<CParBase> set = std::move(device.m_pParSet);
    // The set outlives the local device, so it leaves without a progress sink.
    set->SetProgressSink(nullptr);
    return set;
}

// Prints one line for each differing row, then a closing line: the count, or the text for no
// differences when the count is zero or less.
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

// Same rows as PrintDifferences, but closed by the summary of what a download would change, and
// flushed at once.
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

// Gives an empty text for None and Previewing, so a caller has nothing to show for them.
QString CDeviceSteps::StepText(EDownloadStep step)
{
    switch (step) {
    case EDownloadStep::Identifying:
        return CliText("IDS_CLI_BATCH_STEP_IDENTIFY");
    case EDownloadStep::CheckingStatus:
        return CliText("IDS_CLI_STEP_STATUS");
    case EDownloadStep::ReadingAsFound:
        return CliText("IDS_CLI_STEP_READ_AS_FOUND");
    case EDownloadStep::SavingBackup:
        return CliText("IDS_CLI_STEP_SAVE_BACKUP");
    case EDownloadStep::Writing:
        return LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD"));
    case EDownloadStep::ReadingBack:
        return LangText(QStringLiteral("IDS_VERIFYING"));
    case EDownloadStep::None:
    case EDownloadStep::Previewing:
        break;
    }
    return {};
}

int CDeviceSteps::Download(const CParBase& file, const QString& filePath, const DOWNLOADOPTIONS& options,
                           DOWNLOADOUTCOME* outcome)
{
    // ReadingBack can be reported many times, once per percent; this flag keeps the written
    // message to a single printing, here or after the run.
    bool writtenTold = false;
    CDownloadProcedure::HOOKS hooks;
    hooks.cancelled = [this] { return Stopped(); };
    hooks.preview = [&](const DOWNLOADOUTCOME& found) {
        // Out before the first write: a device that falls silent then
        // still got them printed.
        PrintChanges(found.changes);
        // A stop that came while the device was read: nothing is written.
        if (Stopped())
            return false;
        // A device left half-written is put back from the backup: say where it is.
        if (!found.strBackupPath.isEmpty())
            m_out << CliText("IDS_CLI_BACKUP_DONE", {found.strBackupPath}) << '\n';
        m_out.flush();
        return true;
    };
    hooks.progress = [&](EDownloadStep step, int percent) {
        if (m_steps)
            m_steps(step, percent);
        // The writing is told before the reading back, which may fail, shows
        // its progress.
        if (step == EDownloadStep::ReadingBack && !writtenTold) {
            PrintWritten(file, filePath);
            writtenTold = true;
        }
    };
    // A signal cannot be asked: the attempt runs with the reads on.
    hooks.returnToNormal = [this] { return ReturnToNormalOperation(); };

    DOWNLOADOUTCOME local;
    // Works directly on the caller's outcome when one is given, so its details are still there
    // after ThrowEnd has thrown.
    DOWNLOADOUTCOME& done = outcome ? *outcome : local;
    done = CDownloadProcedure(m_comm, options, hooks).Run(file, kAllChannels);
    // Ends the progress display before any result or failure text is printed.
    EndSteps();
    switch (done.eEnd) {
    case EDownloadEnd::Written:
        if (!writtenTold)
            PrintWritten(file, filePath);
        // A negative count means no comparison was made, which counts as success. Otherwise 0
        // gives the OK code, and 3, say, prints three differences and gives the differences code.
        if (done.nDiffering < 0)
            return kCliExitOk;
        PrintDifferences(done.verification);
        return done.nDiffering > 0 ? kCliExitDifferences : kCliExitOk;
    case EDownloadEnd::AlreadyHeld:
        // As the window does: nothing written, the operating mode left alone.
        m_out << LangText(QStringLiteral("IDS_DLPREVIEW_NOTHING_WRITTEN")) << '\n';
        PrintUntransferred(file);
        if (!done.strBackupPath.isEmpty())
            m_out << CliText("IDS_CLI_BACKUP_DONE", {done.strBackupPath}) << '\n';
        m_out.flush();
        return kCliExitOk;
    default:
        // Always throws, so no return value is needed after it.
        ThrowEnd(done, file, filePath);
    }
}

void CDeviceSteps::EndSteps()
{
    // No step is under way any more: a bar shown for the last one ends.
    if (m_steps)
        m_steps(EDownloadStep::None, -1);
}

void CDeviceSteps::PrintWritten(const CParBase& file, const QString& filePath)
{
    m_out << CliText("IDS_CLI_DOWNLOAD_DONE", {filePath}) << '\n';
    PrintUntransferred(file);
    m_out.flush(); // before the progress of the verification
}

void CDeviceSteps::PrintUntransferred(const CParBase& file)
{
    // The settings of a two-output type that no download transfers, named
    // once: the file may differ from the device there whatever was written.
    if (const QString note = UntransferredText(file); !note.isEmpty())
        m_out << note << '\n';
}

QString CDeviceSteps::WrongModelText(const DOWNLOADOUTCOME& done, const CParBase& file, const QString& filePath) const
{
    // Both models by name, as the plan check of a batch names them.
    return OtherModelText(filePath, file, m_strPort, done.nType) + QLatin1Char('\n') + done.FailureText();
}

// Chooses the exit code and the reason, then lets OutcomeText add the state the device was left
// in.
void CDeviceSteps::ThrowEnd(const DOWNLOADOUTCOME& done, const CParBase& file, const QString& filePath) const
{
    int code = kCliExitDevice;
    QString reason;
    // The stop is tested first, because a read it cut short may come back as an ordinary failure.
    // Declined belongs here too: the preview hook of Download says no only after a stop.
    if (Stopped() || done.eEnd == EDownloadEnd::Cancelled || done.eEnd == EDownloadEnd::Declined) {
        reason = StopText();
    } else if (done.eEnd == EDownloadEnd::Refused) {
        reason = CliText("IDS_CLI_DEVICE_REFUSES_SETTINGS", {RefusalText(done.eRefusal)});
    } else {
        switch (done.eFailure) {
        case EDownloadFailure::UnknownModel:
            reason = CliText("IDS_CLI_UNKNOWN_DEVICE", {PrintableText(done.strIdentity), m_strPort});
            break;
        case EDownloadFailure::DeviceChanged:
            reason = CliText("IDS_CLI_DEVICE_CHANGED");
            break;
        case EDownloadFailure::WrongModel:
            // A wrong model or an unusable backup folder gives the file exit code; the other ends
            // keep the device code.
            code = kCliExitFile;
            reason = WrongModelText(done, file, filePath);
            break;
        case EDownloadFailure::BackupFolder:
            code = kCliExitFile;
            reason = done.FailureText();
            break;
        default:
            reason = done.FailureText();
            break;
        }
    }
    throw CCliFailure(code, OutcomeText(reason, done, filePath));
}

DOWNLOADOUTCOME CDeviceSteps::DryRun(const CParBase& file, const QString& filePath)
{
    // Only reads: no backup, and the preview says no, so no operating mode
    // is written.
    DOWNLOADOPTIONS options;
    options.bBackup = false;
    options.bVerify = false;
    CDownloadProcedure::HOOKS hooks;
    hooks.preview = [](const DOWNLOADOUTCOME&) { return false; };
    hooks.progress = m_steps;
    DOWNLOADOUTCOME done = CDownloadProcedure(m_comm, options, hooks).Run(file, kAllChannels);
    EndSteps();
    // Declined is the expected end here, since the preview always says no; a device that already
    // holds the settings is a success as well.
    if (done.eEnd == EDownloadEnd::Declined || done.eEnd == EDownloadEnd::AlreadyHeld)
        return done;
    if (done.eEnd == EDownloadEnd::Refused)
        throw CCliFailure(kCliExitDevice, CliText("IDS_CLI_DRY_RUN_REFUSED", {RefusalText(done.eRefusal)}));
    switch (done.eFailure) {
    case EDownloadFailure::UnknownModel:
        throw CCliFailure(kCliExitDevice,
                          CliText("IDS_CLI_UNKNOWN_DEVICE", {PrintableText(done.strIdentity), m_strPort}));
    case EDownloadFailure::WrongModel:
        throw CCliFailure(kCliExitFile, WrongModelText(done, file, filePath));
    default:
        throw CCliFailure(kCliExitDevice, done.FailureText());
    }
}

// Every refusal other than Locked gets the second text, so a new kind of refusal needs its own
// branch.
QString CDeviceSteps::RefusalText(EDownloadRefusal refusal)
{
    return LangParameterText(QStringLiteral("STATUS"), refusal == EDownloadRefusal::Locked
                                                           ? QStringLiteral("IDS_STATUS_LOCK")
                                                           : QStringLiteral("IDS_STATUS_AO_FIXED"));
}

// Without a flag this run never counts as stopped.
bool CDeviceSteps::Stopped() const
{
    return m_pAbortFlag && m_pAbortFlag->load();
}

QString CDeviceSteps::StopText()
{
    return CliText("IDS_CLI_STOPPED_BY_SIGNAL", {CStopSignals::Name(CStopSignals::Received())});
}

// Builds the reason plus the device's state, from the mildest case down: writing never started,
// all written but not read back, or partly written. Only the last adds the commands for recovery.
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
    // With port /dev/ttyUSB0 and backup /tmp/my set.par, the restore command reads: orvanto-cli
    // --port /dev/ttyUSB0 download '/tmp/my set.par'.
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

// Makes one attempt under the link's mutex and tells whether the device answered.
bool CDeviceSteps::ReturnToNormalOperation()
{
    // After a stop the flag is already set and would end the reads of this attempt too, so it is
    // taken off first.
    CSerialIO::SetThreadAbortFlag(nullptr);
    bool answered = false;
    {
        // A second signal waits until the attempt is over: it would cut a
        // read short, and the device's answer would go unheard.
        const CStopSignals::CBlocked blocked;
        std::scoped_lock lock(m_comm.m_mutex);
        answered = m_comm.RestoreNormalMode();
    }
    // Put back once the attempt is over, so that later reads end on a stop again.
    CSerialIO::SetThreadAbortFlag(m_pAbortFlag);
    return answered;
}

// Makes a word that a POSIX shell reads back unchanged, for commands the user can paste.
QString CDeviceSteps::ShellWord(const QString& word)
{
    // Needs at least one character, so an empty word is quoted and does not vanish from the
    // command.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // Inside single quotes nothing can be escaped, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'. This must come before the outer
    // quotes are added, or they would be replaced too.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
