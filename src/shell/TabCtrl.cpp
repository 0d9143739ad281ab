#include "shell/TabCtrl.h"

#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

CTabCtrl::CTabCtrl(QWidget* parent) : QTabWidget(parent)
{
    setDocumentMode(false);
    tabBar()->setExpanding(false);
    tabBar()->setUsesScrollButtons(true);
}

void CTabCtrl::InsertItem(int index, const QString& text)
{
    auto* placeholder = new QWidget;
    // Clicks on the display area belong to the page laid over it.
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    insertTab(index, placeholder, text);
}

void CTabCtrl::DeleteAllItems()
{
    while (count() > 0) {
        QWidget* placeholder = widget(0);
        removeTab(0);
        delete placeholder;
    }
}

QRect CTabCtrl::DisplayRect() const
{
    // The tab widget lays itself out only while shown; the style gives the
    // same area at any time.
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
}
