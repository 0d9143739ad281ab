// Device operations that hold for any transmitter: they run against the
// simulator, or against a real transmitter whose port ORVANTO_TEST_PORT names
// (then only these tests run). A download writes back exactly what the
// device held before, so a real device keeps its settings.
#include "device/DeviceInterface.h"
#include "link/CommInterface.h"
#include "parameters/SetComparison.h"
#include "support/SimLink.h"

#include <gtest/gtest.h>
#include <mutex>

namespace
{
constexpr int kAllChannels = 0x0F00;

int OperatingMode(CCommInterface& comm)
{
    std::scoped_lock lock(comm.m_mutex);
    comm.SelectGroup(0);
    return comm.ReadItem(0).trimmed().toInt();
}
} // namespace

TEST(DeviceOnPort, PollsIdentifyTheDeviceAndReadItsLiveValues)
{
    CSimLink link;
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    for (int poll = 0; poll < 3; ++poll) {
        ASSERT_NO_THROW(device.PollDevice());
        EXPECT_TRUE(device.m_bOnline) << "poll " << poll;
    }
    EXPECT_TRUE(device.m_pParSet->m_bDeviceSide);
    EXPECT_TRUE(device.m_adjust.m_bValid);
    EXPECT_EQ(device.m_adjust.m_nDeviceType, device.m_pParSet->m_nType);
}

TEST(DeviceOnPort, UploadsAgreeAndADownloadOfTheDevicesOwnSettingsChangesNothing)
{
    CSimLink link;
    const std::unique_ptr<CParBase> before = UploadedSettings(link.Comm());
    const std::unique_ptr<CParBase> again = UploadedSettings(link.Comm());
    EXPECT_EQ(CompareParameterSets(*before, *again, kAllChannels).nDiffering, 0);

    // A device that takes no settings now (locked, outputs fixed) is left
    // alone; the program would not offer the download either.
    CDeviceInterface poll;
    poll.m_pComm = &link.Comm();
    poll.PollDevice();
    ASSERT_TRUE(poll.m_bOnline);
    const int status = poll.m_pParSet->GetStatusWord(0);
    if (status & ((1 << 2) | (1 << 3)))
        GTEST_SKIP() << "the device takes no settings now (status word " << status << ")";

    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    ASSERT_NO_THROW(device.DownloadSettings(*before, kAllChannels));
    EXPECT_EQ(OperatingMode(link.Comm()), 0);
    const std::unique_ptr<CParBase> after = UploadedSettings(link.Comm());
    EXPECT_EQ(CompareParameterSets(*before, *after, kAllChannels).nDiffering, 0);
}
