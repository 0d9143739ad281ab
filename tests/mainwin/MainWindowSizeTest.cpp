// The main window at other sizes than its template's, in both languages:
// larger, the two panes share the extra width and grow with the height
// (lists and tab pages with them); smaller, scroll bars bring every control
// into view; maximisable; the size and place are kept in the profile.
#include "MainWindowTestSupport.h"

#include "language/LanguageModule.h"
#include "pages/Meter.h"
#include "pages/MeterPage.h"
#include "pages/MeterPanel.h"
#include "pages/TrendPlot.h"
#include "platform/AppProfile.h"
#include "shell/Templates.h"
#include "shell/WindowFit.h"
#include "widgets/DialogTemplate.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

using namespace MainWindowTest;

namespace
{
class WindowSize : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        LoadLanguageModule(GetParam());
        ForgetPlacement();
    }
    void TearDown() override
    {
        ForgetPlacement();
        LoadLanguageModule(0);
    }
    static void ForgetPlacement() { AppProfile::Remove(QStringLiteral("Settings"), QStringLiteral("WindowPlacement")); }
    QString Name(const char* base) const
    {
        return QString::fromLatin1(base) + (GetParam() == 1 ? QStringLiteral("-ja") : QStringLiteral("-en"));
    }
};

QRect At(const CNVXDlg& window, int id)
{
    return DlgItem(&window, id)->geometry();
}

// Resizes and lets the window lay itself out.
void ResizeTo(CNVXDlg& window, const QSize& size)
{
    window.resize(size);
    QApplication::processEvents();
    ASSERT_EQ(window.size(), size);
}
} // namespace

TEST_P(WindowSize, TheTemplatesSizeIsTheDefaultAndTheWindowCanBeMaximised)
{
    Window window;
    QApplication::processEvents();
    const QSize base = window->Fit()->BaseSize();
    EXPECT_EQ(window->size(), base);
    EXPECT_LT(window->minimumWidth(), base.width());
    EXPECT_LT(window->minimumHeight(), base.height());
    EXPECT_GE(window->maximumWidth(), 4 * base.width());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->Fit()->HorizontalBar()->isVisible());
    EXPECT_FALSE(window->Fit()->VerticalBar()->isVisible());
}

TEST_P(WindowSize, LargerThePanesShareTheWidthAndTheListsGrow)
{
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    const QSize base = window->Fit()->BaseSize();
    const QRect left = At(*window, 1069), right = At(*window, 1070), deviceTab = At(*window, 1005),
                fileTab = At(*window, 1006), upload = At(*window, 1045), select = At(*window, 1061),
                feedback = At(*window, 1014), language = At(*window, 1055);
    const QSize deviceList = window->m_aDevicePages[0].m_list.size();
    const QSize fileList = window->m_fileSettingPage.m_list.size();
    const int rows = window->m_fileSettingPage.m_list.rowCount();

    ResizeTo(*window, base + QSize(300, 120));
    // Each pane gets half of the width, both the whole height; in the
    // device pane the meters take 48 pixels of it, the tabs the rest.
    EXPECT_EQ(At(*window, 1069), left.adjusted(0, 0, 150, 120));
    EXPECT_EQ(At(*window, 1070), right.adjusted(150, 0, 300, 120));
    EXPECT_EQ(At(*window, 1005), deviceTab.adjusted(0, 48, 150, 120));
    EXPECT_EQ(At(*window, 1006), fileTab.adjusted(150, 0, 300, 120));
    EXPECT_EQ(At(*window, 1045), upload.translated(150, 0));
    EXPECT_EQ(At(*window, 1055), language.translated(150, 120));
    EXPECT_EQ(At(*window, 1061), select.translated(300, 0));
    EXPECT_EQ(At(*window, 1014), feedback.adjusted(0, 120, 300, 120));
    EXPECT_EQ(window->m_aDevicePages[0].m_list.size(), deviceList + QSize(150, 72));
    EXPECT_EQ(window->m_fileSettingPage.m_list.width(), fileList.width() + 150);
    EXPECT_GE(window->m_fileSettingPage.m_list.height(), fileList.height() + 120 - 30);
    EXPECT_EQ(window->m_fileSettingPage.m_list.rowCount(), rows);
    // The pages stay in their tabs, the panes apart, all in the window.
    EXPECT_TRUE(At(*window, 1005).contains(window->m_aDevicePages[0].geometry()));
    EXPECT_TRUE(At(*window, 1006).contains(window->m_fileSettingPage.geometry()));
    EXPECT_LT(At(*window, 1069).right(), At(*window, 1045).left());
    EXPECT_LT(At(*window, 1045).right(), At(*window, 1070).left());
    for (const TEMPLATECONTROL& c : g_dlgMain.vecControls)
        EXPECT_TRUE(window->rect().contains(At(*window, c.nId))) << c.nId;
    window->ShowSteadyLinkState();
    ASSERT_TRUE(window->grab().save(ShotPath(Name("main-window-large"))));

    // Back to the template's size: every control where the template puts it.
    ResizeTo(*window, base);
    EXPECT_EQ(At(*window, 1069), left);
    EXPECT_EQ(At(*window, 1006), fileTab);
    EXPECT_EQ(window->m_aDevicePages[0].m_list.size(), deviceList);
}

TEST_P(WindowSize, MaximisedTheTrendPlotAndTheMetersGrowWithThePane)
{
    Device device('V');
    Window window(nullptr, 6);
    ASSERT_TRUE(window.ConnectTo(device));
    ASSERT_TRUE(WaitForPolls(*window, 4));
    const QSize base = window->Fit()->BaseSize();
    CTrendPlot& plot = window->m_trendPage.Plot();
    const QSize plotSize = plot.size();
    const QRect meters = At(*window, 1073);
    const QSize meter = window->m_meterPanel.Page(0)->Meter().size();

    window->showMaximized();
    ASSERT_TRUE(WaitFor([&] { return window->isMaximized() && window->width() > base.width(); }));
    ASSERT_TRUE(WaitForPolls(*window, 2));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GE(window->width(), screen.width() - 20);
    const int left = (window->width() - base.width()) / 2;
    const int extra = window->height() - base.height();
    // The plot takes the page's growth: the pane's width, the height under
    // the meters (six tenths of the extra height).
    EXPECT_GE(plot.width(), plotSize.width() + left - 1);
    EXPECT_GE(plot.height(), plotSize.height() + extra * 6 / 10 - 1);
    const QRect page = window->m_trendPage.geometry();
    EXPECT_TRUE(At(*window, 1005).contains(page));
    for (QWidget* w : window->m_trendPage.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(window->m_trendPage.rect().contains(w->geometry())) << ControlId(w);
    // The meters share the pane's width and take the rest of the height.
    EXPECT_EQ(At(*window, 1073).width(), meters.width() + left);
    EXPECT_EQ(At(*window, 1073).height(), meters.height() + extra * 4 / 10);
    for (int i = 0; i < 2; ++i) {
        const CMeter& m = window->m_meterPanel.Page(i)->Meter();
        EXPECT_GE(m.width(), meter.width() + left / 2 - 1) << i;
        EXPECT_GE(m.height(), meter.height() + extra * 4 / 10 - 1) << i;
        EXPECT_TRUE(window->m_meterPanel.rect().contains(QRect(m.mapTo(&window->m_meterPanel, QPoint(0, 0)), m.size())))
            << i;
    }
    // The meters above the tabs, the channel box over the output meter.
    EXPECT_LT(At(*window, 1073).bottom(), At(*window, 1005).top());
    const QRect output(window->m_meterPanel.Page(1)->mapTo(&*window, QPoint(0, 0)),
                       window->m_meterPanel.Page(1)->size());
    EXPECT_TRUE(output.contains(At(*window, 1098))) << At(*window, 1098).x() << " " << output.x();
    const CMeter& outputMeter = window->m_meterPanel.Page(1)->Meter();
    const QRect outputCaption(outputMeter.mapTo(&*window, QPoint(0, 0)), outputMeter.size());
    EXPECT_LE(At(*window, 1098).left(), outputCaption.left());
    EXPECT_GE(At(*window, 1098).right(), outputCaption.right());
    // Some seconds of the trend for the picture.
    ASSERT_TRUE(WaitForPolls(*window, 30));
    window->ShowSteadyLinkState();
    ASSERT_TRUE(window->grab().save(ShotPath(Name("main-window-maximised-trend"))));
}

TEST_P(WindowSize, SmallerScrollBarsBringEveryControlIntoView)
{
    Window window;
    const QSize base = window->Fit()->BaseSize();
    const QRect right = At(*window, 1070), left = At(*window, 1069);
    ResizeTo(*window, base - QSize(400, 200));
    QScrollBar* h = window->Fit()->HorizontalBar();
    QScrollBar* v = window->Fit()->VerticalBar();
    ASSERT_TRUE(h->isVisible());
    ASSERT_TRUE(v->isVisible());
    // Nothing shrinks below the template.
    EXPECT_EQ(At(*window, 1070).size(), right.size());
    EXPECT_GT(At(*window, 1070).right(), window->width());
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    QApplication::processEvents();
    // Scrolled to the end, the far corner of the right pane is in view.
    const QRect view(0, 0, window->width() - v->width(), window->height() - h->height());
    EXPECT_TRUE(view.contains(At(*window, 1070).bottomRight())) << At(*window, 1070).right() << " " << view.right();
    EXPECT_TRUE(view.contains(At(*window, 1006).bottomRight()));
    EXPECT_TRUE(view.contains(At(*window, 1014).bottomRight()));
    EXPECT_EQ(At(*window, 1070).size(), right.size());
    ASSERT_TRUE(window->grab().save(ShotPath(Name("main-window-small"))));
    h->setValue(0);
    v->setValue(0);
    QApplication::processEvents();
    // Scrolled back, the controls are where the template puts them.
    EXPECT_EQ(At(*window, 1069), left);
    EXPECT_EQ(At(*window, 1070), right);
}

TEST_P(WindowSize, TheSizeAndPlaceAreKeptInTheProfile)
{
    QSize chosen;
    int margin = 0;
    {
        Window window;
        margin = window->width() - At(*window, 1070).right();
        chosen = window->Fit()->BaseSize() + QSize(120, 60);
        ResizeTo(*window, chosen);
        window->move(40, 30);
        window->close();
        ASSERT_FALSE(window->isVisible());
    }
    const QStringList kept =
        AppProfile::GetString(QStringLiteral("Settings"), QStringLiteral("WindowPlacement")).split(QLatin1Char(' '));
    ASSERT_EQ(kept.size(), 5);
    EXPECT_EQ(kept[2].toInt(), chosen.width());
    EXPECT_EQ(kept[3].toInt(), chosen.height());
    EXPECT_EQ(kept[4], QStringLiteral("0"));
    Window window;
    QApplication::processEvents();
    EXPECT_EQ(window->size(), chosen);
    // Laid out for that size from the start: the right pane reaches as far
    // right as at the template's size.
    EXPECT_EQ(window->width() - At(*window, 1070).right(), margin);

    // Closed at the template's size, the next window takes its own
    // language's template size again.
    ResizeTo(*window, window->Fit()->BaseSize());
    window->close();
    EXPECT_EQ(AppProfile::GetString(QStringLiteral("Settings"), QStringLiteral("WindowPlacement")).section(' ', 2, 3),
              QStringLiteral("0 0"));
}

TEST_P(WindowSize, APlacementOffTheScreenOrLargerThanItIsFittedToTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QSize base;
    {
        Window window;
        base = window->Fit()->BaseSize();
    }
    ASSERT_TRUE(screen.contains(QRect(screen.topLeft(), base + QSize(100, 100))));
    // A window at the screen's edge may be moved by the window system to
    // make room for its frame; its size stays.
    struct Case
    {
        const char* placement;
        QSize size;     // empty: as large as the screen
        QPoint topLeft; // null: anywhere on the screen
    };
    const QPoint corner = screen.topLeft();
    const Case cases[] = {
        {"0 0 16777215 16777215 0", {}, {}},
        {"5000 5000 40000 30000 0", {}, {}},
        {"-3000 -3000 0 0 0", base, corner},
        {"2147483647 -2147483648 2147483647 2147483647 0", {}, {}},
        {"40 30 0 0 0", base, corner + QPoint(40, 30)},
        {"40 30 1100 700 0", QSize(1100, 700), corner + QPoint(40, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        AppProfile::WriteString(QStringLiteral("Settings"), QStringLiteral("WindowPlacement"),
                                QString::fromLatin1(c.placement));
        Window window;
        QApplication::processEvents();
        const QRect at = window->geometry();
        EXPECT_EQ(at.size(), c.size.isEmpty() ? screen.size() : c.size);
        EXPECT_TRUE(screen.contains(at.topLeft())) << at.x() << "," << at.y();
        if (!c.topLeft.isNull()) {
            EXPECT_LE((at.topLeft() - c.topLeft).manhattanLength(), 8) << at.x() << "," << at.y();
        }
    }
    // Maximised, the size to come back to is on the screen as well.
    AppProfile::WriteString(QStringLiteral("Settings"), QStringLiteral("WindowPlacement"),
                            QStringLiteral("-3000 -3000 40000 30000 1"));
    Window window;
    QApplication::processEvents();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(screen.contains(window->normalGeometry()));
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowSize, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param == 1 ? "Japanese" : "English");
});
