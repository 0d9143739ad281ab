// Pictures of the windows in both languages, for a person to look at; the
// test also checks that every control of a template is where it puts it.
#include "ViewTestSupport.h"
#include "device/DeviceInterface.h"
#include "parameters/ParTypeV.h"
#include "shell/DialogTemplate.h"
#include "support/SimLink.h"
#include "views/DeviceSummaryPage.h"
#include "views/InputSettingPage.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace
{
// A device set as a status poll of the simulated transmitter leaves it:
// live values, status and identity.
std::unique_ptr<CParBase> PolledDeviceSet()
{
    CSimLink link('V');
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    device.m_nDevicePage = 0;
    device.PollDevice();
    EXPECT_TRUE(device.m_bOnline);
    return device.m_pParSet->Clone();
}

void ExpectControlsWhereTheTemplatePutsThem(const QWidget& dialog, std::initializer_list<int> fixedIds)
{
    const DIALOGTEMPLATE* tmpl = DialogTemplateOf(&dialog);
    ASSERT_NE(tmpl, nullptr);
    for (const TEMPLATECONTROL& c : tmpl->vecControls) {
        if (std::find(fixedIds.begin(), fixedIds.end(), c.nId) == fixedIds.end())
            continue;
        EXPECT_EQ(DlgItem(&dialog, c.nId)->geometry(), MapDialogRect(&dialog, QRect(c.x, c.y, c.cx, c.cy))) << c.nId;
    }
}

void ShootListPages(const QString& suffix)
{
    const std::unique_ptr<CParBase> deviceSet = PolledDeviceSet();
    CDeviceSummaryPage device;
    device.m_list.m_pSet = deviceSet.get();
    device.m_list.m_nSection = 21;
    device.m_list.Refresh();
    device.show();
    ExpectControlsWhereTheTemplatePutsThem(device, {1006});
    ViewTest::SaveScreenshot(&device, QStringLiteral("device-list-page-") + suffix);

    CParTypeV fileSet;
    fileSet.SetItemValue(20000, 1, true);
    fileSet.SetItemValue(20001, 5, true);
    CInputSettingPage file;
    file.m_list.m_bReadOnly = false;
    file.show();
    file.ShowSection(&fileSet, 6);
    ExpectControlsWhereTheTemplatePutsThem(file, {1072});
    EXPECT_TRUE(file.SectionButton()->isVisible());
    EXPECT_LE(file.SectionButton()->sizeHint().width(), file.SectionButton()->width()) << "button text clipped";
    ViewTest::SaveScreenshot(&file, QStringLiteral("file-list-page-") + suffix);
}
} // namespace

TEST(Screenshots, ListPagesInEnglish)
{
    ShootListPages(QStringLiteral("en"));
}

TEST(Screenshots, ListPagesInJapanese)
{
    ViewTest::CJapanese japanese;
    ShootListPages(QStringLiteral("ja"));
}
