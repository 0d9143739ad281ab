// What a later status poll sends: the live values, the status and error
// words, and nothing a write of this program alone changes, until such a
// write comes.
#include "device/DeviceInterface.h"
#include "parameters/ParTypeV.h"
#include "support/SimLink.h"

#include <gtest/gtest.h>
#include <mutex>

namespace
{
int Count(const std::vector<QByteArray>& commands, const QByteArray& command)
{
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

// The commands of each "G0k" "I00" "D" read: the reads of the channel enables.
int EnableReads(const std::vector<QByteArray>& commands)
{
    int n = 0;
    for (size_t i = 0; i + 2 < commands.size(); ++i)
        n += commands[i].size() == 3 && commands[i].startsWith("G0") && commands[i] != "G00" && commands[i] != "G05" &&
             commands[i + 1] == "I00" && commands[i + 2] == "D";
    return n;
}

class LaterPoll : public ::testing::TestWithParam<char>
{
};
} // namespace

// The first poll asks for the version and the model text besides the
// identity; a later one asks for the identity alone and shows the same
// texts.
TEST_P(LaterPoll, CarriesTheIdentityRequestOnce)
{
    CSimLink link(GetParam());
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    device.PollDevice();
    const auto first = link.TakeCommands();
    ASSERT_TRUE(device.m_bOnline);
    EXPECT_EQ(Count(first, "D2"), 2);
    EXPECT_EQ(Count(first, "D0"), 1);
    const QString model = device.m_pParSet->GetItemString(CParBase::kModelItem);
    const QString version = device.m_pParSet->GetItemString(CParBase::kVersionItem);
    EXPECT_FALSE(model.isEmpty());
    EXPECT_FALSE(version.isEmpty());

    device.PollDevice();
    const auto later = link.TakeCommands();
    ASSERT_TRUE(device.m_bOnline);
    EXPECT_EQ(Count(later, "D2"), 1) << Lines(later);
    EXPECT_EQ(Count(later, "D0"), 0) << Lines(later);
    EXPECT_EQ(Count(later, "I90"), 0) << Lines(later);
    EXPECT_LT(later.size(), first.size());
    EXPECT_EQ(device.m_pParSet->GetItemString(CParBase::kModelItem), model);
    EXPECT_EQ(device.m_pParSet->GetItemString(CParBase::kVersionItem), version);
}

INSTANTIATE_TEST_SUITE_P(EveryType, LaterPoll, ::testing::Values('V', 'T', 'R', 'M', 'S'),
                         [](const ::testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

// A later poll reads no enable; one written from the file pane (a row
// written on its own) is read by the next poll, and shown by it.
TEST(LaterPoll, ReadsTheChannelEnablesAgainOnlyAfterAWrite)
{
    CSimLink link('V');
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    device.PollDevice();
    EXPECT_EQ(EnableReads(link.TakeCommands()), 4);
    device.PollDevice();
    EXPECT_EQ(EnableReads(link.TakeCommands()), 0);
    EXPECT_EQ(device.m_pParSet->GetItemValue(CParBase::ChannelEnableItem(2)), 1);

    CParTypeV file;
    file.SetItemValue(CParBase::ChannelEnableItem(2), 0, true);
    {
        // The row's write goes to the group selected (channel 3's).
        std::scoped_lock lock(link.Comm().m_mutex);
        link.Comm().SelectGroup(3);
        file.DownloadItem(link.Comm(), CParBase::ChannelEnableItem(2), true);
    }
    link.TakeCommands();
    device.PollDevice();
    EXPECT_EQ(EnableReads(link.TakeCommands()), 4);
    EXPECT_EQ(device.m_pParSet->GetItemValue(CParBase::ChannelEnableItem(2)), 0);
    EXPECT_EQ((device.m_pParSet->GetStatusWord(0) >> 26) & 1, 0);
    EXPECT_FALSE(device.m_pParSet->IsOutputShown(2));
    // And then no more.
    device.PollDevice();
    EXPECT_EQ(EnableReads(link.TakeCommands()), 0);
    EXPECT_EQ(device.m_pParSet->GetItemValue(CParBase::ChannelEnableItem(2)), 0);
    EXPECT_TRUE(device.m_pParSet->HasLive(CParBase::kLiveEnables));
}

// Another connection, even to the same port, reads them again.
TEST(LaterPoll, ReadsTheChannelEnablesAgainAfterAReconnect)
{
    CSimLink link('V');
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    device.PollDevice();
    device.PollDevice();
    link.TakeCommands();
    link.Comm().Close();
    link.Comm().Connect();
    device.PollDevice();
    EXPECT_EQ(EnableReads(link.TakeCommands()), 4);
}
