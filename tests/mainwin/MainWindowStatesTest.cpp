// The main window's states: what each state enables and shows, following
// the device through the status polls, the timer, the link's return after
// the port was pulled, the editing lock.
#include "MainWindowTestSupport.h"

#include "device/DeviceType.h"
#include "pages/MessagePage.h"
#include "support/TestSupport.h"
#include "widgets/DialogTemplate.h"
#include "widgets/FrameOverlay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <optional>
#include <set>

using namespace MainWindowTest;

namespace
{
// One row is one test case: the state and box setting to apply, then what must hold. The
// initialisers are positional, so a field added or moved here shifts the meaning of each row in
// the table below.
struct StateRow
{
    // The state handed to UpdateControls. The table covers 0 to 3; -1, the value before the first
    // notification, is checked in a test of its own.
    int state;
    // Makes a difference in state 2 alone: there it turns on the download and list editing and
    // turns off the loop test. The two rows of each other state expect the same.
    bool editing;
    // Expected enables.
    bool upload, download, language, others, loopTest;
    // Expected visibility.
    bool meters, status, progress;
    // Compared negated with the lists' m_bReadOnly but directly with the adjust page's
    // m_bAllowChanges, as the two flags have opposite senses.
    bool listsWritable;
};

// The whole state table, with and without the editing box checked.
const StateRow kStates[] = {
    {0, false, false, false, true, true, false, false, true, false, false},
    {0, true, false, false, true, true, false, false, true, false, false},
    {1, false, false, false, false, true, false, false, true, false, false},
    {1, true, false, false, false, true, false, false, true, false, false},
    {2, false, true, false, false, true, true, true, false, false, false},
    {2, true, true, true, false, true, false, true, false, false, true},
    {3, false, false, false, false, false, false, false, true, true, false},
    {3, true, false, false, false, false, false, false, true, true, false},
};

class MainWindowStates : public ::testing::TestWithParam<StateRow>
{
};
} // namespace

TEST_P(MainWindowStates, EnableAndShowTheControlsOfTheState)
{
    const StateRow& row = GetParam();
    // Online is what a poll of a device shows: only then are the device's
    // commands offered.
    std::optional<Device> device;
    Window window;
    if (row.state == 2) {
        device.emplace('V');
        ASSERT_TRUE(window.ConnectTo(*device));
    }
    // No event runs between the update and the checks, so no poll's
    // notification changes the state meanwhile.
    window->EditingBox()->setChecked(row.editing);
    window->UpdateControls(row.state);
    ASSERT_EQ(window->State(), row.state);

    EXPECT_EQ(window->Button(MainIds::Upload)->isEnabled(), row.upload);
    EXPECT_EQ(window->Button(MainIds::Compare)->isEnabled(), row.upload);
    EXPECT_EQ(window->Button(MainIds::Download)->isEnabled(), row.download);
    EXPECT_EQ(window->Button(MainIds::Language)->isEnabled(), row.language);
    for (int id : {1042, 1043, 1047, 1048, 1061})
        EXPECT_EQ(window->Button(id)->isEnabled(), row.others) << id;
    EXPECT_EQ(window->EditingBox()->isEnabled(), row.others);
    EXPECT_EQ(window->m_aoTestPage.isEnabled(), row.loopTest);

    EXPECT_EQ(window->m_meterPanel.isVisible(), row.meters);
    EXPECT_EQ(window->ChannelBox()->isVisible(), row.meters);
    EXPECT_EQ(window->StatusLine()->isVisible(), row.status);
    EXPECT_EQ(window->ProgressBar()->isVisible(), row.progress);

    for (auto& page : window->m_aDevicePages)
        EXPECT_EQ(page.m_list.m_bReadOnly, !row.listsWritable);
    EXPECT_EQ(window->m_adjustPage.m_bAllowChanges, row.listsWritable);
    // A transfer reads or replaces the file set: no edits meanwhile.
    EXPECT_EQ(window->m_fileSettingPage.m_list.m_bReadOnly, row.state == 3);
    if (row.state != 2) {
        for (auto& page : window->m_aDevicePages)
            EXPECT_EQ(page.m_list.rowCount(), 0);
    }
    // The main controls stay visible in every state.
    for (int id :
         {1069, 1059, 1048, 1047, 1050, 1005, 1070, 1042, 1043, 1071, 1060, 1061, 1006, 1045, 1046, 1044, 1055})
        EXPECT_TRUE(DlgItem(&*window, id)->isVisible()) << id;
}

// The cases are named by their index in the table, which is twice the state plus one when editing:
// a failure in Table/.../5 is state 2 with the box checked.
INSTANTIATE_TEST_SUITE_P(Table, MainWindowStates, ::testing::ValuesIn(kStates));

TEST(MainWindow, StartsOfflineWithTheLanguageButtonAndTheFilePane)
{
    Window window;
    // Offline at once: nothing is asked of a port that is not open.
    EXPECT_EQ(window->State(), 0);
    EXPECT_EQ(window->StatusLine()->text(), TestSupport::Message("IDS_MSG_OFFLINE"));
    EXPECT_TRUE(window->Button(MainIds::Language)->isEnabled());
    EXPECT_EQ(window->Button(MainIds::Connect)->text(), LangText(QStringLiteral("IDS_CONNECT1")));
    EXPECT_EQ(window->m_deviceTab.count(), 8);
    EXPECT_EQ(window->m_fileTab.count(), 11);
    EXPECT_EQ(window->m_fileTab.tabText(10), LangText(QStringLiteral("IDS_SEC11")));
    EXPECT_EQ(window->m_deviceTab.tabText(5), LangText(QStringLiteral("IDS_SEC25")));
    EXPECT_EQ(window->ModelName()->text(), LangText(QStringLiteral("IDS_DEVICEID_TYPE_V")));
    EXPECT_EQ(window->ChannelBox()->count(), 4);
    ASSERT_NE(window->FileSet(), nullptr);
    EXPECT_EQ(window->m_fileSettingPage.m_list.rowCount(), window->FileSet()->GetItemCount(0));
    EXPECT_TRUE(window->m_aDevicePages[0].isVisible());
    EXPECT_FALSE(window->m_adjustPage.isVisible());
}

TEST(MainWindow, ConnectingFillsTheDeviceListsAndFollowsTheDevice)
{
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    EXPECT_EQ(window->Button(MainIds::Connect)->text(), LangText(QStringLiteral("IDS_CONNECT2")));
    const CParBase* snapshot = window->DeviceSnapshot();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->m_nType, 0);
    for (int i = 0; i < 4; ++i) {
        const CParameterListCtrl& list = window->m_aDevicePages[i].m_list;
        EXPECT_EQ(list.m_nSection, 21 + i);
        ASSERT_EQ(list.rowCount(), snapshot->GetItemCount(21 + i)) << i;
        // The model row shows what the device reports.
        bool modelShown = false;
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.item(row, 0)->data(Qt::UserRole).toInt() == 61005)
                modelShown = list.item(row, 2)->text().startsWith(QLatin1String("ZN4KV-1"));
        EXPECT_TRUE(modelShown) << i;
    }
    EXPECT_TRUE(window->m_meterPanel.isVisible());
    EXPECT_FALSE(window->StatusLine()->isVisible());
    EXPECT_FALSE(window->Button(MainIds::Language)->isEnabled());

    // Disconnected is offline at once, not at the next poll: nothing of the
    // device stays, no command of it is offered.
    window->OnConnect();
    EXPECT_FALSE(window->IsConnected());
    EXPECT_EQ(window->State(), 0);
    EXPECT_EQ(window->LinkState()->text(), LangText(QStringLiteral("IDS_COM_STATE1")));
    EXPECT_EQ(window->StatusLine()->text(), TestSupport::Message("IDS_MSG_OFFLINE"));
    EXPECT_EQ(window->m_aDevicePages[0].m_list.rowCount(), 0);
    EXPECT_FALSE(window->m_meterPanel.isVisible());
    for (int id : {1045, 1044, 1046})
        EXPECT_FALSE(window->Button(id)->isEnabled()) << id;
    // The language once the status thread has closed the port.
    ASSERT_TRUE(WaitFor([&] { return window->Button(MainIds::Language)->isEnabled(); }));
    EXPECT_EQ(window->State(), 0);
}

TEST(MainWindow, APortThatCannotBeOpenedLeavesTheWindowDisconnected)
{
    Boxes boxes;
    QTemporaryDir dir;
    Window window;
    window->EditingBox()->setChecked(true);
    window->m_strPortOverride = dir.filePath(QStringLiteral("no-such-port"));
    window->OnConnect();
    // The port is opened in the session: its failure comes back.
    ASSERT_TRUE(WaitFor([&] { return !window->IsConnected(); }));
    EXPECT_FALSE(window->EditingBox()->isChecked());
    const std::vector<Box> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    EXPECT_TRUE(shown[0].text.contains(QLatin1String("no-such-port"))) << shown[0].text.toStdString();
    EXPECT_EQ(window->Button(MainIds::Connect)->text(), LangText(QStringLiteral("IDS_CONNECT1")));
    ASSERT_TRUE(WaitFor([&] { return window->State() == 0; }));
}

TEST(MainWindow, PullingThePortShowsNoAnswerUntilItComesBack)
{
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    device.Sim().HangUp();
    // The poll the pull cut short had answers; the next one has none.
    ASSERT_TRUE(
        WaitFor([&] { return window->LinkStateText() == LangText(QStringLiteral("IDS_COM_STATE_NO_ANSWER")); }));
    EXPECT_EQ(window->State(), 1);
    EXPECT_EQ(window->StatusLine()->text(), TestSupport::Message("IDS_MSG_DISCONNECT"));
    EXPECT_TRUE(window->IsConnected());
    EXPECT_EQ(window->m_aDevicePages[0].m_list.rowCount(), 0);
    // The reason stays in sight with every tick of the timer.
    for (int tick = 0; tick < 3; ++tick) {
        window->OnTimer();
        EXPECT_TRUE(window->StatusLine()->isVisible()) << tick;
    }

    device.Sim().ComeBack();
    ASSERT_TRUE(WaitFor([&] { return window->State() == 2 && window->OnlineRun() >= 1; }, 15000));
    EXPECT_GT(window->m_aDevicePages[0].m_list.rowCount(), 0);
    EXPECT_FALSE(window->StatusLine()->isVisible());
}

TEST(MainWindow, TheTimerBlinksTheLinkStateWhileConnected)
{
    Device device('V');
    Window window;
    ASSERT_TRUE(WaitFor([&] { return window->State() == 0; }));
    window->OnTimer();
    EXPECT_EQ(window->LinkState()->text(), LangText(QStringLiteral("IDS_COM_STATE1")));
    window->OnTimer();
    EXPECT_EQ(window->LinkState()->text(), LangText(QStringLiteral("IDS_COM_STATE1")));
    EXPECT_EQ(window->LinkState()->palette().color(QPalette::Window), QColor(255, 255, 180));

    ASSERT_TRUE(window.ConnectTo(device));
    EXPECT_EQ(window->LinkState()->palette().color(QPalette::Window), QColor(180, 180, 255));
    // The text stays readable on every tick; the frame around it blinks.
    window->LinkState()->clear();
    std::set<bool> phases;
    std::set<QRgb> corners;
    for (int tick = 0; tick < 4; ++tick) {
        window->OnTimer();
        EXPECT_EQ(window->LinkState()->text(), LangText(QStringLiteral("IDS_COM_STATE2"))) << tick;
        EXPECT_EQ(window->LinkState()->palette().color(QPalette::Window), QColor(180, 180, 255)) << tick;
        EXPECT_EQ(window->LinkFrame()->Colour().isValid(), window->IsLinkFrameLit()) << tick;
        phases.insert(window->IsLinkFrameLit());
        // What is drawn: the frame's corner comes and goes, the label's
        // middle (its text) stays.
        const QImage picture = window->LinkState()->grab().toImage();
        corners.insert(picture.pixel(1, picture.height() / 2));
    }
    EXPECT_EQ(phases.size(), 2u);
    EXPECT_EQ(corners.size(), 2u);
    // Offline, nothing blinks.
    window->OnConnect();
    window->OnTimer();
    EXPECT_FALSE(window->IsLinkFrameLit());
    window->OnTimer();
    EXPECT_FALSE(window->IsLinkFrameLit());
}

TEST(MainWindow, ALockedDeviceKeepsTheEditingBoxUncheckedAndTheListsReadOnly)
{
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    // Unlocked: the box can be checked and the lists take edits.
    window->EditingBox()->click();
    ASSERT_TRUE(window->EditingBox()->isChecked());
    EXPECT_FALSE(window->m_aDevicePages[0].m_list.m_bReadOnly);
    EXPECT_TRUE(window->Button(MainIds::Download)->isEnabled());

    device.Sim().SetLocked(true);
    ASSERT_TRUE(WaitFor([&] { return !window->EditingBox()->isChecked(); }));
    for (auto& page : window->m_aDevicePages)
        EXPECT_TRUE(page.m_list.m_bReadOnly);
    EXPECT_FALSE(window->Button(MainIds::Download)->isEnabled());
    // Checking it again does not hold.
    window->EditingBox()->click();
    EXPECT_FALSE(window->EditingBox()->isChecked());
    ASSERT_TRUE(WaitForPolls(*window, 2));
    for (auto& page : window->m_aDevicePages)
        EXPECT_TRUE(page.m_list.m_bReadOnly);
}

TEST(MainWindow, TheEditingBoxCannotBeCheckedWhileTheOutputsAreFixed)
{
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    window->m_aoTestPage.OnFixedOutput();
    // Waits until the simulator itself reports the fixed mode, so the refusal below is tested with
    // the outputs really fixed.
    ASSERT_TRUE(WaitFor([&] { return device.Sim().OperatingMode() == 2; }));
    // Known at once from the page, before any poll says so.
    window->EditingBox()->click();
    EXPECT_FALSE(window->EditingBox()->isChecked());
    // The poll reads the fixed state; the banner blinks.
    ASSERT_TRUE(WaitForPolls(*window, 2));
    window->EditingBox()->click();
    EXPECT_FALSE(window->EditingBox()->isChecked());
    window->OnTimer();
    // Taken after one tick and compared after the next, so the test does not depend on the
    // banner's phase.
    const bool shown = window->m_messagePage.isVisible();
    window->OnTimer();
    EXPECT_NE(window->m_messagePage.isVisible(), shown);
    window->m_aoTestPage.ReturnToNormal();
}

TEST(MainWindow, ASelectedDeviceTabIsWhatThePollReads)
{
    Device device('V');
    Window window(nullptr, 4);
    EXPECT_TRUE(window->m_adjustPage.isVisible());
    EXPECT_FALSE(window->m_aDevicePages[0].isVisible());
    ASSERT_TRUE(window.ConnectTo(device));
    EXPECT_EQ(window->PolledPage(), 4);
    window->m_deviceTab.setCurrentIndex(5);
    EXPECT_TRUE(window->m_aoTestPage.isVisible());
    EXPECT_FALSE(window->m_adjustPage.isVisible());
    window->ChannelBox()->setCurrentIndex(2);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // to reach the window's handler.
    emit window->ChannelBox()->activated(2);
    EXPECT_EQ(window->DisplayChannel(), 2);
    // A poll already under way may still carry the old tab and channel, so two are awaited before
    // page 5 and channel 2 are expected.
    ASSERT_TRUE(WaitForPolls(*window, 2));
    EXPECT_EQ(window->PolledPage(), 5);
    EXPECT_EQ(window->PolledChannel(), 2);
    EXPECT_EQ(window->m_meterPanel.Channel(), 2);
}

TEST(MainWindow, F1AndEscapeDoNothing)
{
    Window window;
    ASSERT_TRUE(WaitFor([&] { return window->State() == 0; }));
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // Swallowed wherever it is pressed in the program.
    EXPECT_TRUE(window->eventFilter(window->Button(MainIds::OpenFile), &f1));
    QTest::keyClick(&*window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(window->eventFilter(window->Button(MainIds::OpenFile), &other));
}
