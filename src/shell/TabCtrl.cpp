#include "shell/TabCtrl.h"

#include "widgets/DialogTemplate.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace
{
// The desktop's style with tabs as narrow as the dialog font's: about one
// average character of room beside a label, as a dialog tab control has.
class CCompactTabStyle : public QProxyStyle
{
public:
    explicit CCompactTabStyle(QStyle* base) : QProxyStyle(base) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TabBarTabHSpace && widget)
            return 3 * DialogBaseUnits(widget->font()).width() / 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};
} // namespace

CTabCtrl::CTabCtrl(QWidget* parent) : QTabWidget(parent)
{
    setDocumentMode(false);
    tabBar()->setExpanding(false);
    tabBar()->setUsesScrollButtons(true);
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name())) {
        auto* style = new CCompactTabStyle(base);
        style->setParent(tabBar());
        tabBar()->setStyle(style);
    }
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
