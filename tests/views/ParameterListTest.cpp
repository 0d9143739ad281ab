/*
 * Drives the parameter list with simulated mouse and key events and checks its cells against the
 * parameter set behind it. The fixture binds the list to a set and a section, and Refresh copies
 * captions and values into rows. A click, a typed character or Enter opens an editor over a value
 * cell. Enter, Up, Down or a list choice hands the result to the set and on to the observer, while
 * Escape, focus loss or scrolling drops it. Later tests attach a job runner, so that an accepted
 * edit also travels to a simulated device.
 */
#include "views/ParameterListCtrl.h"

#include "ViewTestSupport.h"
#include "device/DeviceType.h"
#include "parameters/Catalogue.h"
#include "parameters/ParTypeV.h"
#include "support/SimLink.h"
#include "support/TestSupport.h"
#include "views/DeviceSummaryPage.h"
#include "views/EditComboBox.h"
#include "views/EditText.h"
#include "views/ListToolTip.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>

namespace
{
// Counts notifications, so a test can tell an accepted edit, which adds one, from a dropped edit,
// which adds none.
struct CountingObserver : CObserver
{
    int calls = 0;
    void Update(CObservable*) override { ++calls; }
};

// The list and the line edit are children of the host widget, which deletes them. The set is only
// pointed to by the list, so a test that binds a local set has to unbind it before that set goes
// out of scope.
class ParameterList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The record of message boxes is shared by the tests, so it is emptied here; otherwise a
        // box from an earlier test would spoil the checks for an empty or exact list.
        TestSupport::ClearRecordedMessageBoxes();
        m_host.resize(640, 420);
        m_list = new CParameterListCtrl(&m_host);
        m_list->InitList();
        m_list->setGeometry(0, 0, 520, 400);
        m_other = new QLineEdit(&m_host);
        m_other->setGeometry(530, 10, 100, 24);
        m_list->AddObserver(&m_observer);
        m_host.show();
        QApplication::setActiveWindow(&m_host);
        // A Qt widget reports hasFocus() only while its window is active, so the focus and key
        // checks would fail without this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_host));
        Show(0);
        // Cleared so that the editing tests can open editors; the read-only tests set it again
        // themselves.
        m_list->m_bReadOnly = false;
    }

    // Changing the pointer or the section alone leaves the old rows standing; the Refresh at the
    // end is what fills the table, so it has to come last.
    void Show(int section)
    {
        m_list->m_pSet = &m_set;
        m_list->m_nSection = section;
        m_list->Refresh();
    }

    // Finds a row by the item number kept under Qt::UserRole in column 0, since row numbers shift
    // with the section. A missing item records a failure and gives -1; ADD_FAILURE is used because
    // the ASSERT macros cannot stand in a function that returns a value.
    int RowOf(int item) const
    {
        for (int row = 0; row < m_list->rowCount(); ++row)
            if (m_list->item(row, 0)->data(Qt::UserRole).toInt() == item)
                return row;
        ADD_FAILURE() << "no row for item " << item;
        return -1;
    }

    // visualRect works in viewport coordinates, which is why Click sends its event to the viewport
    // and not to the list itself.
    QPoint CellCentre(int row, int column) const
    {
        return m_list->visualRect(m_list->model()->index(row, column)).center();
    }

    void Click(int row, int column)
    {
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, CellCentre(row, column));
    }

    // Takes the focus before selecting, so that keys sent afterwards act on the list with this row
    // selected and no editor open.
    void Select(int item)
    {
        m_list->setFocus();
        m_list->selectRow(RowOf(item));
    }

    CEditText* Text() const { return m_list->m_editors.m_pTextEdit; }
    CEditComboBox* Combo() const { return m_list->m_editors.m_pComboEdit; }
    bool AnyEditorOpen() const { return m_list->m_editors.IsAnyVisible(); }
    QString ValueCell(int item) const { return m_list->item(RowOf(item), 2)->text(); }

    // Opens the text editor of a row with a click and replaces its text.
    void EditText(int item, const QString& text)
    {
        Click(RowOf(item), 2);
        // A failed ASSERT leaves only this helper, not the calling test, so the item number is
        // logged to show which edit went wrong.
        ASSERT_TRUE(Text()->isVisible()) << item;
        // The editor opens with the present text in it; with all of it selected, the first typed
        // key replaces it instead of adding to it.
        Text()->selectAll();
        QTest::keyClicks(Text(), text);
    }

    QWidget m_host;
    CParameterListCtrl* m_list = nullptr;
    QLineEdit* m_other = nullptr;
    CParTypeV m_set;
    CountingObserver m_observer;
};
} // namespace

TEST_F(ParameterList, InitListMakesThreeColumnsTheFirstWithoutWidth)
{
    EXPECT_EQ(m_list->columnCount(), 3);
    EXPECT_EQ(m_list->columnWidth(0), 0);
    const int client = m_list->viewport()->width();
    EXPECT_EQ(m_list->columnWidth(1), client / 2);
    // The second width is the remainder and not another half, so an odd width is used up: 517
    // pixels would give 258 and 259.
    EXPECT_EQ(m_list->columnWidth(2), client - client / 2);
    EXPECT_EQ(m_list->rowCount(), m_set.GetItemCount(0));
    for (int i = 0; i < m_set.GetItemCount(0); ++i) {
        const int item = m_set.GetItemId(0, i);
        // The first column has no width and no text; it exists to carry the item number that ties
        // a row to the set.
        EXPECT_EQ(m_list->item(i, 0)->data(Qt::UserRole).toInt(), item);
        EXPECT_EQ(m_list->item(i, 0)->text(), QString());
        EXPECT_EQ(m_list->item(i, 1)->text(), m_set.GetItemCaption(item));
        EXPECT_EQ(m_list->item(i, 2)->text(), m_set.FormatItemValue(item, m_set.GetItemValue(item), true));
    }
}

TEST_F(ParameterList, ClicksOnCaptionsHeadingsAndDisplayRowsOpenNoEditor)
{
    // Guards the last click below: if the item could be edited in the default set, an editor would
    // rightly open and the test would prove nothing.
    ASSERT_EQ(m_set.GetEditKind(57), PARKIND_DISPLAY); // the user unit while a unit is chosen
    Click(RowOf(51), 1);
    EXPECT_FALSE(AnyEditorOpen());
    Click(RowOf(65000), 2);
    EXPECT_FALSE(AnyEditorOpen());
    Click(RowOf(57), 2);
    EXPECT_FALSE(AnyEditorOpen());
    // The value of a text row does open one, over its cell, with its text.
    Click(RowOf(51), 2);
    ASSERT_TRUE(Text()->isVisible());
    EXPECT_EQ(Text()->text(), m_set.GetItemText(51));
    // The text editor covers its cell exactly, unlike the combo box, which is made larger than the
    // cell.
    EXPECT_EQ(Text()->geometry(), m_list->visualRect(m_list->model()->index(RowOf(51), 2)));
    EXPECT_TRUE(Text()->hasFocus());
}

TEST_F(ParameterList, TypingOnTheSelectedRowOpensTheEditorWithTheCharacterAsItsText)
{
    Select(52);
    // The key goes to the list, not to an editor. It opens the editor and becomes its whole text,
    // replacing the old value, and the keys after it are sent to the editor.
    QTest::keyClick(m_list, Qt::Key_7);
    ASSERT_TRUE(Text()->isVisible());
    EXPECT_EQ(Text()->text(), QStringLiteral("7"));
    QTest::keyClicks(Text(), QStringLiteral(".5"));
    QTest::keyClick(Text(), Qt::Key_Return);
    EXPECT_FALSE(Text()->isVisible());
    EXPECT_TRUE(TestSupport::RecordedMessageBoxes().isEmpty());
    // The set keeps this value as a whole number of ten-thousandths: the typed 7.5 becomes 75000.
    EXPECT_EQ(m_set.GetItemValue(52), 75000);
    EXPECT_EQ(ValueCell(52), m_set.FormatItemValue(52, 75000, true));
    EXPECT_EQ(m_observer.calls, 1);
    EXPECT_TRUE(m_list->hasFocus());
}

TEST_F(ParameterList, EnterOnTheSelectedRowOpensItsEditorAndNothingWithoutASelection)
{
    m_list->setFocus();
    // clearSelection leaves the current cell alone, so this checks that Enter goes by the selected
    // row and not by the current cell.
    m_list->clearSelection();
    QTest::keyClick(m_list, Qt::Key_Return);
    EXPECT_FALSE(AnyEditorOpen());
    Select(51);
    QTest::keyClick(m_list, Qt::Key_Return);
    ASSERT_TRUE(Text()->isVisible());
    EXPECT_EQ(Text()->text(), m_set.GetItemText(51));
    EXPECT_EQ(m_list->m_nEditItem, 51);
}

TEST_F(ParameterList, DownAndUpAcceptAndGoOnEditingTheNextOrPreviousRow)
{
    EditText(51, QStringLiteral("2"));
    // Down does three things in order: it accepts the text, moves to the next row and opens that
    // row's editor with its own text. The typed 2 is stored as 20000.
    QTest::keyClick(Text(), Qt::Key_Down);
    EXPECT_EQ(m_set.GetItemValue(51), 20000);
    ASSERT_TRUE(Text()->isVisible());
    EXPECT_EQ(m_list->m_nEditItem, 52);
    EXPECT_EQ(Text()->text(), m_set.GetItemText(52));
    EXPECT_TRUE(Text()->hasFocus());
    QTest::keyClick(Text(), Qt::Key_Up);
    ASSERT_TRUE(Text()->isVisible());
    EXPECT_EQ(m_list->m_nEditItem, 51);
    // Down reported the change to 51, and Up accepted the untouched text of 52, which counts as a
    // result too. That makes two calls although one value changed.
    EXPECT_EQ(m_observer.calls, 2);
}

TEST_F(ParameterList, DownOnTheLastRowAcceptsAndReopensOnTheSameRow)
{
    const int last = m_list->rowCount() - 1;
    const int item = m_set.GetItemId(0, last);
    ASSERT_EQ(m_set.GetEditKind(item), PARKIND_TEXT);
    // The new text is made from the stored value less 100 and formatted without the unit, so it
    // differs from the old value and is in the form the editor takes.
    const QString newText = m_set.FormatItemValue(item, m_set.GetItemValue(item) - 100, false);
    EditText(item, newText);
    QTest::keyClick(Text(), Qt::Key_Down);
    EXPECT_EQ(m_set.GetItemText(item), newText);
    ASSERT_TRUE(Text()->isVisible());
    EXPECT_EQ(m_list->m_nEditItem, item);
    // There is no row below, so the selection has to stay here and not wrap to the first row.
    EXPECT_EQ(m_list->selectionModel()->selectedRows().first().row(), last);
    EXPECT_EQ(Text()->text(), newText);
}

TEST_F(ParameterList, FocusLossDropsTheEditAndChangesNothing)
{
    const QString before = m_set.GetItemString(52);
    EditText(52, QStringLiteral("99"));
    // Moving the focus away is not an acceptance: the typed 99 has to vanish without reaching the
    // set, the observer or a message box.
    m_other->setFocus();
    EXPECT_FALSE(Text()->isVisible());
    EXPECT_EQ(m_set.GetItemString(52), before);
    EXPECT_EQ(m_observer.calls, 0);
    EXPECT_TRUE(TestSupport::RecordedMessageBoxes().isEmpty());
    // The focus stays where the user put it.
    EXPECT_TRUE(m_other->hasFocus());
}

TEST_F(ParameterList, ScrollingClosesTheEditorWithoutAResult)
{
    Show(6); // long enough to scroll
    m_set.SetItemValue(20000, 1, true);
    m_list->Refresh();
    const QString before = m_set.GetItemString(20001);
    EditText(20001, QStringLiteral("7"));
    // The editor is placed over a cell, so it would stand over the wrong row once the rows move.
    // Scrolling therefore drops the edit, and the focus returns to the list, unlike after a focus
    // loss to another control.
    m_list->verticalScrollBar()->setValue(m_list->verticalScrollBar()->value() + 5);
    EXPECT_FALSE(Text()->isVisible());
    EXPECT_EQ(m_set.GetItemString(20001), before);
    EXPECT_EQ(m_observer.calls, 0);
    EXPECT_TRUE(m_list->hasFocus());
}

TEST_F(ParameterList, AReadOnlyListOpensNoEditorFromClickTypingOrEnter)
{
    m_list->m_bReadOnly = true;
    Click(RowOf(51), 2);
    EXPECT_FALSE(AnyEditorOpen());
    Select(51);
    QTest::keyClick(m_list, Qt::Key_5);
    EXPECT_FALSE(AnyEditorOpen());
    QTest::keyClick(m_list, Qt::Key_Return);
    EXPECT_FALSE(AnyEditorOpen());
    // Item 50 opens a combo box and not a text editor, so the second kind of editor is covered as
    // well.
    Click(RowOf(50), 2);
    EXPECT_FALSE(AnyEditorOpen());
    // The fixture's set began as a default one, so a freshly built set gives the value it must
    // still have.
    EXPECT_EQ(m_set.GetItemString(51), CParTypeV().GetItemString(51));
}

TEST_F(ParameterList, AValueOutOfRangeShowsTheMessageAndKeepsTheValue)
{
    CParTypeV probe;
    // A separate set is given the same text, so the expected message comes from the set's own
    // check while m_set stays untouched. The next line makes sure there really was a refusal to
    // compare with.
    const QString expected = TestSupport::FailureOf([&] { probe.SetItemString(52, QStringLiteral("99999"), true); });
    ASSERT_NE(expected, QStringLiteral("<no failure>"));
    const QString before = m_set.GetItemString(52);
    const QString shown = ValueCell(52);
    EditText(52, QStringLiteral("99999"));
    QTest::keyClick(Text(), Qt::Key_Return);
    EXPECT_EQ(TestSupport::RecordedMessageBoxes(), QStringList{expected});
    EXPECT_EQ(m_set.GetItemString(52), before);
    EXPECT_EQ(ValueCell(52), shown);
    EXPECT_FALSE(Text()->isVisible());

    // An arrow key still moves on after the message.
    TestSupport::ClearRecordedMessageBoxes();
    EditText(52, QStringLiteral("99999"));
    QTest::keyClick(Text(), Qt::Key_Down);
    EXPECT_EQ(TestSupport::RecordedMessageBoxes().size(), 1);
    // The refused value stays out of the set, yet Down still opens the editor of the following
    // row, found here by its position in section 0.
    EXPECT_EQ(m_list->m_nEditItem, m_set.GetItemId(0, RowOf(52) + 1));
    EXPECT_TRUE(Text()->isVisible());
}

// A message box is a window of its own: while it is up the list's window is
// not active, and after it the window manager may give the activation back
// later. A refused value must not stay standing over its cell meanwhile,
// in a file list or in a device list.
TEST_F(ParameterList, ARefusedValueLeavesTheCellShowingTheValueTheSetHolds)
{
    CParTypeV probe;
    const QString refusal = TestSupport::FailureOf([&] { probe.SetItemString(52, QStringLiteral("99999"), true); });
    ASSERT_NE(refusal, QStringLiteral("<no failure>"));
    QWidget box;
    box.resize(200, 80);
    // Starts as true, so the first case can pass its check only if the handler ran and saw the
    // editor already hidden.
    bool editorShownMeanwhile = true;
    // The handler stands in for a real message box. It shows and activates a second window, so the
    // list's window loses the activation while the refusal is being told. The former handler is
    // kept so that it can be put back at the end.
    const MessageBoxHandler previous =
        SetMessageBoxHandler([&](const QString& text, const QString&, MessageIcon icon, MessageButtons buttons) {
            EXPECT_EQ(text, refusal);
            // A refused value is told plainly: no icon, only OK.
            EXPECT_EQ(icon, MessageIcon::None);
            EXPECT_EQ(buttons, MessageButtons::Ok);
            box.show();
            QApplication::setActiveWindow(&box);
            editorShownMeanwhile = Text()->isVisible();
            box.hide(); // the host is not made active again here
            return int(IDOK);
        });

    struct Case
    {
        const char* name;
        bool deviceList;
        Qt::Key key;
    };
    // Enter and Down take different ways after a refusal, one closing the editor and one opening
    // the next. The third case repeats Enter with a job runner in place.
    const Case cases[] = {{"file list, Enter", false, Qt::Key_Return},
                          {"file list, Down", false, Qt::Key_Down},
                          {"device list, Enter", true, Qt::Key_Return}};
    for (const Case& c : cases) {
        // The link lives for one turn of the loop and the job runner comes from it, so m_runJob is
        // cleared at the end of the turn, before the link is destroyed.
        std::unique_ptr<CSimLink> link;
        if (c.deviceList) {
            link = std::make_unique<CSimLink>('V');
            m_list->m_runJob = link->RunJobsNow();
        }
        // The handler left the host inactive in the turn before, and the click and focus steps
        // need it active again.
        QApplication::setActiveWindow(&m_host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_host));
        const QString before = m_set.GetItemString(52);
        const QString shown = ValueCell(52);
        EditText(52, QStringLiteral("99999"));
        QTest::keyClick(Text(), c.key);
        EXPECT_FALSE(editorShownMeanwhile) << c.name;
        EXPECT_EQ(m_set.GetItemString(52), before) << c.name;
        EXPECT_EQ(ValueCell(52), shown) << c.name;
        // Nothing stands over the cell: the editor is closed, or open on the
        // next row after Down.
        const bool onNextRow = c.key == Qt::Key_Down;
        EXPECT_EQ(Text()->isVisible(), onNextRow) << c.name;
        if (onNextRow) {
            EXPECT_EQ(m_list->m_nEditItem, m_set.GetItemId(0, RowOf(52) + 1)) << c.name;
            EXPECT_FALSE(Text()->geometry().intersects(m_list->visualRect(m_list->model()->index(RowOf(52), 2))));
            // Down left an editor open on the next row; it is closed so that the next case starts
            // with none.
            m_list->HideEditors();
        }
        m_list->m_runJob = nullptr;
    }
    // The handler refers to local variables of this test, so it must be taken out before they go.
    SetMessageBoxHandler(previous);
    TestSupport::InstallMessageBoxRecorder();
}

// Tab and Shift+Tab leave the list for the window's other controls, with the
// selected row kept; they never go round the cells.
TEST_F(ParameterList, TabAndShiftTabLeaveTheListWhenNoEditorIsOpen)
{
    // The window has just two controls that take part in the tab order here, so Tab and Shift+Tab
    // both lead from the list to the line edit.
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        Select(52);
        const int row = m_list->currentRow();
        ASSERT_TRUE(m_list->hasFocus());
        QTest::keyClick(m_list, Qt::Key_Tab, modifiers);
        EXPECT_TRUE(m_other->hasFocus()) << int(modifiers);
        EXPECT_FALSE(AnyEditorOpen());
        EXPECT_EQ(m_list->currentRow(), row);
        // And back: Shift+Tab (Tab) from the next control comes to the list.
        QTest::keyClick(m_other, Qt::Key_Tab, modifiers ^ Qt::ShiftModifier);
        EXPECT_TRUE(m_list->hasFocus()) << int(modifiers);
        EXPECT_EQ(m_list->currentRow(), row);
    }
}

// Escape closes an open editor without a result and leaves the focus in the
// list; without an editor it does nothing at all.
TEST_F(ParameterList, EscapeClosesAnOpenEditorElseDoesNothing)
{
    // A page with its own list is used so that the test can also see that Escape does not close
    // the page around it.
    CDeviceSummaryPage page;
    page.m_list.m_pSet = &m_set;
    page.m_list.m_nSection = 0;
    page.m_list.m_bReadOnly = false;
    page.m_list.Refresh();
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    CParameterListCtrl& list = page.m_list;
    CountingObserver observer;
    list.AddObserver(&observer);
    // RowOf searches the fixture's list, so the row in the page's list has to be looked up
    // separately.
    int row = -1;
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.item(r, 0)->data(Qt::UserRole).toInt() == 52)
            row = r;
    ASSERT_GE(row, 0);
    const QString before = m_set.GetItemString(52);

    // The text editor.
    list.setFocus();
    list.selectRow(row);
    QTest::keyClick(&list, Qt::Key_Return);
    CEditText* text = list.m_editors.m_pTextEdit;
    ASSERT_TRUE(text->isVisible());
    QTest::keyClicks(text, QStringLiteral("12"));
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(list.m_editors.IsAnyVisible());
    EXPECT_TRUE(list.hasFocus());
    EXPECT_EQ(m_set.GetItemString(52), before);
    EXPECT_EQ(observer.calls, 0);
    EXPECT_TRUE(page.isVisible());

    // No editor: nothing changes, the page stays.
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_FALSE(list.m_editors.IsAnyVisible());
    EXPECT_TRUE(list.hasFocus());
    EXPECT_EQ(list.currentRow(), row);
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(observer.calls, 0);
    // The set belongs to the fixture, so the page's list lets go of it before the page is
    // destroyed.
    list.m_pSet = nullptr;
}

TEST_F(ParameterList, AListChoiceIsTakenAndACancelledOneIsNot)
{
    const int row = RowOf(50);
    Click(row, 2);
    ASSERT_TRUE(Combo()->isVisible());
    EXPECT_FALSE(Text()->isVisible());
    ASSERT_EQ(Combo()->count(), 3);
    EXPECT_EQ(Combo()->currentIndex(), m_set.GetItemValue(50));
    // The widened cell: two pixels wider on each side, four higher.
    const QRect cell = m_list->visualRect(m_list->model()->index(row, 2));
    EXPECT_EQ(Combo()->x(), cell.x() - 2);
    EXPECT_EQ(Combo()->y(), cell.y() - 4);
    EXPECT_EQ(Combo()->width(), cell.width() + 4);

    // Picks the next of the three entries, wrapping round, so the choice differs from the present
    // one: 0 gives 1 and 2 gives 0.
    const int chosen = (m_set.GetItemValue(50) + 1) % 3;
    QAbstractItemView* popup = Combo()->view();
    ASSERT_TRUE(popup->isVisible());
    popup->setCurrentIndex(popup->model()->index(chosen, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    // Lets pending events run, so that the closing of the popup and the taking of the choice are
    // finished before they are checked.
    ViewTest::ProcessEvents();
    EXPECT_FALSE(Combo()->isVisible());
    EXPECT_EQ(m_set.GetItemValue(50), chosen);
    EXPECT_EQ(ValueCell(50), m_set.FormatItemValue(50, chosen, true));
    EXPECT_EQ(m_observer.calls, 1);

    Click(row, 2);
    ASSERT_TRUE(Combo()->isVisible());
    popup = Combo()->view();
    // Only the highlight in the popup moves here. Escape then has to leave both the value and the
    // observer count as the first choice left them.
    popup->setCurrentIndex(popup->model()->index((chosen + 1) % 3, 0));
    QTest::keyClick(popup, Qt::Key_Escape);
    ViewTest::ProcessEvents();
    EXPECT_FALSE(Combo()->isVisible());
    EXPECT_EQ(m_set.GetItemValue(50), chosen);
    EXPECT_EQ(m_observer.calls, 1);
}

TEST_F(ParameterList, ColoursMarkCaptionsAndTheValuesThatCanBeEditedNow)
{
    m_list->clearSelection();
    // A selected or current cell may be painted in other colours, so both are removed before
    // pixels are compared.
    m_list->setCurrentIndex(QModelIndex());
    // Paints the viewport afresh on each call, so a changed read-only flag shows at once. The
    // sample is taken near the right edge at mid height, where the background is expected and not
    // the text.
    auto pixel = [&](int item, int column) {
        const QImage image = m_list->viewport()->grab().toImage();
        const QRect cell = m_list->visualRect(m_list->model()->index(RowOf(item), column));
        return QColor(image.pixel(cell.right() - 3, cell.center().y()));
    };
    const QColor green(100, 255, 150), yellow(255, 255, 180);
    const QColor window = m_list->palette().color(QPalette::Base);
    EXPECT_EQ(pixel(51, 1), green);
    EXPECT_EQ(pixel(65000, 2), green);
    EXPECT_EQ(pixel(51, 2), yellow);
    EXPECT_EQ(pixel(50, 2), yellow);
    EXPECT_EQ(pixel(57, 2), window); // not editable now
    m_list->m_bReadOnly = true;
    m_list->viewport()->update();
    // Read-only takes the yellow from the values only; captions keep their green, as they never
    // meant that a cell can be edited.
    EXPECT_EQ(pixel(51, 2), window);
    EXPECT_EQ(pixel(51, 1), green);
}

// A dark desktop palette: the green and yellow cells keep dark text of
// their own, the plain cells follow the palette's light text.
TEST_F(ParameterList, ColouredCellsCarryDarkTextOnADarkPalette)
{
    m_list->setPalette(ViewTest::DarkPalette());
    m_list->clearSelection();
    m_list->setCurrentIndex(QModelIndex());
    const auto cell = [&](int item, int column) {
        return m_list->visualRect(m_list->model()->index(RowOf(item), column));
    };
    struct Case
    {
        int item;
        int column;
        bool coloured;
    };
    // 51 caption (green), 65000 heading (green), 52 editable value
    // (yellow); then, read-only, 52's value on the palette's own colours.
    const Case cases[] = {{51, 1, true}, {65000, 1, true}, {52, 2, true}, {52, 2, false}};
    for (const Case& c : cases) {
        // The last two cases look at the same cell, first editable and then read-only, so only the
        // background rule changes between them.
        m_list->m_bReadOnly = !c.coloured;
        const QImage image = m_list->viewport()->grab().toImage();
        const QRect area = cell(c.item, c.column);
        if (c.coloured) {
            // No light pixel may appear in a coloured cell, while more than five dark ones show
            // that text was really drawn and the cell is not just blank.
            EXPECT_EQ(ViewTest::LightPixels(image, area), 0) << c.item;
            EXPECT_GT(ViewTest::DarkPixels(image, area), 5) << c.item;
        } else {
            EXPECT_GT(ViewTest::LightPixels(image, area), 5) << c.item;
        }
    }
    m_list->setPalette(QPalette());
}

TEST_F(ParameterList, RefreshSetsOnlyChangedTextsAndDropsSurplusRows)
{
    const qint64 start = m_list->TextWriteCount();
    m_list->Refresh();
    // TextWriteCount counts cell texts written. A refresh with nothing changed writes none, and
    // one changed value writes one, its caption being left alone.
    EXPECT_EQ(m_list->TextWriteCount(), start);
    m_set.SetItemValue(58, 5, true);
    m_list->Refresh();
    EXPECT_EQ(m_list->TextWriteCount(), start + 1);
    EXPECT_EQ(ValueCell(58), m_set.FormatItemValue(58, 5, true));

    Show(6);
    EXPECT_EQ(m_list->rowCount(), m_set.GetItemCount(6));
    // Going from section 6 to section 5 reuses the rows already there, so item numbers and
    // captions have to be replaced along with the row count.
    Show(5);
    ASSERT_EQ(m_list->rowCount(), m_set.GetItemCount(5));
    for (int i = 0; i < m_list->rowCount(); ++i) {
        const int item = m_set.GetItemId(5, i);
        EXPECT_EQ(m_list->item(i, 0)->data(Qt::UserRole).toInt(), item);
        EXPECT_EQ(m_list->item(i, 1)->text(), m_set.GetItemCaption(item));
    }
    // After an edit everything is written once more.
    m_list->m_bRewriteAll = true;
    const qint64 before = m_list->TextWriteCount();
    m_list->Refresh();
    // The hidden column has no text, so a full rewrite costs two writes a row: ten rows would give
    // twenty. The flag works once and is then reset.
    EXPECT_EQ(m_list->TextWriteCount(), before + 2 * m_list->rowCount());
    EXPECT_FALSE(m_list->m_bRewriteAll);

    // A null set is allowed and empties the list.
    m_list->m_pSet = nullptr;
    m_list->Refresh();
    EXPECT_EQ(m_list->rowCount(), 0);
}

TEST_F(ParameterList, ToolTipsShowTheWholeCellTextAsItStands)
{
    const QPoint at = CellCentre(RowOf(52), 1);
    EXPECT_EQ(m_list->CellTextAt(at), m_set.GetItemCaption(52));
    // The point lies 50 pixels below the viewport, where there is no cell, so the text has to be
    // empty.
    EXPECT_EQ(m_list->CellTextAt(QPoint(5, m_list->viewport()->height() + 50)), QString());
    // The help event is sent by hand, so the test does not depend on the mouse resting over the
    // cell for the tool tip delay.
    QHelpEvent help(QEvent::ToolTip, at, m_list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(m_list->viewport(), &help);
    EXPECT_TRUE(QToolTip::text().contains(m_set.GetItemCaption(52).toHtmlEscaped()));
    QToolTip::hideText();

    // A tip is shown as rich text, so markup characters in a cell must be escaped to appear as
    // typed, and pre-wrap keeps runs of blanks and line breaks.
    EXPECT_EQ(ListToolTipMarkup(QStringLiteral("<b>a & b</b>")),
              QStringLiteral("<p style=\"white-space:pre-wrap\">&lt;b&gt;a &amp; b&lt;/b&gt;</p>"));
}

TEST_F(ParameterList, FitHeightToRowsShowsOnlyWholeRows)
{
    m_list->resize(300, 237);
    m_list->FitHeightToRows();
    const int rowHeight = m_list->verticalHeader()->defaultSectionSize();
    EXPECT_EQ(m_list->width(), 300);
    EXPECT_LE(m_list->height(), 237);
    EXPECT_EQ(m_list->viewport()->height() % rowHeight, 0);
    // Together with the limit above this means that less than one row height is given up. With
    // rows of 20 and a header of 25, no frame counted, 237 leaves 212, which is cut to 200; the
    // height is 225, and 225 + 20 exceeds 237.
    EXPECT_GT(m_list->height() + rowHeight, 237);
    // Without the header there is more room for rows, so the fitting has to be worked out anew
    // from the same starting size.
    m_list->horizontalHeader()->hide();
    m_list->resize(300, 237);
    m_list->FitHeightToRows();
    EXPECT_EQ(m_list->viewport()->height() % rowHeight, 0);
    EXPECT_GT(m_list->height() + rowHeight, 237);
}

namespace
{
// A set whose captions and values are whatever a file or device may hold.
class CWildSet : public CParTypeV
{
public:
    // Returns the derived type, so that a copy keeps the replaced captions and values.
    std::unique_ptr<CParBase> Clone() const override { return std::make_unique<CWildSet>(*this); }
    QString GetItemCaption(int item) const override { return m_captions.value(item); }
    // An entry in the map wins even if it is an empty string; items without an entry fall back to
    // the normal formatting.
    QString FormatItemValue(int item, int value, bool withUnit) const override
    {
        if (m_values.contains(item))
            return m_values.value(item);
        return CParTypeV::FormatItemValue(item, value, withUnit);
    }
    QHash<int, QString> m_captions;
    QHash<int, QString> m_values;
};

// Gives characters from 0 to 255, control characters and the null character among them. The
// callers seed the generator with a fixed number, so a failing text comes back on the next run;
// length 0 gives an empty string.
QString Bytes(std::mt19937& random, int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(static_cast<char16_t>(random() % 256));
    return text;
}
} // namespace

TEST_F(ParameterList, TextsOfAnyLengthAndByteShowClippedWithTheirWholeTextAsTip)
{
    std::mt19937 random(7);
    CWildSet wild;
    const QString huge = QString(200000, QLatin1Char('W')) + QStringLiteral("<end>");
    for (int i = 0; i < wild.GetItemCount(0); ++i) {
        const int item = wild.GetItemId(0, i);
        // Row 1 gets the caption of 200005 characters, the others 1 to 300 random ones. Values get
        // 0 to 39, so empty cells may occur too.
        wild.m_captions[item] = i == 1 ? huge : Bytes(random, 1 + static_cast<int>(random() % 300));
        wild.m_values[item] = Bytes(random, static_cast<int>(random() % 40));
    }
    m_list->m_pSet = &wild;
    m_list->m_nSection = 0;
    m_list->Refresh();
    EXPECT_EQ(m_list->item(1, 1)->text(), huge);
    EXPECT_FALSE(m_list->grab().isNull());
    // Painting may clip the caption, but the text for the tip has to be whole, down to its end
    // mark.
    EXPECT_EQ(m_list->CellTextAt(CellCentre(1, 1)), huge);
    for (int i = 0; i < m_list->rowCount(); ++i) {
        QHelpEvent help(QEvent::ToolTip, CellCentre(i, 2), m_list->viewport()->mapToGlobal(CellCentre(i, 2)));
        QCoreApplication::sendEvent(m_list->viewport(), &help);
    }
    QToolTip::hideText();
    // The set is a local variable, so the list lets go of it before it is destroyed.
    m_list->m_pSet = nullptr;
}

TEST_F(ParameterList, ValuesFromTheDeviceOfAnyKindShowAndAListIndexOutsideTheListIsEmpty)
{
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        // With false as the last argument the set takes values that it would refuse from the
        // editor. The random numbers cover the whole int range, negative ones included.
        m_set.SetItemValue(50, static_cast<int>(random()), false);
        m_set.SetItemValue(56, static_cast<int>(random()), false);
        m_set.SetItemValue(51, static_cast<int>(random()), false);
        m_set.SetItemString(57, Bytes(random, static_cast<int>(random() % 64)), false);
        m_list->Refresh();
        EXPECT_FALSE(m_list->viewport()->grab().isNull());
    }
    // The list has three entries, so index 77 matches none of them and the cell stays empty.
    m_set.SetItemValue(50, 77, false);
    m_list->Refresh();
    EXPECT_EQ(ValueCell(50), QString());
    // Its list opens with the first entry chosen.
    Click(RowOf(50), 2);
    ASSERT_TRUE(Combo()->isVisible());
    EXPECT_EQ(Combo()->currentIndex(), 0);
    QTest::keyClick(Combo()->view(), Qt::Key_Escape);
    ViewTest::ProcessEvents();
    // The popup opened on entry 0, yet cancelling must not turn that preset into a value.
    EXPECT_EQ(m_set.GetItemValue(50), 77);
}

// Device-side lists write an accepted edit to the device at once.
TEST_F(ParameterList, ADeviceSideEditReachesTheDeviceUnderTheLinksLock)
{
    CSimLink link('V');
    m_set.m_bDeviceSide = true;
    m_list->m_runJob = link.RunJobsNow();
    link.Comm().SelectGroup(1); // as a status poll may leave it
    // Empties the command log, so that it later holds just what the edit sent.
    link.TakeCommands();

    // While a poll holds the link, the write waits for it.
    std::atomic<bool> held{false};
    // Starts at 99, so the check for zero can pass only if the poll thread really stored a count.
    // The variable needs no lock, because it is read after join.
    size_t commandsWhileHeld = 99;
    std::thread poll([&] {
        std::scoped_lock lock(link.Comm().m_mutex);
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        commandsWhileHeld = link.Sim().Commands().size();
    });
    // The edit must not start before the poll has the lock, or the write could get in first and
    // the test would show nothing.
    while (!held)
        std::this_thread::yield();
    EditText(52, QStringLiteral("5"));
    QTest::keyClick(Text(), Qt::Key_Return);
    poll.join();
    // The log was still empty after the 300 ms hold, so no command had gone out while the lock was
    // taken.
    EXPECT_EQ(commandsWhileHeld, 0u);
    const std::vector<QByteArray> commands = link.TakeCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], QByteArray("I12"));
    // The write carries the value of item 51 as well as the new one, since both go out in a single
    // command; the typed 5 appears as 50000.
    EXPECT_EQ(commands[1], QByteArray("D") + QByteArray::number(m_set.GetItemValue(51)) + " 50000");
    EXPECT_TRUE(link.Sim().Value(1, 12).endsWith(" 50000")) << link.Sim().Value(1, 12).constData();
    EXPECT_TRUE(TestSupport::RecordedMessageBoxes().isEmpty());
    EXPECT_EQ(m_observer.calls, 1);
    m_list->m_runJob = nullptr;
}

TEST_F(ParameterList, AFailedDeviceWriteShowsItsText)
{
    CSimOptions options;
    // With this option at zero the simulated device gives no answer, so the write has to fail.
    options.m_nNoAnswerAfter = 0;
    CSimLink link(options);
    m_list->m_runJob = link.RunJobsNow();
    QStringList texts;
    std::vector<MessageIcon> icons;
    // The recorder's list gives only texts, so a handler of the test's own is needed to see the
    // icon as well.
    const MessageBoxHandler previous =
        SetMessageBoxHandler([&](const QString& text, const QString&, MessageIcon icon, MessageButtons) {
            texts << text;
            icons.push_back(icon);
            return int(IDOK);
        });
    EditText(52, QStringLiteral("5"));
    QTest::keyClick(Text(), Qt::Key_Return);
    SetMessageBoxHandler(previous);
    EXPECT_EQ(texts, QStringList{TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING")});
    // Told plainly, as a refused value is: no icon.
    EXPECT_EQ(icons, std::vector<MessageIcon>{MessageIcon::None});
    // The set holds the new value; the next poll shows the device's again.
    EXPECT_EQ(m_set.GetItemValue(52), 50000);
    // The failure must leave no override cursor behind, or the whole application would go on
    // showing it.
    EXPECT_FALSE(QApplication::overrideCursor());
    m_list->m_runJob = nullptr;
}

// The device pane shows what a reading gave: the settings a two-output
// type's device never transfers stay empty there, while a file shows them.
TEST_F(ParameterList, ADeviceListLeavesEmptyWhatNoReadingOfTheDeviceGave)
{
    for (const char letter : {'T', 'R', 'M', 'S'}) {
        CSimLink link(letter);
        link.Sim().SetValue(1, 19, "kg/h"); // a user unit that shows (types M and S)
        std::unique_ptr<CParBase> device = link.ReadSettings();
        // The copy holds the same values and differs only in which side it belongs to, so a
        // difference in the cells can come from that flag alone.
        std::unique_ptr<CParBase> file = device->Clone();
        file->m_bDeviceSide = false;
        for (CParBase* set : {device.get(), file.get()}) {
            m_list->m_pSet = set;
            // Sections are numbered from 0, and the first one without items ends the loop.
            for (int section = 0; set->GetItemCount(section) > 0; ++section) {
                m_list->m_nSection = section;
                m_list->Refresh();
                for (int i = 0; i < set->GetItemCount(section); ++i) {
                    const int item = set->GetItemId(section, i);
                    // Headings carry no value, so an empty cell there says nothing about the rule.
                    if (set->GetCatalogKind(item) == PARKIND_HEADING)
                        continue;
                    // A file set shows all its values; a device set shows an item only if it is
                    // among those transferred.
                    const bool shown = set == file.get() || set->IsTransferred(item);
                    EXPECT_EQ(ValueCell(item).isEmpty(), !shown) << letter << " " << item;
                }
            }
        }
    }
    // The sets of the loop are gone by now, so the list is bound to the fixture's own set again.
    m_list->m_pSet = &m_set;
}

// A user unit that only a device can hold (more than 13 characters, blanks)
// loads from its file and shows; typing still follows the editor's rules.
TEST_F(ParameterList, AUserUnitFromADeviceLoadsButTypingKeepsTheEditorsRules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("device.cfg"));
    CParTypeV read;
    read.SetItemValue(56, CParTypeV::kUserUnitCode, true);
    // The false argument lets in a unit that typing could not enter: it has 14 characters and
    // contains blanks.
    read.SetItemString(57, CParTypeV::EncodeUserUnit(QStringLiteral("degC per 100 m")), false);
    read.SaveFile(path);
    ASSERT_NO_THROW(m_set.LoadFile(path));
    Show(0);
    EXPECT_EQ(ValueCell(57), QStringLiteral("degC per 100 m"));

    CParTypeV probe;
    const struct
    {
        const char* typed;
        // Two refusals are taken from a separate set given the same text, the third from the
        // message for too many characters, as its text has 14 letters.
        QString refusal;
    } refused[] = {
        {" mA ", TestSupport::FailureOf([&] { probe.SetItemString(57, QStringLiteral(" mA "), true); })},
        {"'m A'", TestSupport::FailureOf([&] { probe.SetItemString(57, QStringLiteral("'m A'"), true); })},
        {"ABCDEFGHIJKLMN", TestSupport::Message("IDS_MSG_INVALID_CHARNUM_OVER")},
    };
    for (const auto& c : refused) {
        ASSERT_NE(c.refusal, QStringLiteral("<no failure>")) << c.typed;
        TestSupport::ClearRecordedMessageBoxes();
        EditText(57, QString::fromLatin1(c.typed));
        QTest::keyClick(Text(), Qt::Key_Return);
        EXPECT_EQ(TestSupport::RecordedMessageBoxes(), QStringList{c.refusal}) << c.typed;
        // A refusal must not damage the unit that is already there, although that unit would
        // itself be refused if typed.
        EXPECT_EQ(m_set.GetItemString(57), QStringLiteral("degC per 100 m")) << c.typed;
    }
    TestSupport::ClearRecordedMessageBoxes();
    // A short quoted text without blanks is accepted, and the quotes are stored as part of it.
    EditText(57, QStringLiteral("'mA'"));
    QTest::keyClick(Text(), Qt::Key_Return);
    EXPECT_TRUE(TestSupport::RecordedMessageBoxes().isEmpty());
    EXPECT_EQ(m_set.GetItemString(57), QStringLiteral("'mA'"));
}
