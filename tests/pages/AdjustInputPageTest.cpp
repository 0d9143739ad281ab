// The fine adjustment page, fed with what the status poll reads from the
// simulated transmitter; its requests go to a real status thread the way
// the main window sends them.
#include "pages/AdjustInputPage.h"
#include "PageTestSupport.h"
#include "TemplateCheck.h"
#include "pages/Templates.h"

#include "device/DeviceInterfaceThread.h"
#include "parameters/ValueConversion.h"
#include "platform/TickCount.h"
#include "shell/ObserverDialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>

using PageTest::PolledDevice;

namespace
{
const int kInputZero = 1035;
const int kInputSpan = 1036;
const int kOutputZero = 1040;
const int kOutputSpan = 1042;

QString Readout(const CAdjustInputPage& page, int id)
{
    return DlgItem<QLabel>(&page, id)->text();
}

std::pair<int, int> Range(const CAdjustInputPage& page, int id)
{
    return {page.Slider(id)->minimum(), page.Slider(id)->maximum()};
}

// Counts the page's notifications.
class Changes : public CObserver
{
public:
    void Update(CObservable*) override { ++m_nCount; }
    int m_nCount = 0;
};

// What the status poll read, as the main window hands it over: a copy.
CAdjustInfo PolledAdjust(PolledDevice& dev)
{
    dev.Poll();
    return dev.Device().m_adjust;
}

// A page that shows a valid record and lets the user change it; the user's
// last change is long past.
class Adjust : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_page.AddObserver(&m_changes);
        m_page.m_bAllowChanges = true;
        AdvanceTickCount(2000);
        m_page.ShowAdjust(PolledAdjust(m_dev));
        ASSERT_TRUE(m_page.m_info.m_bValid);
    }

    PolledDevice m_dev;
    CAdjustInputPage m_page;
    Changes m_changes;
};

// The main window's part: polls the status thread, hands the page a copy of
// the record after every poll, and turns every change of the page into a
// stamped fine-adjustment request (command 2).
class Host : public CObserverDialog
{
public:
    Host(CAdjustInputPage& page, CDeviceInterfaceThread& thread) : m_page(page), m_thread(thread)
    {
        m_page.AddObserver(this);
        m_thread.AddObserver(this);
    }

    // Posts one poll; PollDone waits for its notification to be handled.
    void PostPoll()
    {
        DEVICEJOB poll;
        poll.eCommand = EDeviceCommand::Poll;
        poll.nPage = 4;
        m_thread.Post(std::move(poll));
        ++m_nPosted;
    }
    bool PollDone()
    {
        return RunUntil([&] { return m_nPolls >= m_nPosted; });
    }

    static bool RunUntil(const std::function<bool()>& done)
    {
        // A guard against a hang, not a measure of speed.
        QDeadlineTimer deadline(15000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    int m_nPolls = 0;
    int m_nRequests = 0;

protected:
    void OnObserverUpdate(CObservable* subject) override
    {
        if (subject == &m_page) {
            m_thread.RequestAdjustment(m_page.m_info);
            ++m_nRequests;
            return;
        }
        std::optional<DEVICERESULT> result = m_thread.TakeResult();
        // A send's result is no poll's.
        if (!result || result->eCommand != EDeviceCommand::Poll)
            return;
        ++m_nPolls;
        m_page.ShowAdjust(result->adjust);
    }

private:
    CAdjustInputPage& m_page;
    CDeviceInterfaceThread& m_thread;
    int m_nPosted = 0;
};

// The input zero/span writes among the commands ("D<zero> <span>").
std::vector<QByteArray> InputWrites(const std::vector<QByteArray>& commands)
{
    static const QRegularExpression pair(QStringLiteral("^D-?\\d+ -?\\d+$"));
    std::vector<QByteArray> writes;
    for (const QByteArray& c : commands)
        if (pair.match(QString::fromLatin1(c)).hasMatch())
            writes.push_back(c);
    return writes;
}
} // namespace

TEST(AdjustInputPage, StartsWithTheDefaultRangesAndChannelOne)
{
    CAdjustInputPage page;
    TemplateCheck::ExpectPlacedAsTemplate(page, g_dlgAdjustInputPage);
    EXPECT_EQ(Range(page, kInputZero), std::make_pair(-5000, 5000));
    EXPECT_EQ(Range(page, kInputSpan), std::make_pair(95000, 105000));
    EXPECT_EQ(Range(page, kOutputZero), std::make_pair(-5000, 5000));
    EXPECT_EQ(Range(page, kOutputSpan), std::make_pair(95000, 105000));
    EXPECT_EQ(page.Slider(kInputZero)->value(), 0);
    EXPECT_EQ(page.Slider(kInputSpan)->value(), 100000);
    EXPECT_EQ(page.Slider(kOutputZero)->value(), 0);
    EXPECT_EQ(page.Slider(kOutputSpan)->value(), 100000);
    for (int id : {kInputZero, kInputSpan, kOutputZero, kOutputSpan})
        EXPECT_EQ(page.Slider(id)->pageStep(), 1) << id;
    EXPECT_EQ(Readout(page, 1037), QStringLiteral("0.000"));
    EXPECT_EQ(Readout(page, 1038), QStringLiteral("100.000"));
    EXPECT_EQ(Readout(page, 1041), QStringLiteral("0.000"));
    EXPECT_EQ(Readout(page, 1043), QStringLiteral("100.000"));
    EXPECT_TRUE(DlgItem<QRadioButton>(&page, 1075)->isChecked());
    EXPECT_EQ(page.m_nInputChannel, 0);
    EXPECT_EQ(page.m_nOutputChannel, 0);
    for (int id : {1079, 1080, 1081, 1082, 1083, 1084, 1039, 1044, 1075, 1076, 1077, 1078}) {
        const QString want = g_pResourceDatabase->GetGuiText(130, id);
        EXPECT_FALSE(want.isEmpty()) << id;
        EXPECT_EQ(ControlText(DlgItem(&page, id)), want) << id;
    }
}

TEST_F(Adjust, MovingASliderSetsTheValueShowsItWithTheUnitAndNotifies)
{
    const uint32_t before = GetTickCount();
    m_page.Slider(kInputZero)->setValue(1234);
    EXPECT_EQ(m_page.m_info.m_anInputZero[0], 12340);
    EXPECT_EQ(Readout(m_page, 1037), QStringLiteral("1.234%"));
    EXPECT_EQ(m_changes.m_nCount, 1);
    // Stamped at the move.
    EXPECT_LE(static_cast<uint32_t>(m_page.m_dwLastChange - before), static_cast<uint32_t>(GetTickCount() - before));

    m_page.Slider(kInputSpan)->setValue(100500);
    EXPECT_EQ(m_page.m_info.m_anInputSpan[0], 1005000);
    EXPECT_EQ(Readout(m_page, 1038), QStringLiteral("100.500%"));
    m_page.Slider(kOutputZero)->setValue(-250);
    EXPECT_EQ(m_page.m_info.m_anOutputZero[0], -2500);
    EXPECT_EQ(Readout(m_page, 1041), QStringLiteral("-0.250%"));
    m_page.Slider(kOutputSpan)->setValue(99999);
    EXPECT_EQ(m_page.m_info.m_anOutputSpan[0], 999990);
    EXPECT_EQ(Readout(m_page, 1043), QStringLiteral("99.999%"));
    EXPECT_EQ(m_changes.m_nCount, 4);

    // Values the page sets itself are no change of the user's.
    AdvanceTickCount(2000);
    m_page.ShowAdjust(PolledAdjust(m_dev));
    EXPECT_EQ(m_changes.m_nCount, 4);
}

TEST_F(Adjust, TheDevicesValuesWaitTwoSecondsAfterTheUsersLastChange)
{
    m_page.Slider(kInputZero)->setValue(1234);
    // The device holds something else (its own answer to the change).
    m_dev.Sim().SetValue(1, 81, "2000 1000000");

    AdvanceTickCount(1000);
    m_page.ShowAdjust(PolledAdjust(m_dev));
    EXPECT_EQ(m_page.Slider(kInputZero)->value(), 1234);
    EXPECT_EQ(m_page.m_info.m_anInputZero[0], 12340);
    EXPECT_EQ(Readout(m_page, 1037), QStringLiteral("1.234%"));

    AdvanceTickCount(1000);
    m_page.ShowAdjust(PolledAdjust(m_dev));
    EXPECT_EQ(m_page.Slider(kInputZero)->value(), 200);
    EXPECT_EQ(m_page.m_info.m_anInputZero[0], 2000);
    EXPECT_EQ(Readout(m_page, 1037), QStringLiteral("0.200%"));
}

TEST_F(Adjust, AChangeOfValidityIsShownAtOnceEvenRightAfterAMove)
{
    m_page.Slider(kInputZero)->setValue(1234);
    // The device went away: an empty record hides the values at once.
    m_page.ShowAdjust(CAdjustInfo());
    EXPECT_FALSE(m_page.m_info.m_bValid);
    EXPECT_EQ(m_page.Slider(kInputZero)->value(), 0);
    for (int id : {1037, 1038, 1041, 1043, 1075, 1076, 1077, 1078})
        EXPECT_FALSE(DlgItem(&m_page, id)->isVisibleTo(&m_page)) << id;
    for (int id : {1039, 1035, 1036, 1075, 1076, 1077, 1078, 1044, 1040, 1042})
        EXPECT_FALSE(DlgItem(&m_page, id)->isEnabledTo(&m_page)) << id;

    // Back again: the device's values at once.
    m_dev.Sim().SetValue(1, 81, "-3000 990000");
    m_page.ShowAdjust(PolledAdjust(m_dev));
    EXPECT_EQ(m_page.Slider(kInputZero)->value(), -300);
    EXPECT_EQ(m_page.Slider(kInputSpan)->value(), 99000);
    EXPECT_EQ(Readout(m_page, 1038), QStringLiteral("99.000%"));
    for (int id : {1037, 1038, 1041, 1043, 1075, 1076, 1077, 1078})
        EXPECT_TRUE(DlgItem(&m_page, id)->isVisibleTo(&m_page)) << id;
    for (int id : {1039, 1035, 1036, 1075, 1076, 1077, 1078, 1044, 1040, 1042})
        EXPECT_TRUE(DlgItem(&m_page, id)->isEnabledTo(&m_page)) << id;

    // Valid but not to be changed: shown, not enabled.
    m_page.m_bAllowChanges = false;
    m_page.ShowAdjust(PolledAdjust(m_dev));
    EXPECT_TRUE(DlgItem(&m_page, 1037)->isVisibleTo(&m_page));
    for (int id : {1039, 1035, 1036, 1075, 1076, 1077, 1078, 1044, 1040, 1042})
        EXPECT_FALSE(DlgItem(&m_page, id)->isEnabledTo(&m_page)) << id;
}

TEST(AdjustInputPage, RangesFollowTheDevicesLimitsAtTheNextRefresh)
{
    CAdjustInputPage page;
    PolledDevice v('V');
    const CAdjustInfo fromV = PolledAdjust(v);
    ASSERT_EQ(fromV.m_anInputSpanMin[0], 950000);
    ASSERT_EQ(fromV.m_anInputSpanMax[0], 1050000);
    page.ShowAdjust(fromV);
    EXPECT_EQ(Range(page, kInputZero), std::make_pair(-5000, 5000));
    EXPECT_EQ(Range(page, kInputSpan), std::make_pair(95000, 105000));

    // A temperature type trims zero and span by up to 10 degrees either way.
    PolledDevice t('T');
    const CAdjustInfo fromT = PolledAdjust(t);
    EXPECT_EQ(Range(page, kInputSpan), std::make_pair(95000, 105000)) << "not before the refresh";
    AdvanceTickCount(2000);
    page.ShowAdjust(fromT);
    EXPECT_EQ(Range(page, kInputZero), std::make_pair(-10000, 10000));
    EXPECT_EQ(Range(page, kInputSpan), std::make_pair(-10000, 10000));
    EXPECT_EQ(page.Slider(kInputSpan)->value(), fromT.m_anInputSpan[0] / 10);
    // The outputs stay in percent.
    EXPECT_EQ(Range(page, kOutputSpan), std::make_pair(95000, 105000));
}

TEST_F(Adjust, ResetPutsZeroAtNoughtAndSpanInTheMiddle)
{
    m_page.Slider(kInputZero)->setValue(800);
    m_page.Slider(kInputSpan)->setValue(97000);
    m_changes.m_nCount = 0;
    DlgItem<QPushButton>(&m_page, 1039)->click();
    EXPECT_EQ(m_page.Slider(kInputZero)->value(), 0);
    EXPECT_EQ(m_page.Slider(kInputSpan)->value(), 100000);
    EXPECT_EQ(m_page.m_info.m_anInputZero[0], 0);
    EXPECT_EQ(m_page.m_info.m_anInputSpan[0], 1000000);
    EXPECT_EQ(Readout(m_page, 1037), QStringLiteral("0.000%"));
    EXPECT_EQ(Readout(m_page, 1038), QStringLiteral("100.000%"));
    EXPECT_EQ(m_changes.m_nCount, 1);

    m_page.Slider(kOutputZero)->setValue(-400);
    m_page.Slider(kOutputSpan)->setValue(104000);
    m_changes.m_nCount = 0;
    DlgItem<QPushButton>(&m_page, 1044)->click();
    EXPECT_EQ(m_page.Slider(kOutputZero)->value(), 0);
    EXPECT_EQ(m_page.Slider(kOutputSpan)->value(), 100000);
    EXPECT_EQ(m_page.m_info.m_anOutputZero[0], 0);
    EXPECT_EQ(m_page.m_info.m_anOutputSpan[0], 1000000);
    EXPECT_EQ(Readout(m_page, 1043), QStringLiteral("100.000%"));
    EXPECT_EQ(m_changes.m_nCount, 1);
}

TEST(AdjustInputPage, ResetOfATemperatureInputPutsTheSpanInTheMiddleOfItsRange)
{
    CAdjustInputPage page;
    page.m_bAllowChanges = true;
    PolledDevice t('T');
    t.Sim().SetValue(1, 81, "5000 40000");
    AdvanceTickCount(2000);
    page.ShowAdjust(PolledAdjust(t));
    ASSERT_EQ(page.Slider(kInputSpan)->value(), 4000);
    DlgItem<QPushButton>(&page, 1039)->click();
    EXPECT_EQ(page.Slider(kInputSpan)->value(), 0);
    EXPECT_EQ(page.m_info.m_anInputSpan[0], 0);
    EXPECT_EQ(page.m_info.m_anInputZero[0], 0);
}

TEST_F(Adjust, AnotherChannelIsShownAtTheNextRefresh)
{
    for (int g = 1; g <= 4; ++g) {
        m_dev.Sim().SetValue(g, 91, QByteArray::number(-1000 * g));
        m_dev.Sim().SetValue(g, 92, QByteArray::number(1000000 + 1000 * g));
    }
    m_page.ShowAdjust(PolledAdjust(m_dev));
    EXPECT_EQ(m_page.Slider(kOutputZero)->value(), -100);

    DlgItem<QRadioButton>(&m_page, 1077)->click();
    EXPECT_EQ(m_page.m_nOutputChannel, 2);
    EXPECT_EQ(m_page.m_nInputChannel, 0);
    EXPECT_EQ(m_page.Slider(kOutputZero)->value(), -100) << "not at once";
    EXPECT_EQ(m_changes.m_nCount, 0);

    m_page.ShowAdjust(PolledAdjust(m_dev));
    EXPECT_EQ(m_page.Slider(kOutputZero)->value(), -300);
    EXPECT_EQ(m_page.Slider(kOutputSpan)->value(), 100300);
    EXPECT_EQ(Readout(m_page, 1041), QStringLiteral("-0.300%"));
    EXPECT_EQ(Readout(m_page, 1043), QStringLiteral("100.300%"));

    // A move now changes channel 3.
    m_page.Slider(kOutputZero)->setValue(-310);
    EXPECT_EQ(m_page.m_info.m_anOutputZero[2], -3100);
    EXPECT_EQ(m_page.m_info.m_anOutputZero[0], -1000);
}

TEST(AdjustInputPage, EveryChangeReachesTheDeviceThroughTheStatusThread)
{
    CSimLink link('V');
    CDeviceInterfaceThread thread(&link.Comm());
    CAdjustInputPage page;
    page.m_bAllowChanges = true;
    Host host(page, thread);
    thread.start();
    AdvanceTickCount(2000);
    host.PostPoll();
    ASSERT_TRUE(host.PollDone());
    ASSERT_TRUE(page.m_info.m_bValid);

    page.Slider(kInputZero)->setValue(1234);
    ASSERT_TRUE(Host::RunUntil([&] { return link.Sim().Value(1, 81) == "12340 1000000"; }));
    DlgItem<QPushButton>(&page, 1044)->click();
    page.Slider(kOutputSpan)->setValue(101000);
    // Written in adjustment mode, and back in normal operation after it.
    ASSERT_TRUE(
        Host::RunUntil([&] { return link.Sim().Value(1, 92) == "1010000" && link.Sim().OperatingMode() == 0; }));
    EXPECT_EQ(link.Sim().Value(1, 91), QByteArray("0"));
    const auto modes = link.Sim().ModeHistory();
    EXPECT_TRUE(std::any_of(modes.begin(), modes.end(), [](const CModeChange& m) { return m.m_nMode == 1; }));
    // Each send tells its result: the thread ends before its observer goes.
    thread.Stop();
}

TEST(AdjustInputPage, RapidMovesSendTheNewestValuesOncePerPollGap)
{
    CSimLink link('V');
    CDeviceInterfaceThread thread(&link.Comm());
    CAdjustInputPage page;
    page.m_bAllowChanges = true;
    Host host(page, thread);
    thread.start();
    AdvanceTickCount(2000);
    host.PostPoll();
    ASSERT_TRUE(host.PollDone());
    ASSERT_TRUE(page.m_info.m_bValid);

    for (int gap = 1; gap <= 2; ++gap) {
        link.TakeCommands();
        const int sendsBefore = thread.SendCount();
        {
            // The poll waits for the link while the user drags the slider.
            std::unique_lock lock(link.Comm().m_mutex);
            host.PostPoll();
            const int requests = host.m_nRequests;
            for (int step = 1; step <= 5; ++step)
                page.Slider(kInputZero)->setValue(100 * step + gap);
            ASSERT_TRUE(Host::RunUntil([&] { return host.m_nRequests == requests + 5; }));
            // The send starts a moment after the last request was stamped.
            AdvanceTickCount(5);
        }
        ASSERT_TRUE(host.PollDone());
        ASSERT_TRUE(Host::RunUntil([&] { return thread.SendCount() > sendsBefore; }));
        // Let any further queued request run through the thread.
        host.PostPoll();
        ASSERT_TRUE(host.PollDone());
        const auto writes = InputWrites(link.TakeCommands());
        ASSERT_EQ(writes.size(), 1u) << "gap " << gap;
        EXPECT_EQ(writes[0], QByteArray("D") + QByteArray::number((500 + gap) * 10) + " 1000000");
        EXPECT_EQ(thread.SendCount(), sendsBefore + 1);
        EXPECT_EQ(link.Sim().Value(1, 81), QByteArray::number((500 + gap) * 10) + " 1000000");
    }
    thread.Stop();
}

// The first values the page is shown of a device are kept as found; later
// records (the user's own changes read back) do not replace them. Restore
// puts them back, for the input or the output channel shown, exactly (not
// rounded to a slider step), and tells the host like any change.
TEST_F(Adjust, RestorePutsBackTheValuesFoundWhenThePageFirstShowedTheDevice)
{
    ASSERT_TRUE(m_page.HasAsFound());
    CAdjustInfo found = m_page.AsFound();
    EXPECT_EQ(found.m_anInputZero[0], m_page.m_info.m_anInputZero[0]);

    // The user trims; the device reads back what was sent.
    CAdjustInfo changed = m_page.m_info;
    changed.m_anInputZero[0] = found.m_anInputZero[0] + 12345;
    changed.m_anInputSpan[0] = found.m_anInputSpan[0] - 2345;
    for (int ch = 0; ch < 4; ++ch) {
        changed.m_anOutputZero[ch] = found.m_anOutputZero[ch] + 1000 * (ch + 1) + 7;
        changed.m_anOutputSpan[ch] = found.m_anOutputSpan[ch] - 1000 * (ch + 1) - 3;
    }
    AdvanceTickCount(2000);
    m_page.ShowAdjust(changed);
    EXPECT_EQ(m_page.m_info.m_anInputZero[0], changed.m_anInputZero[0]);
    EXPECT_EQ(m_page.AsFound().m_anInputZero[0], found.m_anInputZero[0]);

    const int before = m_changes.m_nCount;
    DlgItem<QPushButton>(&m_page, 1085)->click();
    EXPECT_EQ(m_changes.m_nCount, before + 1);
    EXPECT_EQ(m_page.m_info.m_anInputZero[0], found.m_anInputZero[0]);
    EXPECT_EQ(m_page.m_info.m_anInputSpan[0], found.m_anInputSpan[0]);
    EXPECT_EQ(m_page.Slider(kInputZero)->value(), found.m_anInputZero[0] / 10);
    EXPECT_EQ(m_page.Slider(kInputSpan)->value(), found.m_anInputSpan[0] / 10);
    // The outputs keep the user's values until their own Restore.
    EXPECT_EQ(m_page.m_info.m_anOutputZero[0], changed.m_anOutputZero[0]);

    // Output channel 3 (radio Ch3.): only that channel comes back.
    DlgItem<QRadioButton>(&m_page, 1077)->click();
    AdvanceTickCount(2000);
    m_page.ShowAdjust(m_page.m_info);
    DlgItem<QPushButton>(&m_page, 1086)->click();
    EXPECT_EQ(m_changes.m_nCount, before + 2);
    EXPECT_EQ(m_page.m_info.m_anOutputZero[2], found.m_anOutputZero[2]);
    EXPECT_EQ(m_page.m_info.m_anOutputSpan[2], found.m_anOutputSpan[2]);
    EXPECT_EQ(m_page.m_info.m_anOutputZero[1], changed.m_anOutputZero[1]);
    EXPECT_EQ(Readout(m_page, 1041), FormatScaled(found.m_anOutputZero[2], 3) + found.m_astrOutputUnit[2]);
    // Reset keeps its meaning beside it.
    DlgItem<QPushButton>(&m_page, 1044)->click();
    EXPECT_EQ(m_page.m_info.m_anOutputZero[2], 0);
    EXPECT_EQ(m_page.m_info.m_anOutputSpan[2], 1000000);
}

// A new connection forgets the values found: until a record is shown again
// there is nothing to restore, and the next record is the new as found.
TEST_F(Adjust, ANewConnectionTakesTheNextRecordAsFound)
{
    QPushButton* restoreIn = DlgItem<QPushButton>(&m_page, 1085);
    QPushButton* restoreOut = DlgItem<QPushButton>(&m_page, 1086);
    EXPECT_TRUE(restoreIn->isEnabled());
    m_page.ForgetAsFound();
    EXPECT_FALSE(m_page.HasAsFound());
    EXPECT_FALSE(restoreIn->isEnabled());
    EXPECT_FALSE(restoreOut->isEnabled());
    const int before = m_changes.m_nCount;
    restoreIn->click(); // disabled: nothing happens
    EXPECT_EQ(m_changes.m_nCount, before);

    // An empty record (not online) is no value found.
    m_page.ShowAdjust(CAdjustInfo());
    EXPECT_FALSE(m_page.HasAsFound());
    CAdjustInfo next = PolledAdjust(m_dev);
    next.m_anInputZero[0] = 4321;
    m_page.ShowAdjust(next);
    ASSERT_TRUE(m_page.HasAsFound());
    EXPECT_EQ(m_page.AsFound().m_anInputZero[0], 4321);
    EXPECT_TRUE(restoreIn->isEnabled());
    // Editing not allowed: no Restore either.
    m_page.m_bAllowChanges = false;
    m_page.ShowAdjust(next);
    EXPECT_FALSE(restoreIn->isEnabled());
    EXPECT_FALSE(restoreOut->isEnabled());
}

// The Restore buttons stand beside the Reset buttons, inside the page, and
// their texts fit in both languages.
TEST(AdjustInputPage, RestoreButtonsFitBesideResetInBothLanguages)
{
    for (const bool japanese : {false, true}) {
        const PageTest::Language language(japanese ? 1 : 0);
        CAdjustInputPage page;
        page.show();
        TemplateCheck::ExpectPlacedAsTemplate(page, g_dlgAdjustInputPage);
        for (const auto& [restore, reset] : {std::pair{1085, 1039}, std::pair{1086, 1044}}) {
            const QWidget* r = DlgItem(&page, restore);
            const QWidget* s = DlgItem(&page, reset);
            EXPECT_EQ(ControlText(r), g_pResourceDatabase->GetGuiText(130, restore)) << restore;
            EXPECT_FALSE(ControlText(r).isEmpty());
            EXPECT_EQ(r->y(), s->y());
            EXPECT_LT(r->geometry().right(), s->x());
            EXPECT_LE(r->sizeHint().width(), r->width() + 2) << restore << (japanese ? " ja" : " en") << " clipped";
        }
    }
}

TEST(AdjustInputPage, SaysWhyTheAdjustmentIsNotAvailable)
{
    // The host allows changes while Editing is checked and the device is
    // online; Editing cannot be checked while the device is locked or its
    // outputs are held fixed.
    struct Case
    {
        const char* what;
        PAGEACCESS access;
        bool valid; // the record holds values read from the device
        const char* key;
    };
    const Case cases[] = {
        {"not connected", {}, false, "IDS_ADJUST_NOTE_OFFLINE"},
        {"reading or writing", {false, true, false, false, false}, false, "IDS_NOTE_BUSY"},
        {"locked", {true, false, false, true, false}, true, "IDS_ADJUST_NOTE_LOCKED"},
        {"outputs fixed", {true, false, false, false, true}, true, "IDS_ADJUST_NOTE_FIXED"},
        {"editing off", {true, false, false, false, false}, true, "IDS_ADJUST_NOTE_EDITING"},
        {"values not read yet", {true, false, true, false, false}, false, "IDS_ADJUST_NOTE_READING"},
        {"available", {true, false, true, false, false}, true, nullptr},
    };
    PolledDevice dev;
    const CAdjustInfo read = PolledAdjust(dev);
    ASSERT_TRUE(read.m_bValid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAdjustInputPage page;
        page.m_bAllowChanges = c.access.bOnline && c.access.bEditing;
        page.SetAccess(c.access);
        page.ShowAdjust(c.valid ? read : CAdjustInfo());
        const QString expected = c.key ? LangText(QString::fromLatin1(c.key)) : QString();
        ASSERT_TRUE(expected.isEmpty() == (c.key == nullptr)) << "no text for the key";
        EXPECT_EQ(page.NoteText(), expected);
        EXPECT_EQ(page.Slider(kInputZero)->isEnabled(), c.key == nullptr);
    }
}

TEST(AdjustInputPage, TheSlidersFollowTheEditingBoxAtOnce)
{
    PolledDevice dev;
    CAdjustInputPage page;
    page.SetAccess({true, false, false, false, false});
    page.ShowAdjust(PolledAdjust(dev));
    EXPECT_FALSE(page.Slider(kInputZero)->isEnabled());
    // Editing checked: no poll needed to take the sliders.
    page.m_bAllowChanges = true;
    page.SetAccess({true, false, true, false, false});
    EXPECT_TRUE(page.Slider(kInputZero)->isEnabled());
    EXPECT_TRUE(page.NoteText().isEmpty());
}
