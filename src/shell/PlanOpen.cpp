// Open of a plan: its list of rows, and the chosen row's set in the file pane.
#include "shell/PlanOpen.h"

#include "language/ResourceDatabase.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"
#include "shell/NVXDlg.h"
#include "shell/RecentFiles.h"
#include "views/PlanDialog.h"
#include "widgets/FailureMessage.h"

#include <QDir>
#include <QFileInfo>

bool IsPlanPath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

void CNVXDlg::OpenPlan(const QString& path)
{
    try {
        CPlanDialog dialog(path, this);
        if (dialog.Refused()) {
            ShowMessageBox(dialog.RefusalText(), MessageIcon::Error);
            return;
        }
        CRecentFiles::Add(path);
        if (m_runModal(dialog) != QDialog::Accepted)
            return;
        std::unique_ptr<CParBase> set = dialog.TakeChosenSet();
        if (!set)
            return;
        // The pane holds what "plan make" writes for the row, not yet saved:
        // Save offers the row's own file name beside the plan.
        m_strFilePath = QDir(QFileInfo(path).absolutePath()).filePath(dialog.ChosenFileName());
        m_strPlanPath = path;
        m_strPlanRowPath = m_strFilePath;
        std::swap(set, m_pFileSet);
        ResetFileTabs();
        RefreshFileView();
        m_savedSettings = CSettingValues();
        UpdateCaption();
        const QString row = dialog.ChosenTag().isEmpty() ? dialog.ChosenFileName() : dialog.ChosenTag();
        SetFeedback(
            FormatMessageText(LangText(QStringLiteral("IDS_PLAN_ROW_CHOSEN")), {row, QDir::toNativeSeparators(path)}));
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
}
