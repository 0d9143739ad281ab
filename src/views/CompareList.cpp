/*
 * A read-only table that colours its cells while they are drawn. The colours come from one number
 * that whoever fills the table stores under Qt::UserRole in a row's first cell: section ordinal in
 * the upper bits, difference mark in the low 16. The constructor installs the delegate that reads
 * it; SetUpRows has to be called separately for selection, row height and headers.
 */
#include "views/CompareList.h"

#include <QHeaderView>

#include "views/CellColours.h"
#include "views/ListToolTip.h"

#include <QStyledItemDelegate>

namespace
{
// By CellTextColour's formula these have brightness 181, 196 and 176, all above its limit of 128,
// so their text is black.
const QColor kDifferenceColour(255, 150, 150);
const QColor kLightGreen(100, 255, 150);
const QColor kGreen(80, 235, 130);

class CCompareListDelegate : public QStyledItemDelegate
{
public:
    explicit CCompareListDelegate(CCompareList* list) : QStyledItemDelegate(list), m_pList(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QTableWidgetItem* first = m_pList->item(index.row(), 0);
        // A row without a first cell counts as 0: an even section with no difference.
        const int data = first ? first->data(Qt::UserRole).toInt() : 0;
        // For 196609 the shift gives 3, an odd section, and the low 16 bits give 1, a difference.
        const bool oddSection = (data >> 16) & 1;
        const QColor base = option->palette.color(QPalette::Base);
        QColor background = base;
        switch (index.column()) {
        // The first two columns use the greens in opposite order, and the order swaps with the
        // section's parity, so a new section stands out from the one above.
        case 0:
            background = oddSection ? kGreen : kLightGreen;
            break;
        case 1:
            background = oddSection ? kLightGreen : kGreen;
            break;
        default:
            if (data & 0xFFFF)
                background = kDifferenceColour;
            break;
        }
        option->backgroundBrush = background;
        // The colour is set for all colour groups. On the plain background it is taken from the
        // active group, so the text does not fade when the window loses focus.
        option->palette.setColor(QPalette::Text, background == base
                                                     ? option->palette.color(QPalette::Active, QPalette::Text)
                                                     : CellTextColour(background));
    }

private:
    CCompareList* m_pList;
};
} // namespace

CCompareList::CCompareList(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new CCompareListDelegate(this));
}

QString CCompareList::CellTextAt(const QPoint& viewportPos) const
{
    return ListCellTextAt(this, viewportPos);
}

bool CCompareList::viewportEvent(QEvent* e)
{
    // Events the tool tip does not handle must reach the base class, which does the table's
    // painting and mouse handling.
    if (ShowCellToolTip(this, e))
        return true;
    return QTableWidget::viewportEvent(e);
}

void CCompareList::SetUpRows()
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Measured once from the present font, so the font has to be set before this call; a height of
    // 15 gives rows of 21.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // With no horizontal bar the owner must fit the columns to the viewport, as
    // CCompareDialog::SetColumnWidths does.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A stretched last section would override the width the owner sets for it.
    horizontalHeader()->setStretchLastSection(false);
}
