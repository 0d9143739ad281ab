/*
 * Checks that item numbers, table rows and device items agree for the parameter types. The first
 * tests take type V's static table: AllPlaces spells out its rows, ItemOf turns a place into an
 * item, and Resolve has to lead back to the same place. The later ones build a set of each type
 * and ask its own Place, so rows that a type replaces or lacks are covered too. Both halves check
 * that the two parts of a pair are neighbours sharing one device item, which lets one message
 * carry both.
 */
#include "parameters/ParTypeM.h"
#include "parameters/ParTypeR.h"
#include "parameters/ParTypeS.h"
#include "parameters/ParTypeT.h"
#include "parameters/ParTypeV.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace
{
// Every place of every row, in table order.
std::vector<CTypeVPlace> AllPlaces()
{
    std::vector<CTypeVPlace> places;
    // A row stands for nCount times nInnerCount items: a row with nBase 1, nCount 4 and
    // nInnerCount 2 yields eight places, with nIndex running 1 to 4 and nInner 0 to 1.
    for (const CTypeVItem& row : CParTypeV::ItemTable())
        for (int i = 0; i < row.nCount; ++i)
            for (int p = 0; p < row.nInnerCount; ++p) {
                CTypeVPlace place;
                // Places point into the table itself. The tests compare these pointers with those
                // from Resolve, so both must refer to the same stored rows, not to copies.
                place.pRow = &row;
                place.nIndex = row.nBase + i;
                place.nInner = p;
                places.push_back(place);
            }
    return places;
}
} // namespace

TEST(TypeVItemTable, EveryItemOfARowResolvesBackToThatRowAndPlace)
{
    std::set<int> seen;
    for (const CTypeVPlace& place : AllPlaces()) {
        const int item = CParTypeV::ItemOf(place);
        // Two rows claiming one item would leave the later one unreachable.
        EXPECT_TRUE(seen.insert(item).second) << "item " << item << " lies in two rows";
        const CTypeVPlace found = CParTypeV::Resolve(item);
        // Stops the test on a failed lookup, since the fields compared next belong to a found
        // place.
        ASSERT_TRUE(found) << item;
        EXPECT_EQ(found.pRow, place.pRow) << item;
        EXPECT_EQ(found.nIndex, place.nIndex) << item;
        EXPECT_EQ(found.nInner, place.nInner) << item;
    }
}

TEST(TypeVItemTable, ItemsBetweenTheRowsResolveToNothing)
{
    // Beside the runs: the gaps of a channel's stride, a table point past
    // the last one, the headings and the rows of the other types.
    for (int item : {4, 49, 59, 1053, 1099, 1203, 1250, 9999, 10010, 20224, 20225, 25000, 30011, 60005, 60007, 61007,
                     65000, 250, 255})
        EXPECT_FALSE(CParTypeV::Resolve(item)) << item;
}

TEST(TypeVItemTable, EverySettingAndLiveRowOfTheCataloguesHasATableRow)
{
    // The catalogue rows that type V itself shows, and those the temperature
    // types inherit from it, all find their row; a missing one would show
    // empty and travel nowhere.
    const std::set<int> ownRows = {250, 251, 252, 253, 254, 255, 60005, 60006, 60007};
    std::vector<std::unique_ptr<CParBase>> sets;
    sets.push_back(std::make_unique<CParTypeV>());
    sets.push_back(std::make_unique<CParTypeT>());
    sets.push_back(std::make_unique<CParTypeR>());
    for (const auto& set : sets)
        set->WalkRows([&](int item) {
            // Headings are numbered from kFirstHeadingItem up and need no place. The items in
            // ownRows are exempt because Resolve searches type V's table, where 250, 255, 60005
            // and 60007 must find nothing.
            if (item < CParBase::kFirstHeadingItem && !ownRows.count(item)) {
                EXPECT_TRUE(CParTypeV::Resolve(item)) << set->m_strModel.toStdString() << " item " << item;
            }
        });
}

TEST(TypeVItemTable, PairHalvesSitSideBySideOnOneDeviceItem)
{
    for (const CTypeVPlace& place : AllPlaces()) {
        const CTypeVItem& row = *place.pRow;
        if (row.eWire != CTypeVItem::EWire::Pair)
            continue;
        const int item = CParTypeV::ItemOf(place);
        // Half 0 expects its partner one item above, half 1 one item below. Each pair is thus
        // checked from both sides.
        const int other = row.nPairHalf == 0 ? item + 1 : item - 1;
        const CTypeVPlace partner = CParTypeV::Resolve(other);
        ASSERT_TRUE(partner) << item;
        EXPECT_EQ(partner.pRow->eWire, CTypeVItem::EWire::Pair) << item;
        // With halves numbered 0 and 1, 1 - nPairHalf is the other one, so two neighbours that are
        // both half 0 fail here.
        EXPECT_EQ(partner.pRow->nPairHalf, 1 - row.nPairHalf) << item;
        EXPECT_EQ(CParTypeV::DeviceItemOf(partner), CParTypeV::DeviceItemOf(place)) << item;
        EXPECT_EQ(partner.pRow->nWireScale, row.nWireScale) << item;
        EXPECT_EQ(partner.pRow->nReadPosition, row.nReadPosition) << item;
        // Guards against a neighbour that belongs to the next repetition of the row, such as
        // another channel's.
        EXPECT_EQ(partner.nIndex, place.nIndex) << item;
    }
}

TEST(TypeVItemTable, DisplaySettingsFillDeviceItemsOneToElevenOnce)
{
    std::map<int, int> itemOfDevice;
    for (const CTypeVPlace& place : AllPlaces()) {
        const CTypeVItem::EWire wire = place.pRow->eWire;
        if (wire != CTypeVItem::EWire::Display && wire != CTypeVItem::EWire::DisplayLevel)
            continue;
        // emplace refuses a key already present, so its second member is false when two settings
        // claim the same device item.
        EXPECT_TRUE(itemOfDevice.emplace(CParTypeV::DeviceItemOf(place), CParTypeV::ItemOf(place)).second)
            << CParTypeV::ItemOf(place);
    }
    // Eleven distinct whole numbers with 1 as the smallest and 11 as the largest leave no room for
    // a gap, so these three checks prove the range is filled.
    ASSERT_EQ(itemOfDevice.size(), 11u);
    EXPECT_EQ(itemOfDevice.begin()->first, 1);
    EXPECT_EQ(itemOfDevice.rbegin()->first, 11);
    // Checks the way back: looking up a device item must give the setting that was found to own
    // it.
    for (const auto& [device, item] : itemOfDevice)
        EXPECT_EQ(CParTypeV::ItemOf(CParTypeV::DisplayPlaceAt(device)), item) << device;
    EXPECT_FALSE(CParTypeV::DisplayPlaceAt(12));
}

namespace
{
// Builds one default set of each type. The CParTypeV pointers keep Place, the sections and the row
// walk reachable alike for all five.
std::vector<std::unique_ptr<CParTypeV>> EveryType()
{
    std::vector<std::unique_ptr<CParTypeV>> sets;
    sets.push_back(std::make_unique<CParTypeV>());
    sets.push_back(std::make_unique<CParTypeT>());
    sets.push_back(std::make_unique<CParTypeR>());
    sets.push_back(std::make_unique<CParTypeM>());
    sets.push_back(std::make_unique<CParTypeS>());
    return sets;
}
} // namespace

TEST(TypeItemTables, EveryRowOfEachTypeHasARowInItsOwnTable)
{
    // Setting rows and live rows alike: a row without one would show empty
    // and travel nowhere.
    for (const auto& set : EveryType()) {
        std::vector<int> items;
        set->WalkRows([&](int item) { items.push_back(item); });
        // These sections are listed by index in addition to the walk. An empty section adds
        // nothing, and an item found both ways is just checked twice.
        for (int section : {10, 21, 22, 23, 24})
            for (int i = 0; i < set->CountSectionItems(section); ++i)
                items.push_back(set->GetSectionItem(section, i));
        for (int item : items) {
            if (item < CParBase::kFirstHeadingItem) {
                EXPECT_TRUE(set->Place(item)) << set->m_strModel.toStdString() << " item " << item;
            }
        }
    }
}

TEST(TypeItemTables, PairHalvesOfEachTypeSitSideBySideOnOneDeviceItem)
{
    for (const auto& set : EveryType()) {
        std::vector<int> items;
        set->WalkRows([&](int item) { items.push_back(item); });
        for (int item : items) {
            const CTypeVPlace place = set->Place(item);
            // The test for an empty place has to come first, because the walk also yields items
            // without a row, whose pRow must not be followed.
            if (!place || place.pRow->eWire != CTypeVItem::EWire::Pair)
                continue;
            const int other = place.pRow->nPairHalf == 0 ? item + 1 : item - 1;
            const CTypeVPlace partner = set->Place(other);
            ASSERT_TRUE(partner) << item;
            EXPECT_EQ(partner.pRow->nPairHalf, 1 - place.pRow->nPairHalf) << item;
            EXPECT_EQ(CParTypeV::DeviceItemOf(partner), CParTypeV::DeviceItemOf(place)) << item;
            // A device item is addressed within a group, so equal item numbers make one message
            // only if the groups match as well.
            EXPECT_EQ(set->GroupOfRow(other), set->GroupOfRow(item)) << item;
            // Both halves must name the same conversion, or the one message would depend on which
            // half was written.
            EXPECT_EQ(partner.pRow->pToDevice, place.pRow->pToDevice) << item;
            EXPECT_EQ(partner.pRow->bWholePair, place.pRow->bWholePair) << item;
        }
    }
}

TEST(TypeItemTables, ATypesOwnRowTakesThePlaceOfTypeVsRow)
{
    // The temperature types write a sensor or output type without the
    // adjustment mode type V uses for it; type M's input range is in percent.
    for (const auto& set : EveryType()) {
        const bool sensor = dynamic_cast<const CParTempSensor*>(set.get()) != nullptr;
        for (int item : {CParBase::kInputTypeItem, CParBase::OutputTypeItem(0), CParBase::OutputTypeItem(1)}) {
            // A type need not have all of these items, for instance a second output, so a missing
            // one is passed over.
            if (!set->Place(item))
                continue;
            EXPECT_EQ(set->Place(item).pRow->eWire, sensor ? CTypeVItem::EWire::Line : CTypeVItem::EWire::TypeLine)
                << set->m_strModel.toStdString() << " item " << item;
        }
        // The lookup has no guard here: every type must have a row for the low end of the input
        // scale.
        EXPECT_EQ(set->Place(CParBase::kInputScaleLowItem).pRow->nUnit, set->m_nType == 3 ? 7 : CTypeVItem::kInputUnit)
            << set->m_strModel.toStdString();
    }
    // Items of no row of the type resolve to nothing.
    EXPECT_FALSE(CParTypeM().Place(CParTempSensor::kTempUnitItem));
    // Each of these items is named through one class and asked of a type outside it, so a lookup
    // that fell through to another type's table would fail.
    EXPECT_FALSE(CParTypeT().Place(CParTypeR::kWiringItem));
    EXPECT_FALSE(CParTypeR().Place(CParTypeS::kRotationItem));
}
