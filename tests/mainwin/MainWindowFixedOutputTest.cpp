// Fixed outputs cannot be missed, in both languages: the blinking banner is
// drawn black on amber over the device pane, and the loop test's tab
// carries a warning mark for as long as the outputs stay fixed.
#include "MainWindowTestSupport.h"
#include "pages/Templates.h"

#include "language/LanguageModule.h"
#include "pages/MessagePage.h"
#include "widgets/DialogTemplate.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTabBar>

using namespace MainWindowTest;

namespace
{
class FixedOutputs : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { LoadLanguageModule(GetParam()); }
    void TearDown() override { LoadLanguageModule(0); }
    QString Name(const char* base) const
    {
        return QString::fromLatin1(base) + (GetParam() == 1 ? QStringLiteral("-ja") : QStringLiteral("-en"));
    }
};

bool Marked(const CNVXDlg& window, int tab)
{
    return !window.m_deviceTab.tabIcon(tab).isNull();
}
} // namespace

TEST_P(FixedOutputs, TheBannerIsAWarningAndTheLoopTestTabIsMarked)
{
    Boxes boxes;
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    for (int tab = 0; tab < 6; ++tab)
        EXPECT_FALSE(Marked(*window, tab)) << tab;

    window->m_aoTestPage.OnFixedOutput();
    ASSERT_TRUE(WaitFor([&] { return device.Sim().OperatingMode() == 2; }));
    // Marked at once from the page, before a poll has read the status.
    window->OnTimer();
    EXPECT_TRUE(Marked(*window, 5));
    ASSERT_TRUE(WaitForPolls(*window, 3));
    for (int tab = 0; tab < 5; ++tab)
        EXPECT_FALSE(Marked(*window, tab)) << tab;
    EXPECT_TRUE(Marked(*window, 5));
    EXPECT_FALSE(window->m_deviceTab.tabToolTip(5).isEmpty());
    // The tabs with the mark still fit their control.
    EXPECT_LE(window->m_deviceTab.tabBar()->sizeHint().width(), window->m_deviceTab.width());

    // The banner blinks; shown, its whole strip is amber under black text.
    ASSERT_TRUE(WaitFor([&] {
        window->OnTimer();
        return window->m_messagePage.isVisible();
    }));
    const QImage banner = window->m_messagePage.grab().toImage();
    EXPECT_EQ(banner.pixelColor(1, 1), CMessagePage::WarningBackground());
    EXPECT_EQ(banner.pixelColor(banner.width() - 2, banner.height() - 2), CMessagePage::WarningBackground());
    const auto* text = DlgItem<QLabel>(&window->m_messagePage, MessagePageIds::Text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->palette().color(QPalette::WindowText), CMessagePage::WarningText());
    EXPECT_LE(QFontMetrics(text->font()).horizontalAdvance(text->text()), text->width());
    // Dark pixels (the text) lie on the amber.
    int dark = 0;
    for (int y = 0; y < banner.height(); ++y)
        for (int x = 0; x < banner.width(); ++x)
            dark += banner.pixelColor(x, y).lightness() < 80 ? 1 : 0;
    EXPECT_GT(dark, 20);
    window->m_deviceTab.setCurrentIndex(5);
    window->ShowSteadyLinkState();
    ASSERT_TRUE(window->grab().save(ShotPath(Name("main-window-outputs-fixed"))));

    // Back to normal operation: the mark goes.
    window->m_aoTestPage.ReturnToNormal();
    ASSERT_TRUE(WaitForPolls(*window, 3));
    window->OnTimer();
    EXPECT_FALSE(Marked(*window, 5));
    EXPECT_EQ(boxes.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Languages, FixedOutputs, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "Japanese" : "English");
                         });
