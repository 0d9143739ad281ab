/*
 * Follows one cell edit from the set to the editor window and back. BeginEdit picks the text or
 * the list editor by the row's kind and opens it through CParEdit. When the editor ends, it
 * notifies CParEdit, which fetches the outcome from the windows, keeps it and notifies its own
 * observers. ApplyEdit then writes the kept outcome into the set, so Update has to come before it.
 */
#include "parameters/ParTypeV.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the list's editor windows and records what the set asks.
class FakeEditors : public IParEditorWindows
{
public:
    QStringList calls;
    CParRect cell;
    QString text;
    QChar first;
    QStringList entries;
    // Starts at a value that none of the tests expects, so a selection that was not passed on
    // shows up.
    int selected = -2;
    Outcome outcome;
    CObservable* editor = nullptr;

    void ShowTextEditor(const CParRect& c, const QString& t, QChar f) override
    {
        calls << QStringLiteral("ShowText");
        cell = c;
        text = t;
        first = f;
    }
    void HideTextEditor() override { calls << QStringLiteral("HideText"); }
    void ShowListEditor(const CParRect& c, const QStringList& e, int s) override
    {
        calls << QStringLiteral("ShowList");
        cell = c;
        entries = e;
        selected = s;
    }
    void HideListEditor() override { calls << QStringLiteral("HideList"); }
    // False tells the edit that the notification came from something other than the open editor,
    // and the outcome is then left as it was.
    bool OutcomeOf(CObservable* subject, Outcome* o) const override
    {
        if (subject != editor)
            return false;
        *o = outcome;
        return true;
    }
};

struct CountingObserver : CObserver
{
    int calls = 0;
    void Update(CObservable*) override { ++calls; }
};
} // namespace

TEST(ParEdit, TextRowOpensTheTextEditorWithTheCurrentText)
{
    CParTypeV set;
    FakeEditors windows;
    CParEdit edit(&windows);
    edit.m_rcCell = {10, 20, 110, 36};
    set.BeginEdit(52, &edit, QLatin1Char('7'));
    // The other editor is hidden first, so that two editors do not stand open for one cell.
    EXPECT_EQ(windows.calls, (QStringList{QStringLiteral("HideList"), QStringLiteral("ShowText")}));
    EXPECT_EQ(windows.text, QStringLiteral("20.000"));
    EXPECT_EQ(windows.first, QLatin1Char('7'));
    EXPECT_EQ(windows.cell, (CParRect{10, 20, 110, 36}));
}

TEST(ParEdit, ListRowOpensTheListOnAWidenedCellWithTheCurrentEntry)
{
    CParTypeV set;
    set.SetItemValue(1100, 1, true);
    FakeEditors windows;
    CParEdit edit(&windows);
    edit.m_rcCell = {10, 20, 110, 36};
    set.BeginEdit(1100, &edit, QChar());
    EXPECT_EQ(windows.calls, (QStringList{QStringLiteral("HideText"), QStringLiteral("ShowList")}));
    // The list needs more room than the cell: 10 - 2 = 8, 20 - 4 = 16 and 110 + 2 = 112, with 36
    // kept. The edit stores the widened cell as well.
    EXPECT_EQ(windows.cell, (CParRect{8, 16, 112, 36}));
    EXPECT_EQ(edit.m_rcCell, (CParRect{8, 16, 112, 36}));
    ASSERT_EQ(windows.entries.size(), 3);
    EXPECT_EQ(windows.entries.at(1), set.FormatItemValue(1100, 1, false));
    EXPECT_EQ(windows.selected, 1);
}

TEST(ParEdit, ListValueWithoutTextLeavesTheFirstEntrySelected)
{
    CParTypeV set;
    // The entries are 0 to 3, so 9 has no text to match.
    set.m_nBrightness = 9;
    FakeEditors windows;
    CParEdit edit(&windows);
    set.BeginEdit(30008, &edit, QChar());
    EXPECT_EQ(windows.entries.size(), 4);
    EXPECT_EQ(windows.selected, 0);
}

TEST(ParEdit, ReadOnlyRowsOpenNothing)
{
    CParTypeV set;
    FakeEditors windows;
    CParEdit edit(&windows);
    // A heading, a device information row, the user unit while another unit is chosen, and the
    // size of a table that is switched off.
    for (int item : {65000, 61005, 57, 20001})
        set.BeginEdit(item, &edit, QChar());
    EXPECT_TRUE(windows.calls.isEmpty());
}

TEST(ParEdit, EndedEditIsRecordedAndAppliedWithTheCheck)
{
    CParTypeV set;
    FakeEditors windows;
    CObservable textEditor;
    windows.editor = &textEditor;
    CParEdit edit(&windows);
    CountingObserver list;
    edit.AddObserver(&list);

    windows.outcome = {false, 2, -1, QStringLiteral("12"), 1};
    edit.Update(&textEditor);
    EXPECT_EQ(list.calls, 1);
    EXPECT_EQ(edit.m_nResult, 2);
    EXPECT_EQ(edit.m_nMove, 1);
    set.ApplyEdit(58, &edit);
    EXPECT_EQ(set.GetItemValue(58), 12);

    // 45 is above the filter limit of 30, so the apply throws and the 12 from before stays.
    windows.outcome = {false, 2, -1, QStringLiteral("45"), 0};
    edit.Update(&textEditor);
    EXPECT_THROW(set.ApplyEdit(58, &edit), CException);
    EXPECT_EQ(set.GetItemValue(58), 12);

    // Focus lost: nothing changes.
    windows.outcome = {false, 0, -1, QStringLiteral("7"), 0};
    edit.Update(&textEditor);
    set.ApplyEdit(58, &edit);
    EXPECT_EQ(set.GetItemValue(58), 12);

    // For a list outcome the entry index 2 becomes the value, and the empty text plays no part.
    windows.outcome = {true, 1, 2, QString(), 0};
    edit.Update(&textEditor);
    set.ApplyEdit(30008, &edit);
    EXPECT_EQ(set.GetItemValue(30008), 2);

    CObservable stranger;
    edit.Update(&stranger);
    // Four outcomes were passed on; the notification from the unknown subject was not.
    EXPECT_EQ(list.calls, 4);
}
