/*
 * Tests the two pages built around a parameter list, one with a button for the section below the
 * list and one that the list fills alone. Most tests make the page the active window, fill the
 * list through ShowSection or Refresh, send real mouse and key events and then read the parameter
 * set and the widgets. The order matters: an editor needs the active window for its focus, and the
 * list needs its set and section before Refresh can make rows.
 */
#include "views/DeviceSummaryPage.h"
#include "views/InputSettingPage.h"

#include "ViewTestSupport.h"
#include "parameters/ParTypeV.h"
#include "support/TestSupport.h"
#include "views/EditComboBox.h"
#include "views/EditText.h"
#include "widgets/DialogTemplate.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// Stands in for the table dialog: records the call and answers as told.
class FakeTableEditor : public ITableEditor
{
public:
    // Overwrites both vectors in place with three points, so a caller that takes the result over
    // must end with a table of length 3. The returned answer says whether the edit was accepted.
    bool EditTable(int table, std::vector<double>& x, std::vector<double>& y) override
    {
        calls.push_back(table);
        x = {0.0, 500000.0, 1000000.0};
        y = {0.0, 250000.0, 1000000.0};
        return answer;
    }
    std::vector<int> calls;
    bool answer = true;
};

template <class Page> void ShowActive(Page& page)
{
    page.show();
    QApplication::setActiveWindow(&page);
    // Activation comes from the window system some time after the request. An ASSERT needs a void
    // function and leaves just this helper: the test is marked as failed but runs on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
}

// The item id is kept as user data in column 0, so rows are found without knowing their order.
// Gives -1 when the item has no row.
int RowOf(const CParameterListCtrl& list, int item)
{
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.item(row, 0)->data(Qt::UserRole).toInt() == item)
            return row;
    return -1;
}

void ClickValue(CParameterListCtrl& list, int item)
{
    const int row = RowOf(list, item);
    ASSERT_GE(row, 0) << item;
    // Goes to the viewport, which receives a view's mouse events and in whose coordinates
    // visualRect answers. Column 2 holds the values.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(row, 2)).center());
}
} // namespace

TEST(InputSettingPage, ASectionWithoutButtonTextHidesTheButtonAndTheListTakesTheWholeHeight)
{
    CInputSettingPage page;
    CParTypeV set;
    ShowActive(page);
    QPushButton* button = page.SectionButton();
    const int rowHeight = page.m_list.verticalHeader()->defaultSectionSize();

    page.ShowSection(&set, 0);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(page.m_list.width(), page.width());
    // This and the next check pin the list to whole rows: it ends no lower than the button would,
    // and less than one row above that. With rows of 20 and a button bottom of 400, the list may
    // end from 381 to 400.
    EXPECT_LE(page.m_list.geometry().bottom(), button->geometry().bottom());
    EXPECT_GT(page.m_list.geometry().bottom() + rowHeight, button->geometry().bottom());
    EXPECT_EQ(page.m_list.rowCount(), set.GetItemCount(0));

    page.ShowSection(&set, 6);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), LangText(QStringLiteral("IDS_UTILITY_TABLE_FILE")));
    // The same rule with the button in view, keeping a gap above it: for a button top of 360 and
    // rows of 20, the list may end from 337 to 356.
    EXPECT_LT(page.m_list.geometry().bottom(), button->geometry().top() - 3);
    EXPECT_GT(page.m_list.geometry().bottom() + rowHeight, button->geometry().top() - 4);
    EXPECT_EQ(page.m_list.viewport()->height() % rowHeight, 0);
    EXPECT_FALSE(button->isEnabled()); // table 0 is not in use
    EXPECT_EQ(page.m_list.rowCount(), set.GetItemCount(6));

    // Going back to a section without button text must hide the button that section 6 brought up.
    page.ShowSection(&set, 1);
    EXPECT_FALSE(button->isVisible());
}

TEST(InputSettingPage, TheButtonIsEnabledAsTheSetAllowsAlsoAfterAnEditInTheList)
{
    CInputSettingPage page;
    CParTypeV set;
    ShowActive(page);
    // A read-only list opens no editor, so the flag is cleared before the click.
    page.m_list.m_bReadOnly = false;
    page.ShowSection(&set, 6);
    ASSERT_FALSE(page.SectionButton()->isEnabled());

    // Switching the table on in the list enables the button.
    ClickValue(page.m_list, 20000);
    auto* combo = page.m_list.m_editors.m_pComboEdit;
    ASSERT_TRUE(combo->isVisible());
    // Setting the index merely moves the highlight in the open list; the Return key is what takes
    // the entry. Events are then processed so that work queued by the closing list is done before
    // the checks.
    combo->view()->setCurrentIndex(combo->view()->model()->index(1, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    ViewTest::ProcessEvents();
    EXPECT_EQ(set.GetItemValue(20000), 1);
    EXPECT_TRUE(page.SectionButton()->isEnabled());
}

TEST(InputSettingPage, TheSectionButtonRunsTheSetsActionAndTheListShowsItsResult)
{
    CInputSettingPage page;
    FakeTableEditor tables;
    page.m_pTableEditor = &tables;
    CParTypeV set;
    // Without this the button stays disabled and the click below would do nothing.
    set.SetItemValue(20000, 1, true);
    ShowActive(page);
    page.ShowSection(&set, 6);
    ASSERT_TRUE(page.SectionButton()->isEnabled());
    QTest::mouseClick(page.SectionButton(), Qt::LeftButton);
    EXPECT_EQ(tables.calls, std::vector<int>{0});
    EXPECT_EQ(set.GetItemValue(20001), 3);
    const int row = RowOf(page.m_list, 20001);
    EXPECT_EQ(page.m_list.item(row, 2)->text(), set.FormatItemValue(20001, 3, true));
}

TEST(InputSettingPage, ANewWindowLaysTheSameSectionOutAgain)
{
    CInputSettingPage page;
    CParTypeV set;
    page.ShowSection(&set, 7);
    page.SectionButton()->setText(QStringLiteral("stale"));
    page.SectionButton()->hide();
    // As when the main window is built anew after a language switch.
    page.OnInitDialog();
    // With the section number reset, showing section 7 again counts as a change and sets the
    // button anew, in place of the stale text and hidden state left above.
    EXPECT_EQ(page.m_nSection, -1);
    page.ShowSection(&set, 7);
    EXPECT_EQ(page.SectionButton()->text(), LangText(QStringLiteral("IDS_UTILITY_TABLE_FILE")));
    // The page itself is not shown in this test, so isVisible() would be false in any case;
    // isVisibleTo asks about the button's own state.
    EXPECT_TRUE(page.SectionButton()->isVisibleTo(&page));
}

TEST(InputSettingPage, EscapeClosesTheEditorAndChangesNothing)
{
    CInputSettingPage page;
    CParTypeV set;
    ShowActive(page);
    page.m_list.m_bReadOnly = false;
    page.ShowSection(&set, 0);
    const QString before = set.GetItemString(52);
    ClickValue(page.m_list, 52);
    CEditText* text = page.m_list.m_editors.m_pTextEdit;
    ASSERT_TRUE(text->isVisible());
    QTest::keyClicks(text, QStringLiteral("3"));
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(text->isVisible());
    // The editor has to use up the Escape key; if it passed on to the page, the page could close
    // with it.
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(set.GetItemString(52), before);
}

TEST(InputSettingPage, ThePageKeepsItsLayoutWhenItsFontChanges)
{
    CInputSettingPage page;
    CParTypeV set;
    ShowActive(page);
    page.ShowSection(&set, 8);
    QFont font = page.font();
    font.setPointSizeF(12.0);
    page.setFont(font);
    QPushButton* button = page.SectionButton();
    EXPECT_TRUE(button->isVisible());
    // The rectangle is in dialog units and is mapped after the font change, so the button must
    // stand where the mapping puts it now, not where it stood before.
    EXPECT_EQ(button->geometry(), MapDialogRect(&page, QRect(170, 266, 78, 14)));
    EXPECT_LT(page.m_list.geometry().bottom(), button->geometry().top() - 3);
    EXPECT_EQ(page.m_list.viewport()->height() % page.m_list.verticalHeader()->defaultSectionSize(), 0);
}

TEST(DeviceSummaryPage, HidingThePageOrEscapeClosesTheEditor)
{
    CDeviceSummaryPage page;
    CParTypeV set;
    ShowActive(page);
    page.m_list.m_pSet = &set;
    page.m_list.m_nSection = 0;
    page.m_list.m_bReadOnly = false;
    page.m_list.Refresh();
    // Fetched once and used for both rounds: the editor is hidden and shown again, not made anew
    // for each edit.
    CEditText* text = page.m_list.m_editors.m_pTextEdit;

    ClickValue(page.m_list, 51);
    ASSERT_TRUE(text->isVisible());
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(text->isVisible());

    ClickValue(page.m_list, 51);
    ASSERT_TRUE(text->isVisible());
    page.hide();
    // With the page hidden isVisible() would be false anyway. This asks whether the editor would
    // come back with the page, which it must not.
    EXPECT_FALSE(text->isVisibleTo(&page));
    EXPECT_EQ(set.GetItemString(51), CParTypeV().GetItemString(51));
}

TEST(DeviceSummaryPage, TheListFillsThePageAndShowsADeviceSectionReadOnly)
{
    CDeviceSummaryPage page;
    CParTypeV set;
    page.m_list.m_pSet = &set;
    page.m_list.m_nSection = 21;
    page.m_list.Refresh();
    // The page is not shown here and the read-only flag is not set either, so both checks concern
    // the state the page is constructed with.
    EXPECT_EQ(page.m_list.geometry(), QRect(QPoint(0, 0), page.size()));
    EXPECT_TRUE(page.m_list.m_bReadOnly);
    EXPECT_EQ(page.m_list.rowCount(), set.GetItemCount(21));
    EXPECT_EQ(ControlId(&page.m_list), 1006);
}
