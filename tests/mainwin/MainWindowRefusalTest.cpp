// A device that takes no settings, of every type: with its settings locked
// or its outputs held fixed, the window neither lets the device lists be
// edited nor downloads, however the editing box was reached.
#include "MainWindowTestSupport.h"

#include "shell/Templates.h"

#include <QCheckBox>
#include <QPushButton>

using namespace MainWindowTest;

namespace
{
// Runs one test body for each pairing of a device type with a way of refusing settings. Hold puts
// the simulated device into that state before the window connects, so the window has to learn of
// it from what it reads. The body then tries two routes, a click on the editing box and a direct
// call of the download handler, and compares the operating mode at the end with the one before
// connecting.
enum class EHold { Locked, FixedByMode, FixedByStatus };

struct RefusalCase
{
    char type;
    EHold hold;
};

// Joins letter and hold, as in VLocked; GoogleTest needs names that are unique and hold no spaces
// or punctuation.
std::string CaseName(const ::testing::TestParamInfo<RefusalCase>& info)
{
    const char* hold = info.param.hold == EHold::Locked        ? "Locked"
                       : info.param.hold == EHold::FixedByMode ? "FixedByMode"
                                                               : "FixedByStatus";
    return std::string(1, info.param.type) + hold;
}

void Hold(Device& device, EHold hold)
{
    switch (hold) {
    case EHold::Locked:
        device.Sim().SetLocked(true);
        break;
    case EHold::FixedByMode:
        HoldOutputsFixed(device);
        break;
    case EHold::FixedByStatus:
        device.Sim().SetStatusBits(CParBase::kStatusOutputFixed);
        break;
    }
}

class Refusal : public ::testing::TestWithParam<RefusalCase>
{
};
} // namespace

TEST_P(Refusal, NoEditNoDownload)
{
    const RefusalCase c = GetParam();
    Boxes boxes;
    Device device(c.type);
    Hold(device, c.hold);
    // Read after Hold, so that a mode set by the hold itself counts as the starting value.
    const int mode = device.Sim().OperatingMode();
    // The position in the string is the type number: V gives 0, T gives 1, S gives 4. The file set
    // is thus of the device's own type, and a mismatch cannot be what stops the download.
    Window window(CreateParameterSet(std::string("VTRMS").find(c.type)));
    ASSERT_TRUE(window.ConnectTo(device));
    ASSERT_TRUE(WaitForPolls(*window, 2));

    window->EditingBox()->click();
    EXPECT_FALSE(window->EditingBox()->isChecked());
    EXPECT_FALSE(window->Button(MainIds::Download)->isEnabled());
    for (auto& page : window->m_aDevicePages)
        EXPECT_TRUE(page.m_list.m_bReadOnly);

    // Checked behind the window's back (between two polls): Download still
    // starts nothing.
    window->EditingBox()->setChecked(true);
    window->UpdateControls(-1);
    // Called directly, since a disabled button would swallow a click and hide whether the handler
    // itself refuses.
    window->OnDownload();
    EXPECT_FALSE(window->IsOperationRunning());
    ASSERT_TRUE(WaitForPolls(*window, 1));
    EXPECT_EQ(device.Sim().OperatingMode(), mode);
    EXPECT_FALSE(window->EditingBox()->isChecked());
}

INSTANTIATE_TEST_SUITE_P(EveryType, Refusal,
                         ::testing::Values(RefusalCase{'V', EHold::Locked}, RefusalCase{'V', EHold::FixedByMode},
                                           RefusalCase{'V', EHold::FixedByStatus}, RefusalCase{'T', EHold::Locked},
                                           RefusalCase{'T', EHold::FixedByMode}, RefusalCase{'T', EHold::FixedByStatus},
                                           RefusalCase{'R', EHold::Locked}, RefusalCase{'R', EHold::FixedByMode},
                                           RefusalCase{'R', EHold::FixedByStatus}, RefusalCase{'M', EHold::Locked},
                                           RefusalCase{'M', EHold::FixedByMode}, RefusalCase{'M', EHold::FixedByStatus},
                                           RefusalCase{'S', EHold::Locked}, RefusalCase{'S', EHold::FixedByMode},
                                           RefusalCase{'S', EHold::FixedByStatus}),
                         CaseName);
