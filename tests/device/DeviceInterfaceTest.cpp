/*
 * Runs the device operations against a simulated transmitter and checks both the state they leave
 * in the device object and the commands that reached the wire. Taking the commands also starts a
 * fresh list, so a test that polls several times must take them after each poll to count that poll
 * alone. Between polls the tests steer the next one by setting the online flag, the shown channel
 * or page, or the validity of the adjustment. The values written are read back from the simulator
 * by group and item.
 */
#include "device/DeviceInterface.h"
#include "link/CommInterface.h"
#include "parameters/ParTypeT.h"
#include "parameters/ParTypeV.h"
#include "platform/Exception.h"
#include "support/SimLink.h"
#include "support/TestTimes.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace
{
// Compares whole commands, so a command that carries a value after its item number is not counted
// under the bare one.
int Count(const std::vector<QByteArray>& commands, const QByteArray& command)
{
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

bool Contains(const std::vector<QByteArray>& commands, const QByteArray& command)
{
    return Count(commands, command) > 0;
}

// Device items of group g read by a poll: the "I" commands after "G0g".
std::vector<int> GroupsSelected(const std::vector<QByteArray>& commands)
{
    // Order and repeats are kept, because the adjustment test checks the exact sequence; "G03"
    // gives 3.
    std::vector<int> groups;
    for (const QByteArray& c : commands)
        if (c.startsWith('G'))
            groups.push_back(c.mid(1).toInt());
    return groups;
}
} // namespace

TEST(DeviceInterface, PollWithTheLinkClosedWaitsAndStaysOffline)
{
    // This link is never opened and has no simulator behind it.
    CCommInterface comm;
    CDeviceInterface device;
    device.m_pComm = &comm;
    // Set beforehand, so that finding it false afterwards proves the poll cleared it.
    device.m_bOnline = true;
    const CParBase* before = device.m_pParSet.get();
    QElapsedTimer clock;
    clock.start();
    EXPECT_NO_THROW(device.PollDevice());
    // The poll itself must pause, or a loop of polls would spin while the port is closed. Five
    // percent is allowed for timer rounding: a pause of 200 ms would pass from 190 ms.
    EXPECT_GE(clock.elapsed(), TestTimes::Now().nPollPauseMs * 95 / 100);
    EXPECT_FALSE(device.m_bOnline);
    EXPECT_EQ(device.m_pParSet.get(), before);
}

TEST(DeviceInterface, FirstPollReadsEverythingLaterPollsOnlyWhatIsShown)
{
    CSimLink link('V');
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    // Both settings count from 0 while the groups on the wire count from 1, so display channel 2
    // is read as G03 and page 1 as G02.
    device.m_nDisplayChannel = 2;
    device.m_nDevicePage = 1;
    device.PollDevice();
    ASSERT_TRUE(device.m_bOnline);
    EXPECT_TRUE(device.m_pParSet->m_bDeviceSide);
    auto first = link.TakeCommands();
    // Every channel's live values (item 4) and the adjustment (81, 91, 92).
    EXPECT_EQ(Count(first, "I04"), 4);
    EXPECT_EQ(Count(first, "I81"), 1);
    EXPECT_EQ(Count(first, "I91"), 4);
    EXPECT_TRUE(device.m_adjust.m_bValid);

    device.PollDevice();
    auto second = link.TakeCommands();
    EXPECT_EQ(Count(second, "I04"), 2); // channel 3 (display) and channel 2 (page)
    EXPECT_EQ(Count(second, "I81"), 0);
    EXPECT_TRUE(Contains(second, "G03"));
    EXPECT_TRUE(Contains(second, "G02"));

    // Pages 0 to 3 belong to the channels. On page 4 only the display channel's live values are
    // read, but the adjustment is read again in full.
    device.m_nDevicePage = 4; // the fine adjustment page
    device.m_nDisplayChannel = 0;
    device.PollDevice();
    auto third = link.TakeCommands();
    EXPECT_EQ(Count(third, "I04"), 1);
    EXPECT_EQ(Count(third, "I81"), 1);
    EXPECT_EQ(Count(third, "I92"), 4);

    device.m_bOnline = false; // the window asks for a full read
    device.PollDevice();
    EXPECT_EQ(Count(link.TakeCommands(), "I04"), 4);
}

TEST(DeviceInterface, DeviceOfAnotherTypeReplacesTheSet)
{
    CSimLink link('T');
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    // The set must start as the other type, or the replacement below would prove nothing.
    ASSERT_EQ(device.m_pParSet->m_nType, 0);
    device.PollDevice();
    EXPECT_TRUE(device.m_bOnline);
    EXPECT_EQ(device.m_pParSet->m_nType, 1);
    // The type number alone could be changed on the old object; the cast shows that an object of
    // the other class took its place.
    EXPECT_NE(dynamic_cast<CParTypeT*>(device.m_pParSet.get()), nullptr);
    EXPECT_TRUE(device.m_pParSet->m_bDeviceSide);
    // The first poll of the new set reads both outputs and the adjustment.
    const auto commands = link.TakeCommands();
    EXPECT_EQ(Count(commands, "I04"), 2);
    EXPECT_EQ(Count(commands, "I81"), 1);
    EXPECT_EQ(device.m_adjust.m_nDeviceType, 1);
    EXPECT_EQ(device.m_adjust.m_anInputZeroMax[0], 100000);
}

TEST(DeviceInterface, AdjustmentAnswersAreReadAtTheirPositions)
{
    CSimLink link('V');
    // Item 81 answers with zero and span together, while 91 and 92 hold one number each in their
    // output's own group, so group 2 ends up at index 1.
    link.Sim().SetValue(1, 81, "-1200 1003000");
    link.Sim().SetValue(2, 91, "-345");
    link.Sim().SetValue(2, 92, "998765");
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    device.PollDevice();
    EXPECT_EQ(device.m_adjust.m_anInputZero[0], -1200);
    EXPECT_EQ(device.m_adjust.m_anInputSpan[0], 1003000);
    EXPECT_EQ(device.m_adjust.m_anOutputZero[1], -345);
    EXPECT_EQ(device.m_adjust.m_anOutputSpan[1], 998765);
    EXPECT_EQ(device.m_adjust.m_astrOutputUnit[1], device.m_pParSet->GetPercentUnitText());

    // An input answer with one number leaves the channel as it was.
    link.Sim().SetValue(1, 81, "777");
    // Cleared so the last check can tell whether this poll declared the adjustment valid. Page 4
    // is needed because an online poll on a channel page does not read it.
    device.m_adjust.m_bValid = false;
    device.m_nDevicePage = 4;
    device.PollDevice();
    EXPECT_EQ(device.m_adjust.m_anInputZero[0], -1200);
    EXPECT_FALSE(device.m_adjust.m_bValid);
}

TEST(DeviceInterface, SendAdjustmentWritesEveryValueBetweenTheModes)
{
    CSimLink link('V');
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    CAdjustInfo request;
    request.m_anInputZero[0] = 1500;
    request.m_anInputSpan[0] = 990000;
    // Every output gets values of its own, so one sent to the wrong group shows: output 4 gets a
    // zero of -400 and output 3 a span of 1000002.
    for (int k = 0; k < 4; ++k) {
        request.m_anOutputZero[k] = -100 * (k + 1);
        request.m_anOutputSpan[k] = 1000000 + k;
    }
    device.SendAdjustment(request);
    const auto commands = link.TakeCommands();
    int writes = 0;
    // A bare "D" carries no value and is not counted as a write.
    for (const QByteArray& c : commands)
        if (c.startsWith('D') && c != "D")
            ++writes;
    // Two mode changes, one write for the input's zero and span together, and four zeros and four
    // spans for the outputs make 11.
    EXPECT_EQ(writes, 11);
    // Group 0 comes first and last for the mode. The input shares group 1 with the first output,
    // so that group is selected only once.
    EXPECT_EQ(GroupsSelected(commands), (std::vector<int>{0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(link.Sim().Value(1, 81), QByteArray("1500 990000"));
    EXPECT_EQ(link.Sim().Value(4, 91), QByteArray("-400"));
    EXPECT_EQ(link.Sim().Value(3, 92), QByteArray("1000002"));
    const auto modes = link.Sim().ModeHistory();
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].m_nMode, 1);
    EXPECT_EQ(modes[1].m_nMode, 0);
}

TEST(DeviceInterface, UploadOfAnUnknownDeviceKeepsTheSetsClass)
{
    CSimOptions options;
    options.m_chType = 'T';
    options.m_bIdentitySet = true;
    options.m_baIdentity = "XK900";
    CSimLink link(options);
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    // A leftover value that the upload must clear, even though the set object keeps its class.
    device.m_pParSet->SetItemString(61005, QStringLiteral("old"), false);
    EXPECT_NO_THROW(device.UploadSettings(0x0F00));
    EXPECT_EQ(device.m_pParSet->m_nType, 0);
    EXPECT_EQ(device.m_pParSet->GetItemString(61005), QString());
    EXPECT_EQ(device.m_progress.Percent(), 100);
}

// Unlike the upload, which goes through with an unknown identity, a poll treats it as no device:
// it does not throw, but stays offline with the port open and no group marked as selected.
TEST(DeviceInterface, PollOfAnUnknownDeviceReopensAndStaysOffline)
{
    CSimOptions options;
    options.m_bIdentitySet = true;
    options.m_baIdentity = "XK900";
    CSimLink link(options);
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    EXPECT_NO_THROW(device.PollDevice());
    EXPECT_FALSE(device.m_bOnline);
    EXPECT_TRUE(link.Comm().IsOpen());
    EXPECT_EQ(link.Comm().m_nCurrentGroup, -1);
}

TEST(DeviceInterface, DownloadWritesACopyOfTheSource)
{
    CSimLink link('V');
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    CParTypeV source;
    source.SetItemString(58, QStringLiteral("9"), true);
    // 0x0100 is one of the four channel bits in 0x0F00, the first, so the value is looked for in
    // group 1.
    device.DownloadSettings(source, 0x0100);
    // The source lives on the stack and still belongs to the caller, so the device must hold an
    // object of its own.
    EXPECT_NE(device.m_pParSet.get(), &source);
    EXPECT_EQ(device.m_pParSet->GetItemString(58), QStringLiteral("9"));
    EXPECT_EQ(link.Sim().Value(1, 71), QByteArray("9"));
    EXPECT_EQ(device.m_progress.Percent(), 100);
}
