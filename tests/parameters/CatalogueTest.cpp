/*
 * Checks the parameter catalogues as flat record lists closed by an all-zero record, then the type
 * V set that answers by section and row index. For a table section the set adds point rows to the
 * few records the catalogue holds, so its counts and ids go beyond the catalogue's own. WalkRows
 * visits the rows of sections 0 to 10 and leaves the later ones out.
 */
#include "parameters/Catalogue.h"
#include "parameters/ParTypeV.h"

#include <gtest/gtest.h>

TEST(Catalogue, EachTypeHasItsRecordsAndTheEndRecord)
{
    EXPECT_EQ(CatalogueLength(g_catalogueV), 96);
    EXPECT_EQ(CatalogueLength(g_catalogueM), 42);
    EXPECT_EQ(CatalogueLength(g_catalogueR), 41);
    EXPECT_EQ(CatalogueLength(g_catalogueS), 47);
    EXPECT_EQ(CatalogueLength(g_catalogueT), 41);
    for (const PARITEM* c : {g_catalogueV, g_catalogueM, g_catalogueR, g_catalogueS, g_catalogueT}) {
        const PARITEM& end = c[CatalogueLength(c)];
        EXPECT_EQ(end.nSection, 0);
        EXPECT_EQ(end.nItem, 0);
        EXPECT_EQ(end.nKind, 0);
    }
}

TEST(Catalogue, SectionsOfTypeVCountTheirRows)
{
    const CParTypeV set;
    struct Case
    {
        int section, rows;
    };
    // A table section has 3 catalogue records and 111 points of two rows each: 3 + 222 = 225. A
    // number without a section counts 0 rows.
    const Case cases[] = {{0, 13},   {1, 8},  {2, 8},  {3, 8},  {4, 8},  {5, 12}, {6, 225},
                          {10, 225}, {11, 0}, {21, 6}, {24, 6}, {25, 0}, {-1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(set.GetItemCount(c.section), c.rows) << c.section;
    // 13 + 4 * 8 + 12 + 5 * 225 = 1182.
    EXPECT_EQ(set.CountWalkedRows(), 1182);
}

TEST(Catalogue, SearchesFindTheFirstRecordAndStopAtTheEnd)
{
    // 61005 stands in sections 21 to 24: the first one wins.
    EXPECT_EQ(g_catalogueV[FindCatalogIndex(g_catalogueV, 61005)].nSection, 21);
    // Index 0 is a hit, so a caller has to test for -1 and not for zero.
    EXPECT_EQ(FindCatalogIndex(g_catalogueV, 65000), 0);
    // Item 0 is a real row of section 1, never the end record.
    EXPECT_EQ(g_catalogueV[FindCatalogIndex(g_catalogueV, 0)].nSection, 1);
    EXPECT_EQ(FindCatalogIndex(g_catalogueV, 99999), -1);
    EXPECT_EQ(CountSectionItems(g_catalogueV, 7), 3);
    EXPECT_EQ(GetSectionItem(g_catalogueV, 5, 11), 30010);
    EXPECT_EQ(GetSectionItem(g_catalogueV, 5, 12), -1);
    EXPECT_EQ(GetSectionItem(g_catalogueV, 5, -1), -1);
    EXPECT_EQ(GetSectionItem(g_catalogueT, 10, 0), 60006);
}

TEST(Catalogue, TableSectionsYieldTheirPointRows)
{
    const CParTypeV set;
    EXPECT_EQ(set.GetItemId(6, 0), 65010);
    EXPECT_EQ(set.GetItemId(6, 2), 20001);
    EXPECT_EQ(set.GetItemId(6, 3), 20002);
    EXPECT_EQ(set.GetItemId(6, 4), 20003);
    // Index 224 less the 3 leading rows is 221, and 24002 + 221 = 24223.
    EXPECT_EQ(set.GetItemId(10, 224), 24223);
    EXPECT_EQ(set.GetItemId(10, 225), -1);
    std::vector<int> walk;
    set.WalkRows([&](int item) { walk.push_back(item); });
    ASSERT_EQ(walk.size(), 1182u);
    EXPECT_EQ(walk.front(), 65000);
    EXPECT_EQ(walk.back(), 24223);
    EXPECT_EQ(std::count(walk.begin(), walk.end(), 61005), 0); // device information is never walked
}
