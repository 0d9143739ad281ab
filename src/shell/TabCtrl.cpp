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
// average character of room beside a label, as a dialog tab control has,
// or less where that is what it takes for every tab to be seen.
class CCompactTabStyle : public QProxyStyle
{
public:
    explicit CCompactTabStyle(QStyle* base) : QProxyStyle(base) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TabBarTabHSpace && widget)
            return m_nTenths * DialogBaseUnits(widget->font()).width() / 10;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // Room beside a label, in tenths of the font's average character.
    int m_nTenths = 15;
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
        m_pCompactStyle = style;
    }
}

void CTabCtrl::FitTabs()
{
    auto* style = static_cast<CCompactTabStyle*>(m_pCompactStyle);
    if (!style || width() <= 0)
        return;
    for (const int tenths : {15, 10, 6, 3, 0}) {
        style->m_nTenths = tenths;
        // A new style makes the tab bar measure its tabs again.
        tabBar()->setStyle(style);
        if (tabBar()->sizeHint().width() <= width())
            return;
    }
}

void CTabCtrl::InsertItem(int index, const QString& text)
{
    auto* placeholder = new QWidget;
    // Clicks on the display area belong to the page laid over it.
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    insertTab(index, placeholder, text);
    FitTabs();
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
