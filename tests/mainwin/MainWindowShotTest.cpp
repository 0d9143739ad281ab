// Pictures of the main window connected to a type V transmitter and of the
// compare results, in English and Japanese, written into the build folder
// for a look by eye. The checks hold what such a look checks: every control
// of the template where the template puts it, the pages in their tabs, and
// no text cut.
#include "MainWindowTestSupport.h"

#include "language/LanguageModule.h"
#include "pages/TemplateCheck.h"
#include "shell/Templates.h"
#include "views/CompareDialog.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

using namespace MainWindowTest;

namespace
{
// Grabs the window in three situations (connected, without a device, comparing) and measures the
// live widgets beside each picture. The fixture loads the language before the test body builds its
// window and puts language 0 back afterwards, so later tests do not inherit Japanese. Placement is
// compared with the template's own table, while text is measured with each control's own font.
// Name gives each language its own picture file, so one run does not overwrite the other's.
class MainWindowShots : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { LoadLanguageModule(GetParam()); }
    void TearDown() override { LoadLanguageModule(0); }
    QString Name(const char* base) const
    {
        return QString::fromLatin1(base) + (GetParam() == 1 ? QStringLiteral("-ja") : QStringLiteral("-en"));
    }
};

// Converts each template entry to pixels with the base units of the window's current font, so the
// expected places follow the font in use. The window must still have its template size, as a
// resize moves the controls.
void ExpectPlacedAsTemplate(const CNVXDlg& window)
{
    const QSize base = DialogBaseUnits(window.font());
    for (const TEMPLATECONTROL& c : g_dlgMain.vecControls) {
        const QWidget* w = DlgItem(&window, c.nId);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with its
        // other checks.
        ASSERT_NE(w, nullptr) << c.nId;
        QRect expected = TemplateCheck::Expected(c, base);
        // A closed drop list keeps its own height.
        if (c.eClass == DlgClass::DropList)
            expected.setHeight(w->height());
        EXPECT_EQ(w->geometry(), expected) << c.nId;
        EXPECT_TRUE(window.rect().contains(w->geometry())) << c.nId;
    }
}

// Every visible text of the window fits its control.
void ExpectTextsFit(const CNVXDlg& window)
{
    // Only direct children are visited, so controls inside the tab pages are not measured here.
    for (QObject* child : window.children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        // isVisibleTo asks whether the child would show if the window did, so controls hidden on
        // purpose are skipped.
        if (!w || ControlId(w) < 0 || !w->isVisibleTo(&window))
            continue;
        const QFontMetrics fm(w->font());
        const int id = ControlId(w);
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            EXPECT_LE(fm.horizontalAdvance(label->text()), label->width()) << id << " " << label->text().toStdString();
            EXPECT_LE(fm.height(), label->height()) << id;
        } else if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
            // The size hint already counts the tick box and its spacing, so no margin is added as
            // for the kinds below.
            EXPECT_LE(box->sizeHint().width(), box->width()) << id;
        } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
            // Leaves 8 pixels beside the text: a caption 60 pixels wide needs a button of at least
            // 68.
            EXPECT_LE(fm.horizontalAdvance(button->text()) + 8, button->width())
                << id << " " << button->text().toStdString();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            EXPECT_LE(fm.horizontalAdvance(group->title()) + 16, group->width()) << id;
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            EXPECT_LE(fm.horizontalAdvance(edit->text()) + 8, edit->width()) << id;
        }
    }
}
} // namespace

TEST_P(MainWindowShots, ConnectedToATypeVTransmitter)
{
    Device device('V');
    device.Sim().HoldInput(543200);
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    ASSERT_TRUE(WaitForPolls(*window, 1));
    window->ShowSteadyLinkState();
    ASSERT_TRUE(window->grab().save(ShotPath(Name("main-window"))));

    ExpectPlacedAsTemplate(*window);
    ExpectTextsFit(*window);
    // The device tabs fit their control; the current file tab is in view.
    EXPECT_LE(window->m_deviceTab.tabBar()->sizeHint().width(), window->m_deviceTab.width());
    const QTabBar* fileTabs = window->m_fileTab.tabBar();
    // The bar may be wider than its control and scroll, so only the current tab has to be in view.
    EXPECT_TRUE(fileTabs->rect().contains(fileTabs->tabRect(fileTabs->currentIndex())));
    // The pages sit in the display areas of their tabs.
    for (QWidget* page : {static_cast<QWidget*>(&window->m_aDevicePages[0]),
                          static_cast<QWidget*>(&window->m_adjustPage), static_cast<QWidget*>(&window->m_aoTestPage)})
        EXPECT_TRUE(window->m_deviceTab.geometry().contains(page->geometry()));
    // Both rectangles are in the coordinates of a common parent; the list below is a child of its
    // page and is therefore held against the page's rect, which starts at 0,0.
    EXPECT_TRUE(window->m_fileTab.geometry().contains(window->m_fileSettingPage.geometry()));
    const CParameterListCtrl& list = window->m_aDevicePages[0].m_list;
    EXPECT_TRUE(window->m_aDevicePages[0].rect().contains(list.geometry()));
    EXPECT_GT(list.rowCount(), 0);
    EXPECT_TRUE(window->m_meterPanel.isVisible());
    EXPECT_TRUE(window->m_meterPanel.geometry().contains(window->m_messagePage.geometry()));
}

TEST_P(MainWindowShots, TheFilePaneOfATableSection)
{
    Window window(nullptr, 5, 6);
    // State 0 is the window without a connection; nothing here calls ConnectTo.
    ASSERT_TRUE(WaitFor([&] { return window->State() == 0; }));
    window->ShowSteadyLinkState();
    ASSERT_TRUE(window->grab().save(ShotPath(Name("main-window-offline"))));
    ExpectTextsFit(*window);
    EXPECT_TRUE(window->m_fileSettingPage.SectionButton()->isVisible());
    EXPECT_TRUE(window->m_fileTab.geometry().contains(window->m_fileSettingPage.geometry()));
}

TEST_P(MainWindowShots, CompareResultsWithDifferences)
{
    Device device('V');
    // Changed before the window connects, so the device already differs from the file set when it
    // is compared.
    device.Sim().SetValue(1, 12, "40000 160000");
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    // Stays -1 if the compare dialog never appears, so the last check fails then too.
    int differences = -1;
    // Stands in for the user while the dialog is up; dialogs of other kinds are passed over with
    // 0.
    window.m_onModal = [&](QDialog& dialog) {
        auto* compare = dynamic_cast<CCompareDialog*>(&dialog);
        if (!compare)
            return 0;
        // Shown first so that the layout has run; before that, widths and picture would not be the
        // final ones.
        compare->show();
        differences = compare->FirstDifferenceRow();
        // EXPECT, not ASSERT: an ASSERT returns without a value, which does not compile in a
        // lambda that returns int.
        EXPECT_TRUE(compare->grab().save(ShotPath(Name("main-window-compare"))));
        const QLabel* line = compare->ResultLine();
        EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(line->text()), line->width());
        compare->close();
        return 0;
    };
    window->Button(MainIds::Compare)->click();
    // The callback fills in the row during the operation, so the result is read only after its
    // end.
    ASSERT_TRUE(window.WaitForOperationEnd());
    EXPECT_GE(differences, 0);
}

// The values are language numbers, 0 for English and 1 for Japanese, matching the suffixes Name
// appends.
INSTANTIATE_TEST_SUITE_P(Languages, MainWindowShots, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "Japanese" : "English");
                         });
