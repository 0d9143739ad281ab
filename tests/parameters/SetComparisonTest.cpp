/*
 * Checks the row-by-row comparison of two parameter sets and the texts made from it. Most tests
 * clone a set, change an item in the copy and look at which rows CompareParameterSets lists, which
 * it marks as differing and what it counts. The flags choose the channels: 0x0100 is the first,
 * 0x0200 the second and 0x0F00 takes all four. The later tests use a reading from a simulated
 * device, where rows that no command transfers must stay out of the comparison.
 */
#include "parameters/SetComparison.h"
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "parameters/Catalogue.h"
#include "platform/MessageFormat.h"
#include "support/ChangedFile.h"
#include "support/SimLink.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace
{
std::unique_ptr<CParBase> Set(int type)
{
    auto set = CreateParameterSet(type);
    EXPECT_TRUE(set) << type;
    return set;
}

// The pointers lead into result.vecRows, so the result has to outlive them unchanged. That also
// allows a row to be checked by its address.
std::vector<const COMPAREROW*> Differing(const COMPARERESULT& result)
{
    std::vector<const COMPAREROW*> rows;
    for (const COMPAREROW& row : result.vecRows)
        if (row.bDiffers)
            rows.push_back(&row);
    return rows;
}

QSet<int> SectionsOf(const COMPARERESULT& result)
{
    QSet<int> sections;
    for (const COMPAREROW& row : result.vecRows)
        sections.insert(row.nSection);
    return sections;
}
} // namespace

TEST(SetComparison, EqualSetsOfEveryTypeListEveryValueRowAndNoDifference)
{
    for (int type = 0; type < CDeviceType::kTypeCount; ++type) {
        auto first = Set(type);
        // The clone is a set of its own with the same values, so the tests can change one side
        // alone.
        auto second = first->Clone();
        const COMPARERESULT result = CompareParameterSets(*first, *second, 0x0F00);
        EXPECT_EQ(result.nDiffering, 0) << type;
        // -1 stands for no differing row; any other value is an index into vecRows.
        EXPECT_EQ(result.nFirstDiffering, -1) << type;

        // With every channel selected each walked row that is not a heading
        // appears exactly once, in walk order.
        std::vector<int> expected;
        // The expected list is taken from the set's own walk, so it follows the type without a
        // table of numbers in the test.
        first->WalkRows([&](int item) {
            // A table's points beyond its count are no settings.
            if (first->GetEditKind(item) != PARKIND_HEADING && first->IsRowInUse(item))
                expected.push_back(item);
        });
        std::vector<int> listed;
        for (const COMPAREROW& row : result.vecRows) {
            listed.push_back(row.nItem);
            EXPECT_NE(first->GetEditKind(row.nItem), PARKIND_HEADING) << type << " " << row.nItem;
            EXPECT_EQ(row.strFirstText, row.strSecondText) << type << " " << row.nItem;
        }
        // Comparing the whole lists checks the order, and that no row is missing or listed twice.
        EXPECT_EQ(listed, expected) << type;
        EXPECT_FALSE(listed.empty()) << type;
    }
}

TEST(SetComparison, OneChangedValueIsExactlyOneDifferingRow)
{
    struct Case
    {
        int type;
        int item;
        const char* text;
        int section;
    };
    const Case cases[] = {
        {0, 58, "5", 0}, {1, 58, "5", 0}, {2, 58, "5", 0}, {3, 58, "5", 0}, {4, 58, "5", 0}, {0, 1101, "2.000", 2},
    };
    // Item 58 lies in section 0 for all types. Item 1101 is the lower scale end of output 2, which
    // has section 2, and changes from 4.000 to 2.000.
    for (const Case& c : cases) {
        auto device = Set(c.type);
        auto file = device->Clone();
        file->SetItemString(c.item, QString::fromLatin1(c.text), true);
        // Makes sure the change was accepted. A value that was refused or equal to the default
        // would leave nothing to compare.
        ASSERT_NE(device->GetItemString(c.item), file->GetItemString(c.item)) << c.type << " " << c.item;

        const COMPARERESULT result = CompareParameterSets(*device, *file, 0x0F00);
        EXPECT_EQ(result.nDiffering, 1) << c.type << " " << c.item;
        const auto rows = Differing(result);
        ASSERT_EQ(rows.size(), 1u) << c.type << " " << c.item;
        const COMPAREROW& row = *rows.front();
        EXPECT_EQ(row.nItem, c.item);
        EXPECT_EQ(row.nSection, c.section);
        // nFirstDiffering must point at the very row that carries the mark, so the addresses are
        // compared and not the contents.
        EXPECT_EQ(&result.vecRows[result.nFirstDiffering], rows.front());
        // Named as the file pane's tab of the type names the section.
        EXPECT_EQ(row.strSectionName, device->GetSectionTitle(c.section));
        EXPECT_FALSE(row.strSectionName.isEmpty());
        EXPECT_EQ(row.strCaption, device->GetItemCaption(c.item));
        EXPECT_EQ(row.strFirstText, device->FormatItemValue(c.item, device->GetItemValue(c.item), true));
        EXPECT_EQ(row.strSecondText, file->FormatItemValue(c.item, file->GetItemValue(c.item), true));
        EXPECT_NE(row.strFirstText, row.strSecondText);
    }
}

TEST(SetComparison, ChangeInASectionTheFlagsLeaveOutIsNotCounted)
{
    auto device = Set(0);
    auto file = device->Clone();
    file->SetItemString(1101, QStringLiteral("2.000"), true); // output 2

    // The changed item belongs to output 2, so the first channel alone must not see it. Sections 0
    // and 5 come with either channel; 1, 6 and 7 come with the first, 2 and 8 with the second.
    const COMPARERESULT channel1 = CompareParameterSets(*device, *file, 0x0100);
    EXPECT_EQ(channel1.nDiffering, 0);
    EXPECT_EQ(SectionsOf(channel1), (QSet<int>{0, 1, 5, 6, 7}));

    const COMPARERESULT channel2 = CompareParameterSets(*device, *file, 0x0200);
    EXPECT_EQ(channel2.nDiffering, 1);
    EXPECT_EQ(SectionsOf(channel2), (QSet<int>{0, 2, 5, 8}));
}

TEST(SetComparison, SectionOrdinalCountsOnlyComparedSections)
{
    auto device = Set(0);
    const COMPARERESULT result = CompareParameterSets(*device, *device, 0x0100);
    // The ordinals run on without gaps although the sections do not: section 5 is the third one
    // compared and gets 2. A section outside this map makes at() throw, which fails the test as
    // well.
    const std::map<int, int> expected = {{0, 0}, {1, 1}, {5, 2}, {6, 3}, {7, 4}};
    for (const COMPAREROW& row : result.vecRows)
        EXPECT_EQ(row.nSectionOrdinal, expected.at(row.nSection)) << row.nItem;
}

TEST(SetComparison, WalkEndsAtTheFirstEmptySection)
{
    // The two-output types keep their device information in section 10,
    // beyond their empty section 5: it is never compared.
    for (int type = 1; type < CDeviceType::kTypeCount; ++type) {
        auto set = Set(type);
        // Both conditions are needed for the test to mean something: section 10 has rows that
        // could be listed, and section 5 is the gap that ends the walk before it.
        ASSERT_GT(set->GetItemCount(10), 0) << type;
        ASSERT_EQ(set->GetItemCount(5), 0) << type;
        EXPECT_FALSE(SectionsOf(CompareParameterSets(*set, *set, 0x0F00)).contains(10)) << type;
    }
}

TEST(SetComparison, SettingStringsDifferingOnlyInLetterCaseDiffer)
{
    auto device = Set(0);
    auto file = device->Clone();
    // The two units differ in one letter's case, which must count as a change, unlike the lookup
    // of setting names, where case is ignored.
    device->SetItemString(57, QStringLiteral("abc"), false);
    file->SetItemString(57, QStringLiteral("abC"), false);
    const COMPARERESULT result = CompareParameterSets(*device, *file, 0x0F00);
    ASSERT_EQ(result.nDiffering, 1);
    EXPECT_EQ(result.vecRows[result.nFirstDiffering].nItem, 57);
}

namespace
{
std::set<int> DifferingItems(const COMPARERESULT& result)
{
    std::set<int> items;
    for (const COMPAREROW& row : result.vecRows)
        if (row.bDiffers)
            items.insert(row.nItem);
    return items;
}
} // namespace

TEST(SetComparison, AReadingOfATwoOutputDeviceComparesOnlyWhatWasRead)
{
    for (const char letter : {'T', 'R', 'M', 'S'}) {
        CSimLink link(letter);
        const auto device = link.ReadSettings();
        const std::vector<int> untransferred = device->UntransferredRows();
        // With no such rows the loops below would pass without checking anything.
        ASSERT_FALSE(untransferred.empty()) << letter;
        const auto file = TestSupport::ChangedFile(*device, true);

        // Device and file, either way round: the rows no command read are
        // not listed, so only the filter time differs.
        for (const COMPARERESULT& result :
             {CompareParameterSets(*device, *file, 0x0F00), CompareParameterSets(*file, *device, 0x0F00)}) {
            for (const COMPAREROW& row : result.vecRows)
                EXPECT_EQ(std::count(untransferred.begin(), untransferred.end(), row.nItem), 0)
                    << letter << " " << row.nItem;
            // The reading holds no real values for the untransferred rows. If they were compared,
            // they would appear here next to item 58 and the preview would announce more than one
            // change.
            EXPECT_EQ(DifferingItems(result), std::set<int>{58}) << letter;
            EXPECT_EQ(DownloadChangeText(result), LangText(QStringLiteral("IDS_DLPREVIEW_ONE"))) << letter;
        }

        // Two files hold every row: they still compare them.
        auto asFile = device->Clone();
        // Without the device mark the same values count as a file's. The rows hidden above now
        // show as differences, so the expected items are the untransferred rows and the filter
        // time.
        asFile->m_bDeviceSide = false;
        std::set<int> expected(untransferred.begin(), untransferred.end());
        expected.insert(58);
        EXPECT_EQ(DifferingItems(CompareParameterSets(*asFile, *file, 0x0F00)), expected) << letter;
    }
}

TEST(SetComparison, WhatADownloadLeavesOutIsNamedOnceByCountAndSection)
{
    // Type 0 transfers all its settings, so there is nothing to name and the text is empty.
    EXPECT_TRUE(UntransferredText(*Set(0)).isEmpty());
    for (int type = 1; type < CDeviceType::kTypeCount; ++type) {
        auto set = Set(type);
        QStringList sections;
        // The sections left out begin at 2 and end before the first empty one. For type 3 these
        // are Display and the two XY Linearizers.
        for (int section = 2; set->GetItemCount(section) > 0; ++section)
            sections << set->GetSectionTitle(section);
        EXPECT_EQ(UntransferredText(*set),
                  FormatMessageText(LangText(QStringLiteral("IDS_NOT_TRANSFERRED")),
                                    {static_cast<int>(set->UntransferredRows().size()),
                                     sections.join(LangText(QStringLiteral("IDS_NOT_TRANSFERRED_SEPARATOR")))}))
            << type;
    }
    // The full sentences are written out because the loop above builds its expectation from the
    // same resource texts and would not notice a wrong count in UntransferredRows or a wrong
    // section title.
    EXPECT_EQ(UntransferredText(*Set(1)),
              QStringLiteral("A download to this type of device does not transfer 4 settings of the file: Display."));
    EXPECT_EQ(UntransferredText(*Set(3)), QStringLiteral("A download to this type of device does not transfer 8 "
                                                         "settings of the file: Display, XY Linearizer 1, XY "
                                                         "Linearizer 2."));
}
