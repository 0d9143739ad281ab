// Whether a set still holds the settings it held when they were taken: what
// the file pane's unsaved-changes mark follows.
#include "parameters/SettingValues.h"
#include "device/DeviceType.h"
#include "parameters/Catalogue.h"
#include "parameters/ParTypeV.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace
{
// Type numbers 0 to 4; the loops below pass them to CreateParameterSet, and a sixth type would go
// untested until this is raised.
constexpr int kTypes = 5;

std::unique_ptr<CParBase> Set(int type)
{
    auto set = CreateParameterSet(type);
    EXPECT_TRUE(set) << type;
    return set;
}
} // namespace

TEST(SettingValues, AnEditShowsAndAnEditBackToTheSameValuesDoesNot)
{
    struct Edit
    {
        const char* name;
        int item;
        int by;
    };
    const Edit edits[] = {
        {"the input scale's high end", CParBase::kInputScaleHighItem, -10000},
        {"output 2's range", CParBase::OutputRangeHighItem(1), -10000},
        {"the input's fine adjustment", CParBase::kInputSpanItem, 100},
        {"the angle of 100 % (type S)", 301, -10000},
    };
    for (int type = 0; type < kTypes; ++type) {
        int done = 0;
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::to_string(type) + ": " + e.name);
            auto set = Set(type);
            bool walked = false;
            // The rows differ by type, so an edit the walk doesn't reach is skipped instead of
            // failed. The count after the loop keeps these skips from emptying the test.
            set->WalkRows([&](int item) { walked = walked || item == e.item; });
            if (!walked)
                continue; // no setting of this type's file
            const CSettingValues saved(*set);
            EXPECT_TRUE(saved.Matches(*set));
            const int before = set->GetItemValue(e.item);
            set->SetItemValue(e.item, before + e.by, false);
            // If the set kept its old value, the next expectation would fail for the wrong reason,
            // so the change itself is confirmed first.
            ASSERT_NE(set->GetItemValue(e.item), before);
            EXPECT_FALSE(saved.Matches(*set));
            set->SetItemValue(e.item, before, false);
            EXPECT_TRUE(saved.Matches(*set));
            ++done;
        }
        EXPECT_GE(done, 2) << type;
    }
}

TEST(SettingValues, TheUserUnitAndATablePointAreSettingsToo)
{
    CParTypeV set;
    const CSettingValues saved(set);
    const QString unit = set.GetItemString(CParBase::kUserUnitItem);
    // The user unit is held as text, so it is edited through SetItemString; the table point below
    // is a number, and one raw step must already show.
    set.SetItemString(CParBase::kUserUnitItem, QStringLiteral("kPa"), true);
    EXPECT_FALSE(saved.Matches(set));
    set.SetItemString(CParBase::kUserUnitItem, unit, false);
    EXPECT_TRUE(saved.Matches(set));

    const int point = CParTypeV::TablePointItem(2, 40, true);
    const int before = set.GetItemValue(point);
    set.SetItemValue(point, before + 1, false);
    EXPECT_FALSE(saved.Matches(set));
    set.SetItemValue(point, before, false);
    EXPECT_TRUE(saved.Matches(set));
}

TEST(SettingValues, MatchOnlyASetOfTheirTypeAndNoneWhenTakenFromNone)
{
    for (int type = 0; type < kTypes; ++type) {
        // The source set is a temporary destroyed at the end of this statement, so the comparisons
        // below rely on the saved values alone.
        const CSettingValues saved(*Set(type));
        for (int other = 0; other < kTypes; ++other)
            EXPECT_EQ(saved.Matches(*Set(other)), type == other) << type << " " << other;
        EXPECT_FALSE(CSettingValues().Matches(*Set(type))) << type;
    }
}

// Every row whose setting the file would save otherwise holds another
// value: no change of a setting escapes the comparison.
TEST(SettingValues, EveryRowThatWouldBeSavedOtherwiseDiffers)
{
    for (int type = 0; type < kTypes; ++type) {
        const auto set = Set(type);
        const CSettingValues saved(*set);
        int rows = 0;
        set->WalkRows([&](int item) {
            if (set->GetCatalogKind(item) == PARKIND_HEADING)
                return;
            // A fresh clone for the row keeps earlier changes out of the comparison: a mismatch
            // can only come from this item.
            auto changed = set->Clone();
            try {
                changed->SetItemValue(item, set->GetItemValue(item) + 1, false);
            } catch (const CException&) {
                // One step up may pass the row's limit. The return leaves only the lambda, and the
                // walk goes on to the next row.
                return;
            }
            // A raw step can vanish in the shown decimals: in a row with two, 12345 and 12346 both
            // read 1.23. Such a row is neither compared nor counted.
            if (changed->GetItemString(item) == set->GetItemString(item))
                return;
            ++rows;
            EXPECT_FALSE(saved.Matches(*changed)) << type << " " << item;
        });
        // With so many ways to skip a row, the test would pass without comparing anything; more
        // than ten rows must have got as far as the comparison.
        EXPECT_GT(rows, 10) << type;
    }
}
