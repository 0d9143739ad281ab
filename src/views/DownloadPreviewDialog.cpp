/*
 * Compares what the device holds with what a download would write, keeps only the differing rows
 * and asks for a decision through the dialog result. The constructor does it all in order:
 * controls, button connections, comparison, list, then the count and note lines. The two sets are
 * read only there and no reference to them is kept; m_changes holds the rows from then on. The
 * static pair reads and stores the profile switch for the preview.
 */
#include "views/DownloadPreviewDialog.h"

#include "language/ResourceDatabase.h"
#include "parameters/ParBase.h"
#include "platform/AppProfile.h"
#include "views/Templates.h"
#include "widgets/DialogTexts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

CDownloadPreviewDialog::CDownloadPreviewDialog(const CParBase& found, const CParBase& target, int flags,
                                               QWidget* parent)
    : QDialog(parent)
{
    CreateDialogControls(this, g_dlgDownloadPreview, {{CompareIds::List, &m_list}});
    ApplyDialogTexts(g_dlgDownloadPreview.nId, this);
    connect(WriteButton(), &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton(), &QPushButton::clicked, this, &QDialog::reject);

    // The same walk and difference test as Compare; only the rows that
    // differ are kept.
    const COMPARERESULT all = CompareParameterSets(found, target, flags);
    // With 40 rows compared and 3 differing, m_changes ends with 3 rows in their original order.
    for (const COMPAREROW& row : all.vecRows)
        if (row.bDiffers)
            m_changes.vecRows.push_back(row);
    m_changes.nDiffering = static_cast<int>(m_changes.vecRows.size());
    // Each kept row differs, so the first difference is row 0, or -1 when nothing differs.
    m_changes.nFirstDiffering = m_changes.nDiffering > 0 ? 0 : -1;

    m_list.SetUpRows();
    m_list.setColumnCount(4);
    // Same order as the texts in FillList. The device column shows strFirstText because found was
    // passed first to the comparison.
    const char* titles[] = {"IDS_LIST_COL5", "IDS_LIST_COL6", "IDS_DLPREVIEW_COL_DEVICE", "IDS_DLPREVIEW_COL_FILE"};
    for (int column = 0; column < 4; ++column)
        m_list.setHorizontalHeaderItem(column, new QTableWidgetItem(LangText(QString::fromLatin1(titles[column]))));
    FillList();

    const QString count = DownloadChangeText(m_changes);
    CountLine()->setText(count);
    CountLine()->setToolTip(count);
    // Said once, beside the count: what of the file the download leaves out.
    NoteLine()->setText(UntransferredText(target));
    // Enter alone never writes: the focus starts on Cancel.
    CancelButton()->setFocus();
    SetColumnWidths();
}

bool CDownloadPreviewDialog::IsEnabled()
{
    // A profile without the entry counts as on, and so does any stored number but 0.
    return AppProfile::GetInt(QStringLiteral("Settings"), QStringLiteral("PreviewBeforeDownload"), 1) != 0;
}

void CDownloadPreviewDialog::SetEnabled(bool enabled)
{
    AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("PreviewBeforeDownload"), enabled ? 1 : 0);
}

QLabel* CDownloadPreviewDialog::CountLine() const
{
    return DlgItem<QLabel>(this, CompareIds::ResultLine);
}

QLabel* CDownloadPreviewDialog::NoteLine() const
{
    return DlgItem<QLabel>(this, CompareIds::NoteLine);
}

// The ids 1 and 2 have to match the buttons in g_dlgDownloadPreview, as the constructor connects
// and focuses what these lookups return.
QPushButton* CDownloadPreviewDialog::WriteButton() const
{
    return DlgItem<QPushButton>(this, 1);
}

QPushButton* CDownloadPreviewDialog::CancelButton() const
{
    return DlgItem<QPushButton>(this, 2);
}

void CDownloadPreviewDialog::FillList()
{
    // nDiffering was set from the size of vecRows, so each row of the loop has its place; setItem
    // ignores a row outside the table.
    m_list.setRowCount(m_changes.nDiffering);
    int row = 0;
    for (const COMPAREROW& r : m_changes.vecRows) {
        const QString texts[] = {r.strSectionName, r.strCaption, r.strFirstText, r.strSecondText};
        for (int column = 0; column < 4; ++column) {
            auto* cell = new QTableWidgetItem(texts[column]);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_list.setItem(row, column, cell);
        }
        // Sections take turns in the two greens; the values that change are
        // marked as Compare marks a difference.
        m_list.item(row, 0)->setData(Qt::UserRole, (r.nSectionOrdinal << 16) + 1);
        ++row;
    }
}

// The last three columns get a quarter each, rounded down, and the first gets the rest: 602 pixels
// become 152, 150, 150 and 150. Runs once in the constructor and again on showing.
void CDownloadPreviewDialog::SetColumnWidths()
{
    const int width = m_list.viewport()->width();
    const int quarter = static_cast<int>(width * 0.25);
    m_list.setColumnWidth(0, width - 3 * quarter);
    for (int column = 1; column < 4; ++column)
        m_list.setColumnWidth(column, quarter);
}

void CDownloadPreviewDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only now does the list know its width.
    SetColumnWidths();
}
