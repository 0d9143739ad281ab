/*
 * Puts one parameter list on a page and drops an edit still open in that list when Escape reaches
 * the page or the page is hidden.
 */
#include "views/DeviceSummaryPage.h"

#include "views/Templates.h"

#include <QKeyEvent>

CDeviceSummaryPage::CDeviceSummaryPage(QWidget* parent) : QWidget(parent)
{
    CreateDialogControls(this, g_dlgDeviceSummaryPage, {{DeviceSummaryIds::List, &m_list}});
    m_list.InitList();
}

void CDeviceSummaryPage::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        m_list.HideEditors();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CDeviceSummaryPage::hideEvent(QHideEvent* e)
{
    m_list.HideEditors();
    QWidget::hideEvent(e);
}
