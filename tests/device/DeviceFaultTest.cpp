// How the device operations meet a misbehaving device: every fault ends in
// a failure or an offline poll, never a hang, and the next poll retries.
#include "device/DeviceInterface.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ParTypeV.h"
#include "platform/Exception.h"
#include "support/SimLink.h"
#include "support/TestSupport.h"
#include "support/TestTimes.h"

#include <gtest/gtest.h>

namespace
{
QString PollFailure(CDeviceInterface& device)
{
    try {
        device.PollDevice();
    } catch (const CException& e) {
        return e.GetErrorText();
    }
    return {};
}

// Polls until one fails (at most tries times); its text, or "" if none did.
QString FirstFailedPoll(CDeviceInterface& device, int tries)
{
    QString failure;
    for (int i = 0; i < tries && failure.isEmpty(); ++i)
        failure = PollFailure(device);
    return failure;
}

// Polls until the device is online (at most tries times).
bool PollsFindTheDevice(CDeviceInterface& device, int tries)
{
    for (int i = 0; i < tries; ++i) {
        PollFailure(device);
        if (device.m_bOnline)
            return true;
    }
    return false;
}

CSimOptions Options(const std::function<void(CSimOptions&)>& fault)
{
    CSimOptions options;
    fault(options);
    return options;
}
} // namespace

TEST(DeviceFaults, EachFaultEndsAPollWithItsFailureAndLaterPollsRetry)
{
    struct Case
    {
        const char* name;
        std::function<void(CSimOptions&)> fault;
        const char* message; // text of the failed poll; null: any failure
        bool recovers;       // a later poll finds the device
    };
    // A full poll takes about a hundred commands, an online one about fifty.
    const Case cases[] = {
        {"silent after 3", [](CSimOptions& o) { o.m_nNoAnswerAfter = 3; }, "IDS_MSG_GICOMMAND_NOT_RESPONDING", false},
        // Two in a row: a read is sent once more before it fails, so one bad
        // answer alone is no failure of the poll.
        {"drops every 150th",
         [](CSimOptions& o) {
             o.m_nDropEvery = 150;
             o.m_nFaultRun = 2;
         },
         "IDS_MSG_GICOMMAND_NOT_RESPONDING", true},
        {"garbage every 150th",
         [](CSimOptions& o) {
             o.m_nGarbageEvery = 150;
             o.m_nFaultRun = 2;
         },
         nullptr, true},
        {"lower-case group answer", [](CSimOptions& o) { o.m_bLowercaseG = true; }, "IDS_MSG_INVALID_G_RESPONSE",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSimLink link(Options(c.fault));
        CDeviceInterface device;
        device.m_pComm = &link.Comm();
        const QString failure = FirstFailedPoll(device, 6);
        ASSERT_FALSE(failure.isEmpty());
        if (c.message) {
            EXPECT_EQ(failure, TestSupport::Message(c.message));
        }
        EXPECT_FALSE(device.m_bOnline);
        EXPECT_TRUE(link.Comm().IsOpen()); // reopened, still connected
        EXPECT_EQ(PollsFindTheDevice(device, 4), c.recovers);
    }
}

TEST(DeviceFaults, AnswersSplitIntoSingleBytesStillArrive)
{
    CSimOptions options;
    options.m_nSplitBytesMs = 2;
    CSimLink link(options);
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    EXPECT_EQ(PollFailure(device), QString());
    EXPECT_TRUE(device.m_bOnline);
}

TEST(DeviceFaults, LockedDeviceShowsItsStatus)
{
    CSimOptions options;
    options.m_bLocked = true;
    CSimLink link(options);
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    device.PollDevice();
    ASSERT_TRUE(device.m_bOnline);
    EXPECT_EQ(device.m_pParSet->GetItemString(61000),
              LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_LOCK")));
}

TEST(DeviceFaults, UploadThatLosesTheDeviceFailsAndKeepsWhatWasRead)
{
    CSimOptions options;
    options.m_nNoAnswerAfter = 60;
    CSimLink link(options);
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    EXPECT_THROW(device.UploadSettings(0x0F00), CPrivateException);
    EXPECT_GT(device.m_progress.Percent(), 0);
    EXPECT_LT(device.m_progress.Percent(), 100);
}

TEST(DeviceFaults, DownloadThatLosesTheDeviceFails)
{
    CSimOptions options;
    options.m_nNoAnswerAfter = 100;
    CSimLink link(options);
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    CParTypeV source;
    try {
        device.DownloadSettings(source, 0x0F00);
        FAIL() << "a download that lost the device reported success";
    } catch (const CException& e) {
        EXPECT_EQ(e.GetErrorText(), TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    }
}

TEST(DeviceFaults, PortThatDisappearsAndReturnsIsFoundAgain)
{
    CSimOptions options;
    options.m_nHangupAfter = 110;
    // Back after three of the pauses that follow a failed poll.
    options.m_nReturnAfterMs = 3 * TestTimes::Now().nPollPauseMs;
    CSimLink link(options);
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    EXPECT_EQ(PollFailure(device), QString());
    ASSERT_TRUE(device.m_bOnline);
    EXPECT_FALSE(FirstFailedPoll(device, 5).isEmpty());
    EXPECT_FALSE(device.m_bOnline);
    EXPECT_TRUE(PollsFindTheDevice(device, 20));
}
