// The window's Check tab against a simulated transmitter whose reading is
// off: shown first with --tab 7's tab, its points read as jobs of the
// window's device worker between the polls, the fine adjustment one click
// away, and a new connection starting with no runs.
#include "MainWindowTestSupport.h"

#include "pages/Templates.h"
#include "widgets/DialogTemplate.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace MainWindowTest;

namespace
{
QString Lang(const char* key)
{
    return LangText(QString::fromLatin1(key));
}

CSimOptions OffDevice()
{
    CSimOptions options = Device::Options('V');
    options.m_nInputPercent = 0;
    options.m_nInputError = 4000; // the reading 0.4 % of span high
    return options;
}
} // namespace

TEST(MainWindowCheckTab, PointsAreReadByTheDeviceWorkerAndTheFineAdjustmentIsOneClickAway)
{
    Device device(OffDevice());
    Window window(nullptr, 7);
    CCheckPage& page = window->m_checkPage;
    ASSERT_EQ(window->m_deviceTab.count(), 8);
    EXPECT_EQ(window->m_deviceTab.tabText(7), Lang("IDS_SEC27"));
    EXPECT_EQ(window->m_deviceTab.currentIndex(), 7);
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.NoteText(), Lang("IDS_CHECK_NOTE_OFFLINE"));
    EXPECT_FALSE(DlgItem(&page, CheckPageIds::Read)->isEnabled());

    ASSERT_TRUE(window.ConnectTo(device));
    EXPECT_EQ(page.NoteText(), QString());
    DlgItem<QLineEdit>(&page, CheckPageIds::Outputs)->setText(QStringLiteral("1"));
    const int polls = window->OnlineRun();
    for (int row = 0; row < 2; ++row) {
        device.Sim().HoldInput(row * 250000);
        DlgItem<QPushButton>(&page, CheckPageIds::Read)->click();
        ASSERT_TRUE(WaitFor([&] { return !page.IsBusy(); }));
    }
    const std::vector<CHECKPOINT> taken = page.TakenPoints(ECheckRun::AsFound);
    ASSERT_EQ(taken.size(), 2u);
    for (const CHECKPOINT& p : taken) {
        EXPECT_TRUE(p.bRead) << p.strFailure.toStdString();
        EXPECT_NEAR(p.dInputError, 0.4, 1e-9);
        EXPECT_FALSE(p.bPass);
    }
    EXPECT_EQ(page.Table()->item(1, page.ResultColumn())->text(), Lang("IDS_CERT_FAIL"));
    // The window went on polling while the check read.
    EXPECT_TRUE(WaitForPolls(*window, 1));
    EXPECT_GT(window->OnlineRun(), polls);
    EXPECT_TRUE(window->grab().save(ShotPath(QStringLiteral("main-window-check-tab-en"))));

    DlgItem<QPushButton>(&page, CheckPageIds::FineAdjustment)->click();
    EXPECT_EQ(window->m_deviceTab.currentIndex(), 4);
    EXPECT_TRUE(window->m_adjustPage.isVisible());
    EXPECT_FALSE(page.isVisible());

    // A new connection: the runs of the last one are gone.
    ASSERT_TRUE(window.Disconnect());
    EXPECT_EQ(page.TakenPoints(ECheckRun::AsFound).size(), 2u);
    ASSERT_TRUE(window.ConnectTo(device));
    EXPECT_TRUE(page.TakenPoints(ECheckRun::AsFound).empty());
}

TEST(MainWindowCheckTab, OutputsHeldFixedAreRefusedWithTheReason)
{
    Device device(OffDevice());
    HoldOutputsFixed(device);
    Window window(nullptr, 7);
    ASSERT_TRUE(window.ConnectTo(device));
    CCheckPage& page = window->m_checkPage;
    ASSERT_TRUE(WaitFor([&] { return page.NoteText() == Lang("IDS_CHECK_NOTE_FIXED"); }));
    EXPECT_FALSE(DlgItem(&page, CheckPageIds::Read)->isEnabled());
    window->m_aoTestPage.ReturnToNormal();
}
