// Which rows a device transfer carries: the one place every comparison,
// preview, report and the tool ask, held against the commands the sets
// really send to a simulated device.
#include "device/DeviceType.h"
#include "parameters/Catalogue.h"
#include "parameters/ParBase.h"
#include "support/SimLink.h"

#include <gtest/gtest.h>
#include <mutex>

namespace
{
// Whether any command besides a group selection went out.
bool SentMoreThanAGroup(const std::vector<QByteArray>& commands)
{
    for (const QByteArray& c : commands)
        if (!c.startsWith('G'))
            return true;
    return false;
}

struct TypeRows
{
    char letter;
    int type;
    std::vector<int> untransferred;
};

const TypeRows kTypes[] = {
    {'T', 1, {30000, 30001, 30008, 30009}},
    {'R', 2, {30000, 30001, 30008, 30009}},
    {'M', 3, {30000, 30001, 30008, 30009, 20000, 20001, 21000, 21001}},
    {'S', 4, {30000, 30001, 30008, 30009, 20000, 20001, 21000, 21001}},
};
} // namespace

TEST(TransferredRows, TwoOutputTypesCarryExactlyTheRowsTheirCommandsReachTheDeviceWith)
{
    for (const TypeRows& t : kTypes) {
        CSimLink link(t.letter);
        std::unique_ptr<CParBase> set = CreateParameterSet(t.type);
        std::scoped_lock lock(link.Comm().m_mutex);
        int rows = 0;
        set->WalkRows([&](int item) {
            if (set->GetCatalogKind(item) == PARKIND_HEADING)
                return;
            ++rows;
            // The whole-set transfers of these types are their rows' own
            // commands, section by section.
            link.TakeCommands();
            set->DownloadItem(link.Comm(), item, false);
            const bool written = SentMoreThanAGroup(link.TakeCommands());
            set->UploadItem(link.Comm(), item);
            const bool read = SentMoreThanAGroup(link.TakeCommands());
            EXPECT_EQ(written, set->IsTransferred(item)) << t.letter << " " << item;
            EXPECT_EQ(read, set->IsTransferred(item)) << t.letter << " " << item;
        });
        EXPECT_GT(rows, static_cast<int>(t.untransferred.size())) << t.letter;
        EXPECT_EQ(set->UntransferredRows(), t.untransferred) << t.letter;
    }
}

TEST(TransferredRows, TypeVCarriesEveryRowAndEveryReadingOfADeviceMirrorsIt)
{
    std::unique_ptr<CParBase> v = CreateParameterSet(0);
    EXPECT_TRUE(v->UntransferredRows().empty());
    v->WalkRows([&](int item) { EXPECT_TRUE(v->IsTransferred(item)) << item; });

    for (const TypeRows& t : kTypes) {
        // A file's set holds every row; a reading of the device only what it
        // read.
        const std::unique_ptr<CParBase> file = CreateParameterSet(t.type);
        EXPECT_TRUE(file->HoldsValue(30009)) << t.letter;
        EXPECT_FALSE(file->ShownValue(30009).isEmpty()) << t.letter;
        CSimLink link(t.letter);
        const std::unique_ptr<CParBase> set = link.ReadSettings();
        EXPECT_TRUE(set->m_bDeviceSide) << t.letter;
        for (int item : t.untransferred) {
            EXPECT_FALSE(set->HoldsValue(item)) << t.letter << " " << item;
            EXPECT_TRUE(set->ShownValue(item).isEmpty()) << t.letter << " " << item;
        }
        EXPECT_TRUE(set->HoldsValue(58)) << t.letter;
        EXPECT_FALSE(set->ShownValue(58).isEmpty()) << t.letter;
    }
}
