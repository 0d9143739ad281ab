/*
 * Finds the table cell under the pointer and shows its text as a tool tip; positions are in
 * viewport coordinates, as indexAt expects.
 */
#include "views/ListToolTip.h"

#include <QHelpEvent>
#include <QTableWidget>
#include <QToolTip>

QString ListToolTipMarkup(const QString& text)
{
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString ListCellTextAt(const QTableWidget* list, const QPoint& viewportPos)
{
    const QModelIndex index = list->indexAt(viewportPos);
    // A valid index can still have no item, so both cases end as an empty string.
    const QTableWidgetItem* cell = index.isValid() ? list->item(index.row(), index.column()) : nullptr;
    return cell ? cell->text() : QString();
}

bool ShowCellToolTip(QTableWidget* list, QEvent* e)
{
    if (e->type() != QEvent::ToolTip)
        return false;
    auto* help = static_cast<QHelpEvent*>(e);
    const QModelIndex index = list->indexAt(help->pos());
    const QString text = ListCellTextAt(list, help->pos());
    if (text.isEmpty()) {
        QToolTip::hideText();
        e->ignore();
    } else {
        // Given the cell's rectangle, the tip goes away once the pointer leaves that cell.
        QToolTip::showText(help->globalPos(), ListToolTipMarkup(text), list->viewport(), list->visualRect(index));
    }
    return true;
}
