#include "shell/PaneTabOrder.h"

#include "shell/NVXDlg.h"
#include "shell/Templates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace
{
// The page's controls that Tab can reach, in the page's own order (that
// of its template).
QList<QWidget*> TabStopsOf(QWidget& page)
{
    QList<QWidget*> stops;
    QWidget* w = page.nextInFocusChain();
    // The chain is a ring through the whole window; one round at most.
    for (int guard = 0; w && w != &page && guard < 10000; ++guard, w = w->nextInFocusChain())
        if (page.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            stops << w;
    return stops;
}
} // namespace

void SetPaneTabOrder(CNVXDlg& window)
{
    // The arrows of a tab row too long for its control are for the mouse:
    // the arrow keys go from tab to tab already.
    for (CTabCtrl* tabs : {&window.m_deviceTab, &window.m_fileTab})
        for (QToolButton* arrow : tabs->tabBar()->findChildren<QToolButton*>())
            arrow->setFocusPolicy(Qt::NoFocus);

    QList<QWidget*> order;
    order << window.Button(MainIds::Connect) << window.Button(MainIds::Settings) << window.EditingBox()
          << window.ChannelBox() << &window.m_deviceTab;
    for (auto& page : window.m_aDevicePages)
        order << TabStopsOf(page);
    order << TabStopsOf(window.m_adjustPage) << TabStopsOf(window.m_aoTestPage) << TabStopsOf(window.m_trendPage)
          << TabStopsOf(window.m_checkPage);
    order << window.Button(MainIds::Upload) << window.Button(MainIds::Download) << window.Button(MainIds::Compare)
          << window.Button(MainIds::Language);
    order << window.Button(MainIds::OpenFile) << window.Button(MainIds::SaveFile) << window.ModelName()
          << window.Button(MainIds::SelectModel) << &window.m_fileTab << TabStopsOf(window.m_fileSettingPage);
    order.removeAll(nullptr);
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}
