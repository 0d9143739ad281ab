/*
 * Presses CParTypeV's section button with a fake editor in place of the dialog, then compares what
 * the editor was handed with what the set holds afterwards. The section number less 6 gives the
 * table index, so section 7 edits table 1. Accepted points go back into fixed arrays of 111 slots,
 * while a refused edit leaves the arrays as they were.
 */
#include "parameters/ParTypeV.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the table dialog: records what it was given and answers
// with a prepared table.
class FakeTableEditor : public ITableEditor
{
public:
    bool accept = true;
    int table = -1;
    std::vector<double> givenX, givenY;
    std::vector<double> newX, newY;

    bool EditTable(int t, std::vector<double>& x, std::vector<double>& y) override
    {
        table = t;
        // x and y serve as both input and output, so these copies have to be taken before an
        // accepted edit overwrites them.
        givenX = x;
        givenY = y;
        if (accept) {
            x = newX;
            y = newY;
        }
        return accept;
    }
};
} // namespace

TEST(SectionButton, OffersTheTableFileOnlyWhereTheTableIsUsed)
{
    CParTypeV set;
    EXPECT_FALSE(set.GetSectionButtonText(6, 0).isEmpty());
    EXPECT_TRUE(set.GetSectionButtonText(5, 0).isEmpty());
    EXPECT_TRUE(set.GetSectionButtonText(6, 1).isEmpty());
    EXPECT_FALSE(set.HasSectionButton(6, 0));
    set.m_anTableEnable[0] = 1;
    EXPECT_TRUE(set.HasSectionButton(6, 0));
    set.m_anTableEnable[2] = 1;
    EXPECT_TRUE(set.HasSectionButton(8, 0));
    set.m_anChEnable[1] = 0; // table 2 belongs to channel 2
    EXPECT_FALSE(set.HasSectionButton(8, 0));
}

TEST(SectionButton, EditedTableReplacesTheUsedPointsAndClearsTheRest)
{
    CParTypeV set;
    set.m_anTableSize[1] = 3;
    // Filling all 111 slots instead of the three in use makes it visible that slots 3 to 110 are
    // set to 0.
    for (int p = 0; p < 111; ++p)
        set.m_anTableX[1][p] = set.m_anTableY[1][p] = 7;
    FakeTableEditor editor;
    editor.newX = {-60000.0, 500000.7, 2e9};
    editor.newY = {0.0, 250000.0, 1000000.0};
    set.OnSectionButton(&editor, 7, 0);
    EXPECT_EQ(editor.table, 1);
    EXPECT_EQ(editor.givenX, (std::vector<double>{7, 7, 7}));
    EXPECT_EQ(set.m_anTableSize[1], 3);
    EXPECT_EQ(set.m_anTableX[1][0], -50000);  // clamped
    EXPECT_EQ(set.m_anTableX[1][1], 500000);  // cut to an integer
    EXPECT_EQ(set.m_anTableX[1][2], 1050000); // clamped
    EXPECT_EQ(set.m_anTableY[1][1], 250000);
    EXPECT_EQ(set.m_anTableX[1][3], 0);
    EXPECT_EQ(set.m_anTableY[1][110], 0);
}

TEST(SectionButton, CancelLeavesTheTableAndEmptyTableClearsIt)
{
    CParTypeV set;
    FakeTableEditor editor;
    editor.accept = false;
    set.OnSectionButton(&editor, 6, 0);
    EXPECT_EQ(set.m_anTableSize[0], 2);
    EXPECT_EQ(set.m_anTableX[0][1], 1050000);
    editor.accept = true;
    // newX and newY are still empty, so accepting now hands back a table without points and the
    // size drops from 2 to 0.
    set.OnSectionButton(&editor, 6, 0);
    EXPECT_EQ(set.m_anTableSize[0], 0);
    EXPECT_EQ(set.m_anTableX[0][0], 0);
    EXPECT_EQ(set.m_anTableX[0][1], 0);
}

TEST(SectionButton, SizeReadFromTheDeviceNeverReachesBeyondTheTable)
{
    CParTypeV set;
    FakeTableEditor editor;
    editor.accept = false;
    set.m_anTableSize[4] = 500;
    set.OnSectionButton(&editor, 10, 0);
    EXPECT_EQ(editor.givenX.size(), 111u);
    // A negative size counts as no points, just as 500 was cut to 111 above.
    set.m_anTableSize[4] = -3;
    set.OnSectionButton(&editor, 10, 0);
    EXPECT_TRUE(editor.givenX.empty());
    editor.accept = true;
    editor.newX.assign(150, 1.0);
    editor.newY.assign(150, 2.0);
    set.OnSectionButton(&editor, 10, 0);
    EXPECT_EQ(set.m_anTableSize[4], 111);
}
