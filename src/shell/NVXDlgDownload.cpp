// The main window's download in its steps: the device read as found (the
// backup's reading, which also gives the preview), the preview window, the
// write, and the read-back that verifies it.
#include "shell/NVXDlg.h"
#include "shell/Templates.h"

#include "platform/AppProfile.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"
#include "views/CompareDialog.h"
#include "views/DownloadPreviewDialog.h"
#include "views/TableCheck.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QProgressBar>

bool CNVXDlg::IsVerifyEnabled()
{
    return AppProfile::GetInt(QStringLiteral("Settings"), QStringLiteral("VerifyAfterDownload"), 1) != 0;
}

void CNVXDlg::SetVerifyEnabled(bool enabled)
{
    AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("VerifyAfterDownload"), enabled ? 1 : 0);
}

void CNVXDlg::OnDownload()
{
    if (m_nState != kStateOnline || !EditingBox()->isChecked() || m_bOperationRunning)
        return;
    // Whatever checked the box: a device that reports its settings locked
    // or its outputs held fixed (any type whose live reads give the status
    // word) takes no download.
    if (m_bLocked || m_bOutputFixed || m_aoTestPage.IsOutputFixed()) {
        SetEditingBox(false);
        UpdateControls(-1);
        return;
    }
    if (!SameModelAsDevice("IDS_MSG_DIF_DEVIE_DOWNLOAD_ERROR"))
        return;
    // A table the device cannot use is written only when the user says so.
    if (!ConfirmTablesBeforeDownload(*m_pFileSet))
        return;
    m_strVerifyResult.clear();
    m_bDownloadWrote = false;
    m_pFileSet->ResetProgress();
    // The session writes its own copy; the file pane stays the user's.
    m_pDownloadSet = m_pFileSet->Clone();
    // Read once: a profile changed meanwhile does not change this download.
    m_downloadOptions = DOWNLOADOPTIONS::FromProfile();
    m_eDownloadStep = EDownloadStep::Identifying;
    StartTransfer(DownloadStatusText());
    CDownloadJob::LISTENER listener;
    listener.progress = [this](EDownloadStep step, int percent) { Guard([&] { OnDownloadProgress(step, percent); }); };
    listener.preview = [this](const DOWNLOADOUTCOME& found) {
        bool write = false;
        Guard([&] { write = PreviewDownload(found); });
        return write;
    };
    listener.done = [this](DOWNLOADOUTCOME outcome) { Guard([&] { OnDownloadEnded(outcome); }); };
    m_pDownloadJob =
        CDownloadJob::Post(m_session, this, m_pDownloadSet, m_nTransferFlags, m_downloadOptions, std::move(listener));
}

void CNVXDlg::OnDownloadProgress(EDownloadStep step, int percent)
{
    // A cancel asked for says so until the download has ended.
    if (!m_pDownloadJob || m_bCancelRequested)
        return;
    if (percent >= 0) {
        ProgressBar()->setValue(percent);
        return;
    }
    // The preview tells its own state while it is shown.
    if (step == EDownloadStep::Previewing)
        return;
    m_eDownloadStep = step;
    ProgressBar()->setValue(0);
    SetStatusText(DownloadStatusText());
}

bool CNVXDlg::PreviewDownload(const DOWNLOADOUTCOME& found)
{
    if (!found.pFound || !m_pDownloadSet || !m_pDownloadJob)
        return false;
    NoteAsFound(found.strIdentity, found.strBackupPath);
    // Nothing has been written; a close asked for meanwhile leaves it so.
    if (m_bClosePending || m_bCancelRequested)
        return false;
    CDownloadPreviewDialog dialog(*found.pFound, *m_pDownloadSet, m_nTransferFlags, this);
    // Behind the preview: what is done, and that nothing is written yet.
    SetStatusText(LangMessage(QStringLiteral("IDS_MSG_PREVIEW_WAITING")));
    ProgressBar()->setValue(100);
    if (m_runModal(dialog) != QDialog::Accepted || m_bClosePending || m_bCancelRequested)
        return false;
    // The writing follows at once.
    m_eDownloadStep = EDownloadStep::Writing;
    SetStatusText(DownloadStatusText());
    ProgressBar()->setValue(0);
    return true;
}

void CNVXDlg::OnDownloadEnded(DOWNLOADOUTCOME& outcome)
{
    m_pDownloadJob.reset();
    m_eDownloadStep = EDownloadStep::None;
    const QString backup = outcome.strBackupPath;
    if (outcome.pFound)
        NoteAsFound(outcome.strIdentity, backup);
    if (!outcome.NothingWritten()) {
        m_bDownloadWrote = true;
        // What the last poll read is not what the device holds now: the
        // pane stays empty until the next poll has read it.
        m_pDeviceSet.reset();
    }
    const bool silent = m_nStopSignal != 0;
    const QString model = m_pDownloadSet ? m_pDownloadSet->m_strModel : QString();
    if (outcome.bWritingStarted && !outcome.bWritten) {
        // Something may have been written: the device may hold a mix, and
        // the backup taken first (if any) puts it back. It may also still be
        // in setting mode.
        NoteIncompleteDownload(backup);
        const QString reason = outcome.eEnd == EDownloadEnd::Cancelled
                                   ? LangMessage(QStringLiteral("IDS_MSG_OPERATION_CANCELLED"))
                                   : outcome.FailureText();
        if (!silent)
            ShowMessageBox(m_incompleteDownload.FailureText(reason), MessageIcon::Error);
    } else {
        switch (outcome.eEnd) {
        case EDownloadEnd::Written:
            m_incompleteDownload.Resolved(model);
            if (outcome.pReadBack)
                ShowVerification(outcome);
            else
                SetDeviceFeedback(backup.isEmpty()
                                      ? LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_DONE"))
                                      : FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_DONE_BACKUP")),
                                                          {QDir::toNativeSeparators(backup)}));
            break;
        case EDownloadEnd::AlreadyHeld: {
            // The device holds the file: an earlier download that failed
            // part-way has nothing left to put right.
            m_incompleteDownload.Resolved(model);
            SetDeviceFeedback(LangText(QStringLiteral("IDS_DLPREVIEW_NOTHING_WRITTEN")));
            // What the type leaves out is said here, in the preview's place.
            const QString note = m_pDownloadSet ? UntransferredText(*m_pDownloadSet) : QString();
            if (!silent)
                ShowMessageBox(LangText(QStringLiteral("IDS_DLPREVIEW_NOTHING_WRITTEN")) +
                                   (note.isEmpty() ? QString() : QLatin1Char('\n') + note),
                               MessageIcon::Information);
            break;
        }
        case EDownloadEnd::Declined:
            SetDeviceFeedback(LangText(QStringLiteral("IDS_DLPREVIEW_CANCELLED")));
            break;
        case EDownloadEnd::Cancelled:
            SetDeviceFeedback(outcome.bWritten ? LangMessage(QStringLiteral("IDS_MSG_VERIFY_CANCELLED"))
                                               : LangText(QStringLiteral("IDS_DLPREVIEW_CANCELLED")));
            break;
        case EDownloadEnd::Refused:
            // The device stopped taking settings since its last poll.
            (outcome.eRefusal == EDownloadRefusal::Locked ? m_bLocked : m_bOutputFixed) = true;
            SetEditingBox(false);
            break;
        case EDownloadEnd::Failed: {
            if (outcome.bWritten) {
                // The writing went through; only its read-back failed.
                m_incompleteDownload.Resolved(model);
                SetDeviceFeedback(
                    backup.isEmpty()
                        ? LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_NOT_VERIFIED"))
                        : FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_NOT_VERIFIED_BACKUP")),
                                            {QDir::toNativeSeparators(backup)}));
            }
            // Another model answered the read-back: nothing to verify against.
            const QString text = outcome.eFailure == EDownloadFailure::DeviceChanged
                                     ? LangMessage(QStringLiteral("IDS_MSG_DIF_DEVIE_COMPARE_ERROR"))
                                 : outcome.eFailure == EDownloadFailure::UnknownModel
                                     ? LangMessage(QStringLiteral("IDS_MSG_DIF_DEVIE_DOWNLOAD_ERROR"))
                                     : outcome.FailureText();
            if (!silent)
                ShowMessageBox(text, MessageIcon::Error);
            break;
        }
        }
    }
    EndOperation();
}

QString CNVXDlg::DownloadStatusText() const
{
    switch (m_eDownloadStep) {
    case EDownloadStep::None:
        return {};
    case EDownloadStep::Writing:
        return LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD"));
    case EDownloadStep::ReadingBack:
        return LangText(QStringLiteral("IDS_VERIFYING"));
    default:
        // The device is read first, for its backup or its preview.
        return LangMessage(m_downloadOptions.bBackup ? QStringLiteral("IDS_MSG_READ_AS_FOUND")
                                                     : QStringLiteral("IDS_MSG_READ_FOR_PREVIEW"));
    }
}

QString CNVXDlg::OperationFailureText(const DEVICERESULT& result) const
{
    if (result.bCancelled)
        return LangMessage(QStringLiteral("IDS_MSG_OPERATION_CANCELLED"));
    // A port that went away is not a setting the port refused.
    QString text = result.bPortLost ? FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_PORT_GONE")),
                                                        {QDir::toNativeSeparators(m_strPortInTitle)})
                                    : result.FailureText();
    if (result.eCommand == EDeviceCommand::ReadParameters && !m_bCompare)
        text += QLatin1Char('\n') + LangMessage(QStringLiteral("IDS_MSG_UPLOAD_NOT_DONE"));
    return text;
}

void CNVXDlg::NoteAsFound(const QString& identity, const QString& backup)
{
    // The first backup of this connection holds the device as it was found;
    // a later download's backup holds what an earlier one wrote.
    if (!m_strAsFoundBackup.isEmpty() || backup.isEmpty())
        return;
    m_strAsFoundIdentity = identity;
    m_strAsFoundBackup = backup;
}

void CNVXDlg::ShowVerification(const DOWNLOADOUTCOME& outcome)
{
    const CParBase* readBack = outcome.pReadBack.get();
    if (!readBack || !m_pDownloadSet)
        return;
    m_pUploadedSet = readBack->Clone();
    // The same walk as Compare, over the sections the download wrote. A
    // device that changed a dependent value on its own shows here too.
    const COMPARERESULT& result = outcome.verification;
    // What the preview counted beside what was written: a download writes
    // the whole set, so both numbers are true.
    const int written = static_cast<int>(result.vecRows.size());
    const int changed = outcome.changes.nDiffering;
    if (result.nDiffering != 0)
        m_strVerifyResult = FormatMessageText(LangText(QStringLiteral("IDS_VERIFY_DIFFERS")), {result.nDiffering});
    else
        m_strVerifyResult = FormatMessageText(LangText(changed == 1 ? QStringLiteral("IDS_VERIFY_OK_CHANGED_ONE")
                                                                    : QStringLiteral("IDS_VERIFY_OK_CHANGED")),
                                              {changed, written});
    SetStatusText(m_strVerifyResult);
    const QString backup = outcome.strBackupPath;
    SetDeviceFeedback(
        backup.isEmpty()
            ? FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_VERIFIED")), {m_strVerifyResult})
            : FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_VERIFIED_BACKUP")),
                                {m_strVerifyResult, QDir::toNativeSeparators(backup)}));
    if (m_nStopSignal || m_bClosePending)
        return;
    CCompareDialog dialog(readBack, m_pDownloadSet.get(), m_nTransferFlags, this);
    dialog.SetResultText(m_strVerifyResult);
    dialog.NoteLine()->setText(UntransferredText(*m_pDownloadSet));
    m_runModal(dialog);
}

std::unique_ptr<CParBase> CNVXDlg::AsFoundForReport(QString* path) const
{
    // Never a backup found by its name: every device of one model and
    // firmware answers the same identity, so only the backup this
    // connection's own download took is known to be of this device.
    if (!m_bConnect || m_strAsFoundBackup.isEmpty() || !m_pFileSet)
        return nullptr;
    const QString found = m_strAsFoundBackup;
    std::unique_ptr<CParBase> set = m_pFileSet->Clone();
    try {
        // Only a backup of the file pane's model fits beside its rows: the
        // loading refuses another.
        set->LoadFile(found);
    } catch (const std::exception&) {
        return nullptr;
    }
    *path = found;
    return set;
}
