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
        StatusLine()->setText(LangText(QStringLiteral("IDS_VERIFYING")));
        ProgressBar()->setValue(0);
        PostOperation(CDeviceInterfaceThread::kReadParameters);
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
    m_strAsFoundIdentity = found->m_strIdentity;
    m_strAsFoundModel = found->m_pFoundSet->m_strModel;
    // Nothing has been written; a close asked for meanwhile leaves it so.
    if (m_bClosePending)
        return false;
    CDownloadPreviewDialog dialog(*found->m_pFoundSet, *m_pDownloadSet, m_nTransferFlags, this);
    if (dialog.Changes().nDiffering == 0) {
        // The device holds the file: an earlier download that failed part-way
        // has nothing left to put right.
        m_incompleteDownload.Resolved(m_strAsFoundModel);
        StatusLine()->setText(LangText(QStringLiteral("IDS_DLPREVIEW_NOTHING_WRITTEN")));
        // What the type leaves out is said here, in the preview's place.
        const QString note = UntransferredText(*m_pDownloadSet);
        ShowMessageBox(LangText(QStringLiteral("IDS_DLPREVIEW_NOTHING_WRITTEN")) +
                           (note.isEmpty() ? QString() : QLatin1Char('\n') + note),
                       MessageIcon::Information);
        return false;
    }
    if (m_runModal(dialog) != QDialog::Accepted || m_bClosePending) {
        StatusLine()->setText(LangText(QStringLiteral("IDS_DLPREVIEW_CANCELLED")));
        return false;
    }
    // The backup is on disk already: the write reads nothing more, so the
    // preview costs no command beyond the reading a backup needs anyway.
    m_strDownloadBackup = found->m_strLastPath;
    m_bDownloadBackup = false;
    m_eDownloadStep = EDownloadStep::Write;
    StatusLine()->setText(LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD")));
    ProgressBar()->setValue(0);
    PostOperation(CDeviceInterfaceThread::kWriteParameters);
    return true;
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
    if (result.nDiffering == 0)
        m_strVerifyResult =
            FormatMessageText(LangText(QStringLiteral("IDS_VERIFY_OK")), {static_cast<int>(result.vecRows.size())});
    else
        m_strVerifyResult = FormatMessageText(LangText(QStringLiteral("IDS_VERIFY_DIFFERS")), {result.nDiffering});
    StatusLine()->setText(m_strVerifyResult);
    CCompareDialog dialog(readBack, m_pDownloadSet.get(), m_nTransferFlags, this);
    dialog.SetResultText(m_strVerifyResult);
    dialog.NoteLine()->setText(UntransferredText(*m_pDownloadSet));
    m_runModal(dialog);
}

std::unique_ptr<CParBase> CNVXDlg::AsFoundForReport(QString* path) const
{
    if (!m_bConnect || m_strAsFoundIdentity.isEmpty() || !m_pFileSet)
        return nullptr;
    const QString found = CAsFoundBackup::FindFirstOfDay(CAsFoundBackup::DefaultRoot(), m_strAsFoundModel,
                                                         m_strAsFoundIdentity, QDate::currentDate());
    if (found.isEmpty())
        return nullptr;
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
