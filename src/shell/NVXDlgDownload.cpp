// The main window's download in its steps: the device read as found (the
// backup's reading, which also gives the preview), the preview window, the
// write, and the read-back that verifies it.
#include "shell/NVXDlg.h"
#include "shell/Templates.h"

#include "device/AsFoundBackup.h"
#include "platform/AppProfile.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"
#include "views/CompareDialog.h"
#include "views/DownloadPreviewDialog.h"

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

bool CNVXDlg::ContinueDownload(DEVICERESULT& result, EDownloadStep step)
{
    switch (step) {
    case EDownloadStep::Preview:
        return PreviewDownload(result);
    case EDownloadStep::Write:
        // A close asked for meanwhile ends the window once the device holds
        // the file; the read-back would only delay it.
        if (!IsVerifyEnabled() || m_bClosePending)
            return false;
        m_eDownloadStep = EDownloadStep::Verify;
        SetStatusText(DownloadStatusText());
        ProgressBar()->setValue(0);
        PostOperation(EDeviceCommand::ReadParameters);
        return true;
    case EDownloadStep::Verify:
        ShowVerification(result);
        return false;
    case EDownloadStep::None:
        break;
    }
    return false;
}

bool CNVXDlg::PreviewDownload(DEVICERESULT& result)
{
    const CAsFoundBackup* found = result.pBackup.get();
    if (!found || !found->m_pFoundSet || !m_pDownloadSet)
        return false;
    NoteAsFound(*found, found->m_strLastPath);
    // Nothing has been written; a close asked for meanwhile leaves it so.
    if (m_bClosePending)
        return false;
    CDownloadPreviewDialog dialog(*found->m_pFoundSet, *m_pDownloadSet, m_nTransferFlags, this);
    m_nDownloadChanges = dialog.Changes().nDiffering;
    if (dialog.Changes().nDiffering == 0) {
        // The device holds the file: an earlier download that failed part-way
        // has nothing left to put right.
        m_incompleteDownload.Resolved(found->m_pFoundSet->m_strModel);
        SetDeviceFeedback(LangText(QStringLiteral("IDS_DLPREVIEW_NOTHING_WRITTEN")));
        // What the type leaves out is said here, in the preview's place.
        const QString note = UntransferredText(*m_pDownloadSet);
        ShowMessageBox(LangText(QStringLiteral("IDS_DLPREVIEW_NOTHING_WRITTEN")) +
                           (note.isEmpty() ? QString() : QLatin1Char('\n') + note),
                       MessageIcon::Information);
        return false;
    }
    // Behind the preview: what is done, and that nothing is written yet.
    SetStatusText(LangMessage(QStringLiteral("IDS_MSG_PREVIEW_WAITING")));
    ProgressBar()->setValue(100);
    if (m_runModal(dialog) != QDialog::Accepted || m_bClosePending) {
        SetDeviceFeedback(LangText(QStringLiteral("IDS_DLPREVIEW_CANCELLED")));
        return false;
    }
    // The backup is on disk already: the write reads nothing more, so the
    // preview costs no command beyond the reading a backup needs anyway.
    m_strDownloadBackup = found->m_strLastPath;
    m_bDownloadBackup = false;
    m_eDownloadStep = EDownloadStep::Write;
    SetStatusText(DownloadStatusText());
    ProgressBar()->setValue(0);
    PostOperation(EDeviceCommand::WriteParameters);
    return true;
}

QString CNVXDlg::DownloadStatusText() const
{
    switch (m_eDownloadStep) {
    case EDownloadStep::Preview:
        return LangMessage(m_bDownloadBackup ? QStringLiteral("IDS_MSG_READ_AS_FOUND")
                                             : QStringLiteral("IDS_MSG_READ_FOR_PREVIEW"));
    case EDownloadStep::Write: {
        // With a backup and no preview, the writing begins once the device
        // has been read.
        const int phase = m_bOperationRunning ? m_session.DownloadPhase() : 0;
        return LangMessage(phase != 2 && m_bDownloadBackup ? QStringLiteral("IDS_MSG_READ_AS_FOUND")
                                                           : QStringLiteral("IDS_MSG_DOWNLOAD"));
    }
    case EDownloadStep::Verify:
        return LangText(QStringLiteral("IDS_VERIFYING"));
    case EDownloadStep::None:
        break;
    }
    return {};
}

QString CNVXDlg::OperationFailureText(const DEVICERESULT& result, EDownloadStep step) const
{
    if (result.bCancelled)
        return LangMessage(QStringLiteral("IDS_MSG_OPERATION_CANCELLED"));
    // A port that went away is not a setting the port refused.
    QString text = result.bPortLost ? FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_PORT_GONE")),
                                                        {QDir::toNativeSeparators(m_strPortInTitle)})
                                    : result.FailureText();
    const bool upload = result.eCommand == EDeviceCommand::ReadParameters && !m_bCompare && step == EDownloadStep::None;
    if (upload)
        text += QLatin1Char('\n') + LangMessage(QStringLiteral("IDS_MSG_UPLOAD_NOT_DONE"));
    return text;
}

void CNVXDlg::NoteAsFound(const CAsFoundBackup& found, const QString& backup)
{
    // The first backup of this connection holds the device as it was found;
    // a later download's backup holds what an earlier one wrote.
    if (!m_strAsFoundBackup.isEmpty() || backup.isEmpty())
        return;
    m_strAsFoundIdentity = found.m_strIdentity;
    m_strAsFoundBackup = backup;
}

void CNVXDlg::ShowVerification(const DEVICERESULT& read)
{
    const CParBase* readBack = read.pSet.get();
    if (!readBack || !m_pDownloadSet)
        return;
    // Another model answered the read-back: nothing to verify against.
    if (readBack->m_nType != m_pDownloadSet->m_nType) {
        ShowMessageBox(LangMessage(QStringLiteral("IDS_MSG_DIF_DEVIE_COMPARE_ERROR")), MessageIcon::Error);
        return;
    }
    m_pUploadedSet = readBack->Clone();
    // The same walk as Compare, over the sections the download wrote. A
    // device that changed a dependent value on its own shows here too.
    const COMPARERESULT result = CompareParameterSets(*readBack, *m_pDownloadSet, m_nTransferFlags);
    // What the preview counted beside what was written: a download writes
    // the whole set, so both numbers are true.
    const int written = static_cast<int>(result.vecRows.size());
    if (result.nDiffering != 0)
        m_strVerifyResult = FormatMessageText(LangText(QStringLiteral("IDS_VERIFY_DIFFERS")), {result.nDiffering});
    else if (m_nDownloadChanges < 0)
        m_strVerifyResult = FormatMessageText(LangText(QStringLiteral("IDS_VERIFY_OK")), {written});
    else
        m_strVerifyResult =
            FormatMessageText(LangText(m_nDownloadChanges == 1 ? QStringLiteral("IDS_VERIFY_OK_CHANGED_ONE")
                                                               : QStringLiteral("IDS_VERIFY_OK_CHANGED")),
                              {m_nDownloadChanges, written});
    SetStatusText(m_strVerifyResult);
    SetDeviceFeedback(
        m_strDownloadBackup.isEmpty()
            ? FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_VERIFIED")), {m_strVerifyResult})
            : FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_VERIFIED_BACKUP")),
                                {m_strVerifyResult, QDir::toNativeSeparators(m_strDownloadBackup)}));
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
