#include "device/DownloadProcedure.h"

#include "device/AsFoundBackup.h"
#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ParBase.h"
#include "parameters/TransferProgress.h"
#include "platform/AppProfile.h"
#include "platform/Exception.h"
#include "platform/KeyedException.h"
#include "platform/MessageFormat.h"

#include <mutex>

namespace
{
// Thrown where the cancel callback said so; never leaves Run.
struct CANCELLED
{
};

QString TextOf(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const CException& e) {
        return e.GetErrorText();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return LangMessage(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE"));
    }
}
} // namespace

DOWNLOADOPTIONS DOWNLOADOPTIONS::FromProfile()
{
    const QString section = QStringLiteral("Settings");
    DOWNLOADOPTIONS options;
    options.bBackup = CAsFoundBackup::IsEnabled();
    options.bPreview = AppProfile::GetInt(section, QStringLiteral("PreviewBeforeDownload"), 1) != 0;
    options.bVerify = AppProfile::GetInt(section, QStringLiteral("VerifyAfterDownload"), 1) != 0;
    return options;
}

DOWNLOADOUTCOME::DOWNLOADOUTCOME() = default;
DOWNLOADOUTCOME::~DOWNLOADOUTCOME() = default;
DOWNLOADOUTCOME::DOWNLOADOUTCOME(DOWNLOADOUTCOME&&) noexcept = default;
DOWNLOADOUTCOME& DOWNLOADOUTCOME::operator=(DOWNLOADOUTCOME&&) noexcept = default;

QString DOWNLOADOUTCOME::FailureText() const
{
    if (eFailure == EDownloadFailure::BackupRead)
        return FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_BACKUP_READ_FAILED")), {TextOf(pFailure)});
    return TextOf(pFailure);
}

CDownloadProcedure::CDownloadProcedure(CCommInterface& comm, DOWNLOADOPTIONS options, HOOKS hooks, QString backupRoot)
    : m_comm(comm), m_options(options), m_hooks(std::move(hooks)),
      m_strBackupRoot(backupRoot.isEmpty() ? CAsFoundBackup::DefaultRoot() : std::move(backupRoot))
{
    if (!m_hooks.returnToNormal)
        m_hooks.returnToNormal = [this] {
            std::scoped_lock lock(m_comm.m_mutex);
            return m_comm.RestoreNormalMode();
        };
}

EDownloadRefusal CDownloadProcedure::ReadRefusal(CCommInterface& comm, int type)
{
    // The live reads of every type give its status word 0 (type V and the
    // temperature types in group 0, types M and S in group 1); the window's
    // editing lock rests on the same two bits.
    std::unique_ptr<CParBase> set = CreateParameterSet(type);
    if (!set)
        return EDownloadRefusal::None;
    {
        std::scoped_lock lock(comm.m_mutex);
        set->m_bDeviceSide = true;
        set->ForgetLiveValues();
        set->Upload(comm, CParBase::kLiveInputSection);
    }
    if (!set->HasLive(CParBase::kLiveStatus))
        return EDownloadRefusal::None;
    const int status = set->GetStatusWord(0);
    if (status & CParBase::kStatusLocked)
        return EDownloadRefusal::Locked;
    if (status & CParBase::kStatusOutputFixed)
        return EDownloadRefusal::OutputsFixed;
    return EDownloadRefusal::None;
}

void CDownloadProcedure::Begin(EDownloadStep step)
{
    CheckCancel();
    m_outcome.eStep = step;
    if (m_hooks.progress)
        m_hooks.progress(step, -1);
}

void CDownloadProcedure::CheckCancel()
{
    if (m_hooks.cancelled && m_hooks.cancelled())
        throw CANCELLED{};
}

DOWNLOADOUTCOME CDownloadProcedure::Run(const CParBase& file, int selection)
{
    m_outcome = DOWNLOADOUTCOME();
    try {
        Steps(file, selection);
    } catch (const CANCELLED&) {
        m_outcome.eEnd = EDownloadEnd::Cancelled;
    } catch (...) {
        m_outcome.pFailure = std::current_exception();
        // A cancel may end the reads under way (the tool's stop signal does):
        // the failure it makes is the cancel.
        if (m_hooks.cancelled && m_hooks.cancelled()) {
            m_outcome.eEnd = EDownloadEnd::Cancelled;
        } else {
            m_outcome.eEnd = EDownloadEnd::Failed;
            switch (m_outcome.eStep) {
            case EDownloadStep::ReadingAsFound:
                m_outcome.eFailure = m_options.bBackup ? EDownloadFailure::BackupRead : EDownloadFailure::Link;
                break;
            case EDownloadStep::SavingBackup:
                m_outcome.eFailure = EDownloadFailure::BackupFolder;
                break;
            default:
                m_outcome.eFailure = EDownloadFailure::Link;
                break;
            }
        }
    }
    // The writing's own failure path made one attempt already, but a cancel
    // that ended its reads left it unanswered: this one tells which.
    if (m_outcome.bWritingStarted && !m_outcome.bWritten)
        m_outcome.bBackInNormalOperation = m_hooks.returnToNormal();
    return std::move(m_outcome);
}

void CDownloadProcedure::Steps(const CParBase& file, int selection)
{
    // Each transfer pushes its progress, and a cancel ends it at the next step.
    CTransferProgress progress;
    EDownloadStep transfer = EDownloadStep::None;
    progress.SetListener([&](int percent) {
        CheckCancel();
        if (m_hooks.progress)
            m_hooks.progress(transfer, percent);
    });
    auto beginTransfer = [&](EDownloadStep step) {
        Begin(step);
        transfer = step;
    };

    Begin(EDownloadStep::Identifying);
    {
        std::scoped_lock lock(m_comm.m_mutex);
        m_outcome.strIdentity = CDeviceInterface::ReadIdentityText(m_comm);
    }
    CDeviceType types;
    const CParBase* prototype = types.Find(m_outcome.strIdentity);
    if (!prototype) {
        m_outcome.eFailure = EDownloadFailure::UnknownModel;
        return;
    }
    m_outcome.nType = prototype->m_nType;
    if (m_outcome.nType != file.m_nType) {
        m_outcome.eFailure = EDownloadFailure::WrongModel;
        m_outcome.pFailure =
            std::make_exception_ptr(CKeyedException(QStringLiteral("IDS_MSG_DIF_DEVIE_DOWNLOAD_ERROR")));
        return;
    }

    Begin(EDownloadStep::CheckingStatus);
    m_outcome.eRefusal = ReadRefusal(m_comm, m_outcome.nType);
    if (m_outcome.eRefusal != EDownloadRefusal::None) {
        m_outcome.eEnd = EDownloadEnd::Refused;
        return;
    }

    // Read in every case: the preview and the "already holds" rest on it;
    // the backup only keeps it in a file.
    beginTransfer(EDownloadStep::ReadingAsFound);
    CAsFoundBackup found(m_strBackupRoot);
    found.Read(m_comm, m_outcome.nType, &progress);
    if (m_options.bBackup) {
        Begin(EDownloadStep::SavingBackup);
        m_outcome.strBackupPath = found.SaveFound();
    }
    m_outcome.pFound = std::move(found.m_pFoundSet);
    m_outcome.changes = CompareParameterSets(*m_outcome.pFound, file, selection);
    if (m_outcome.changes.nDiffering == 0) {
        m_outcome.eEnd = EDownloadEnd::AlreadyHeld;
        return;
    }
    if (m_options.bPreview && m_hooks.preview) {
        Begin(EDownloadStep::Previewing);
        if (!m_hooks.preview(m_outcome)) {
            m_outcome.eEnd = EDownloadEnd::Declined;
            return;
        }
    }

    beginTransfer(EDownloadStep::Writing);
    // The file's set stays the caller's: the transfer counts in a copy.
    const std::unique_ptr<CParBase> written = file.Clone();
    written->SetProgressSink(&progress);
    written->ResetProgress();
    written->SetProgressTotal(selection);
    m_outcome.bWritingStarted = true;
    m_outcome.nWrittenSelection = selection;
    {
        std::scoped_lock lock(m_comm.m_mutex);
        written->Download(m_comm, selection);
    }
    written->SetProgressSink(nullptr);
    m_outcome.bWritten = true;

    if (m_options.bVerify) {
        beginTransfer(EDownloadStep::ReadingBack);
        ReadBack(file, selection, progress);
        if (m_outcome.eFailure != EDownloadFailure::None)
            return;
    }
    m_outcome.eEnd = EDownloadEnd::Written;
}

void CDownloadProcedure::ReadBack(const CParBase& file, int selection, CTransferProgress& progress)
{
    std::scoped_lock lock(m_comm.m_mutex);
    // Another model meanwhile would be read with the wrong catalogue; an
    // unknown identity is read as the file's type, as an upload keeps it.
    CDeviceType types;
    const CParBase* prototype = types.Find(CDeviceInterface::ReadIdentityText(m_comm));
    if (prototype && prototype->m_nType != file.m_nType) {
        m_outcome.eEnd = EDownloadEnd::Failed;
        m_outcome.eFailure = EDownloadFailure::DeviceChanged;
        return;
    }
    // A fresh set: nothing of the file's can pass for a value the device holds.
    std::unique_ptr<CParBase> set = CreateParameterSet(file.m_nType);
    set->SetProgressSink(&progress);
    set->ResetProgress();
    set->SetProgressTotal(selection);
    set->Upload(m_comm, selection);
    set->SetItemString(CParBase::kModelItem, QString(), false);
    set->SetProgressSink(nullptr);
    m_outcome.verification = CompareParameterSets(*set, file, selection);
    m_outcome.nDiffering = m_outcome.verification.nDiffering;
    m_outcome.pReadBack = std::move(set);
}
