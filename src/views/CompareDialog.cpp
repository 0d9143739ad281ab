/*
 * Runs one comparison of two parameter sets and shows its rows in a four-column list with a result
 * line. The work happens in the constructor: the controls are created, then OnInitDialog fills the
 * list through FillList, which also leaves the first differing row in m_nFirstDifference.
 * showEvent later repeats only the column widths and the scrolling. Both sets stay the caller's.
 */
#include "views/CompareDialog.h"

#include "language/ResourceDatabase.h"
#include "parameters/ParBase.h"
#include "parameters/SetComparison.h"
#include "platform/MessageFormat.h"
#include "views/Templates.h"
#include "widgets/DialogTexts.h"

#include <QHeaderView>
#include <QLabel>

CCompareDialog::CCompareDialog(const CParBase* first, const CParBase* second, int flags, QWidget* parent)
    : QDialog(parent), m_pFirst(first), m_pSecond(second), m_nFlags(flags)
{
    // Must come before OnInitDialog, which already uses the labels that ResultLine and NoteLine
    // look up by id.
    CreateDialogControls(this, g_dlgCompare, {{CompareIds::List, &m_list}});
    OnInitDialog();
}

QLabel* CCompareDialog::ResultLine() const
{
    return DlgItem<QLabel>(this, CompareIds::ResultLine);
}

void CCompareDialog::OnInitDialog()
{
    ApplyDialogTexts(g_dlgCompare.nId, this);
    m_list.SetUpRows();

    // The columns must exist first, as QTableWidget ignores header items outside its range. The
    // widths below are provisional: SetColumnWidths replaces them.
    m_list.setColumnCount(4);
    const char* titles[] = {"IDS_LIST_COL5", "IDS_LIST_COL6", "IDS_LIST_COL4", "IDS_LIST_COL3"};
    const int widths[] = {80, 100, 150, 150};
    for (int column = 0; column < 4; ++column) {
        m_list.setHorizontalHeaderItem(column, new QTableWidgetItem(LangText(QString::fromLatin1(titles[column]))));
        m_list.setColumnWidth(column, widths[column]);
    }

    // A count above 0 means both sets were given, since FillList returns 0 otherwise. The counting
    // message also needs an item in section 0 of the first set.
    const int differing = FillList();
    QString result;
    if (differing > 0 && m_pFirst && m_pFirst->GetItemCount(0) >= 1)
        result = FormatMessageText(LangMessage(QStringLiteral("IDS_CMP_MSG02")), {differing});
    else
        result = LangMessage(QStringLiteral("IDS_CMP_MSG01"));
    ResultLine()->setText(result);
    ResultLine()->setToolTip(result);
    NoteLine()->clear();
    SetColumnWidths();
    ScrollToFirstDifference();
}

// Text set before the dialog is shown survives, because showEvent leaves the labels alone.
void CCompareDialog::SetResultText(const QString& text)
{
    ResultLine()->setText(text);
    ResultLine()->setToolTip(text);
}

QLabel* CCompareDialog::NoteLine() const
{
    return DlgItem<QLabel>(this, CompareIds::NoteLine);
}

int CCompareDialog::FillList()
{
    if (!m_pFirst || !m_pSecond)
        return 0;
    // The same walk and difference test as the command-line comparison.
    const COMPARERESULT comparison = CompareParameterSets(*m_pFirst, *m_pSecond, m_nFlags);
    m_list.setRowCount(static_cast<int>(comparison.vecRows.size()));
    int row = 0;
    for (const COMPAREROW& r : comparison.vecRows) {
        const QString texts[] = {r.strSectionName, r.strCaption, r.strFirstText, r.strSecondText};
        for (int column = 0; column < 4; ++column) {
            auto* cell = new QTableWidgetItem(texts[column]);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_list.setItem(row, column, cell);
        }
        // A differing row with section ordinal 2 stores 131072 + 1 = 131073, an equal one 131072.
        m_list.item(row, 0)->setData(Qt::UserRole, (r.nSectionOrdinal << 16) + (r.bDiffers ? 1 : 0));
        ++row;
    }
    m_nFirstDifference = comparison.nFirstDiffering;
    return comparison.nDiffering;
}

void CCompareDialog::SetColumnWidths()
{
    const int width = m_list.viewport()->width();
    const int quarter = static_cast<int>(width * 0.25);
    // Column 0 takes the rounding remainder, so the four fill the viewport exactly: 403 pixels
    // give 103, 100, 100 and 100.
    m_list.setColumnWidth(0, width - 3 * quarter);
    for (int column = 1; column < 4; ++column)
        m_list.setColumnWidth(column, quarter);
}

void CCompareDialog::ScrollToFirstDifference()
{
    // Still -1 when a set was null.
    if (m_nFirstDifference < 0)
        return;
    m_list.scrollToBottom();
    m_list.scrollTo(m_list.model()->index(m_nFirstDifference, 0), QAbstractItemView::PositionAtTop);
}

void CCompareDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only now does the list know its height and scroll bar.
    SetColumnWidths();
    ScrollToFirstDifference();
}
