// The loop test page against the simulated transmitter, driven as the main
// window drives it: a snapshot of the device set after every poll.
#include "pages/AOTestPage.h"
#include "PageTestSupport.h"
#include "TemplateCheck.h"
#include "pages/Templates.h"

#include "parameters/ParTypeV.h"
#include "parameters/ValueConversion.h"
#include "platform/MessageFormat.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using PageTest::BoxRecorder;
using PageTest::PolledDevice;

namespace
{
// Plays the user's clicks and typing on a CAOTestPage and compares three things: the commands on
// the link, the values the simulator holds, and what the page shows. A mode button sends its
// commands at the click, while Set only marks the four values as pending. The writing happens in a
// later ShowDevice, given a set that shows the outputs fixed. Tests that click a button therefore
// give the page its m_runJob first and then alternate Poll and ShowDevice. Percent values travel
// as integers with four decimals, so 50.00 is 500000.
const int kEdits[4] = {1066, 1069, 1071, 1073};

QPushButton* Button(const CAOTestPage& page, int id)
{
    return DlgItem<QPushButton>(&page, id);
}

// Available to the user: shown and enabled within the page.
bool Available(const CAOTestPage& page, int id)
{
    // isVisibleTo and isEnabledTo leave out the state of the page itself. The page is not shown on
    // a screen here, so isVisible would be false for its controls, and a disabled page would hide
    // what it decided for each button.
    const QWidget* w = DlgItem(&page, id);
    return w->isVisibleTo(&page) && w->isEnabledTo(&page);
}

// Demands that the whole group of value controls is visible: captions, boxes, units, Set and
// presets. RowsHidden is not its negation, since a group shown only in part fails both checks. A
// control added to the rows belongs in both lists.
bool RowsShown(const CAOTestPage& page)
{
    for (int id :
         {1099, 1066, 1068, 1100, 1069, 1070, 1101, 1071, 1072, 1102, 1073, 1074, 1067, 1096, 1097, 1098, 1103, 1105}) {
        if (!DlgItem(&page, id)->isVisibleTo(&page))
            return false;
    }
    return true;
}

bool RowsHidden(const CAOTestPage& page)
{
    for (int id :
         {1099, 1066, 1068, 1100, 1069, 1070, 1101, 1071, 1072, 1102, 1073, 1074, 1067, 1096, 1097, 1098, 1103, 1105}) {
        if (DlgItem(&page, id)->isVisibleTo(&page))
            return false;
    }
    return true;
}

// Compares whole commands, so "D2" counts the mode command and not a value write such as
// "D250000".
int Count(const std::vector<QByteArray>& commands, const QByteArray& command)
{
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

// What the device holds in channel k, as the page shows it.
QString Held(CDeviceSimulator& sim, int k)
{
    // Channels count from 0 on the page and groups from 1 in the device, hence k + 1. Item 5 is
    // the held output value: 250000 comes back as "25.00".
    return FormatScaled(sim.Value(k + 1, 5).toInt(), 2);
}

// A page on a type V device whose outputs are held fixed, one poll shown.
class FixedOutput : public ::testing::Test
{
protected:
    // Brings the page to the state the fixture promises. The first poll makes the Fixed button
    // available, the click switches the mode, and the second poll shows the rows. A failed ASSERT
    // here keeps the test body from running on a half prepared page.
    void SetUp() override
    {
        m_page.m_runJob = m_dev.RunJobsNow();
        m_page.ShowDevice(*m_dev.Poll());
        Button(m_page, 1065)->click();
        m_page.ShowDevice(*m_dev.Poll());
        ASSERT_EQ(m_dev.Sim().OperatingMode(), 2);
        ASSERT_TRUE(RowsShown(m_page));
        // Drops the commands and message boxes of the preparation, so that a test counts only what
        // it causes itself.
        m_dev.Link().TakeCommands();
        m_boxes.Take();
    }

    // setText replaces the content without key events, but the limit of six characters still
    // applies: "12.345" just fits and a longer text would be cut.
    void Type(int channel, const QString& text) { m_page.Edit(channel)->setText(text); }

    // Declared before the page, so it is built first and destroyed last. The page's m_runJob comes
    // from it and must not outlive it.
    PolledDevice m_dev;
    CAOTestPage m_page;
    BoxRecorder m_boxes;
};
} // namespace

// Needs no device: a page just built already has its texts, four channels and nothing pending.
TEST(AOTestPage, BuiltFromItsTemplateWithTheLanguageTexts)
{
    CAOTestPage page;
    TemplateCheck::ExpectPlacedAsTemplate(page, g_dlgAOTestPage);
    for (int id : {1099, 1100, 1101, 1102, 1068, 1070, 1072, 1074, 1065, 1064, 1067, 1096, 1098, 1103, 1105, 1097}) {
        const QString want = g_pResourceDatabase->GetGuiText(139, id);
        // Checked before the comparison, because an empty text in the database would match an
        // empty control and prove nothing.
        EXPECT_FALSE(want.isEmpty()) << id;
        EXPECT_EQ(ControlText(DlgItem(&page, id)), want) << id;
    }
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(page.Edit(ch)->maxLength(), 6) << ch;
        EXPECT_EQ(ControlId(page.Edit(ch)), kEdits[ch]);
        // The unit labels lie two ids apart: 1068, 1070, 1072 and 1074 for channels 0 to 3.
        EXPECT_EQ(ControlText(DlgItem(&page, 1068 + 2 * ch)), QStringLiteral("%"));
    }
    EXPECT_EQ(page.m_nChannels, 4);
    EXPECT_FALSE(page.m_bPending);
}

TEST(AOTestPage, FixedOutputSwitchesTheModeAndFillsTheValuesFromTheDevice)
{
    PolledDevice dev;
    CAOTestPage page;
    page.m_runJob = dev.RunJobsNow();
    page.ShowDevice(*dev.Poll());
    EXPECT_TRUE(Available(page, 1065));
    EXPECT_FALSE(Available(page, 1064));
    EXPECT_TRUE(RowsHidden(page));
    EXPECT_FALSE(page.IsOutputFixed());

    // Empties the record of the first poll, so the counts below belong to the click alone.
    dev.Link().TakeCommands();
    Button(page, 1065)->click();
    EXPECT_EQ(dev.Sim().OperatingMode(), 2);
    const auto commands = dev.Link().TakeCommands();
    ASSERT_GE(commands.size(), 3u);
    // One write of mode 2, then one read of item 5 for each of the four channels. These reads fill
    // the boxes, which is why the texts are right before the next poll.
    EXPECT_EQ(Count(commands, "D2"), 1);
    EXPECT_EQ(Count(commands, "I05"), 4);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(page.Edit(ch)->text(), Held(dev.Sim(), ch)) << ch;
    // Known to be fixed at once, before any poll shows it.
    EXPECT_TRUE(page.IsOutputFixed());

    // The next poll shows the rows and turns the mode buttons round.
    page.ShowDevice(*dev.Poll());
    EXPECT_TRUE(RowsShown(page));
    EXPECT_FALSE(Available(page, 1065));
    EXPECT_TRUE(Available(page, 1064));
    EXPECT_TRUE(page.IsOutputFixed());

    Button(page, 1064)->click();
    EXPECT_EQ(dev.Sim().OperatingMode(), 0);
    // The page knows of normal operation as soon as the command has succeeded. The rows and
    // buttons are checked only after the next poll, because they follow the set shown.
    EXPECT_FALSE(page.IsOutputFixed());
    page.ShowDevice(*dev.Poll());
    EXPECT_TRUE(RowsHidden(page));
    EXPECT_TRUE(Available(page, 1065));
    EXPECT_FALSE(Available(page, 1064));
}

// Follows values through their whole path: the preset fills boxes and m_anValue, Set raises
// m_bPending, and the next ShowDevice writes and clears the flag.
TEST_F(FixedOutput, PresetThenSetWritesAllChannelsAtTheNextPollOnly)
{
    Button(m_page, 1103)->click();
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(m_page.Edit(ch)->text(), QStringLiteral("50.00"));
        EXPECT_EQ(m_page.m_anValue[ch], 500000);
    }
    Button(m_page, 1067)->click();
    EXPECT_TRUE(m_page.m_bPending);
    EXPECT_TRUE(m_dev.Link().TakeCommands().empty()) << "Set itself sends nothing";

    m_page.ShowDevice(*m_dev.Poll());
    EXPECT_FALSE(m_page.m_bPending);
    const auto commands = m_dev.Link().TakeCommands();
    // The same command appears four times because all channels hold 50.00. The loop over the
    // groups then proves that each write went to a different channel.
    EXPECT_EQ(Count(commands, "D500000"), 4);
    for (int g = 1; g <= 4; ++g)
        EXPECT_EQ(m_dev.Sim().Value(g, 5), QByteArray("500000")) << g;
    EXPECT_TRUE(m_boxes.Take().empty());

    // Written once: the poll after sends nothing more.
    m_page.ShowDevice(*m_dev.Poll());
    EXPECT_EQ(Count(m_dev.Link().TakeCommands(), "D500000"), 0);
}

// A preset fills every channel but neither sends anything nor marks it as pending; only Set does
// that.
TEST_F(FixedOutput, PresetsGiveTheirValuesWithTwoDecimals)
{
    const struct
    {
        int id;
        int value;
        const char* text;
    } presets[] = {{1096, 0, "0.00"},
                   {1098, 250000, "25.00"},
                   {1103, 500000, "50.00"},
                   {1105, 750000, "75.00"},
                   {1097, 1000000, "100.00"}};
    for (const auto& p : presets) {
        Button(m_page, p.id)->click();
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(m_page.m_anValue[ch], p.value) << p.id;
            EXPECT_EQ(m_page.Edit(ch)->text(), QLatin1String(p.text)) << p.id;
        }
    }
    EXPECT_FALSE(m_page.m_bPending);
    EXPECT_TRUE(m_dev.Link().TakeCommands().empty());
}

// Further decimals are cut, not rounded: "12.345" becomes 123400 and reads "12.34", where rounding
// would give "12.35". A missing leading zero and a negative value are accepted.
TEST_F(FixedOutput, ValuesAreCutToTwoDecimalsAndShownSo)
{
    Type(0, QStringLiteral("10"));
    Type(1, QStringLiteral("12.345"));
    Type(2, QStringLiteral("-4.5"));
    Type(3, QStringLiteral(".5"));
    Button(m_page, 1067)->click();
    EXPECT_EQ(m_page.m_anValue[0], 100000);
    EXPECT_EQ(m_page.m_anValue[1], 123400);
    EXPECT_EQ(m_page.m_anValue[2], -45000);
    EXPECT_EQ(m_page.m_anValue[3], 5000);
    EXPECT_EQ(m_page.Edit(1)->text(), QStringLiteral("12.34"));
    EXPECT_EQ(m_page.Edit(2)->text(), QStringLiteral("-4.50"));
    EXPECT_EQ(m_page.Edit(3)->text(), QStringLiteral("0.50"));
    m_page.ShowDevice(*m_dev.Poll());
    // Group 2 is the box with index 1, group 3 the one with index 2. The boxes were rewritten at
    // Set, but the device receives the values only in this pass.
    EXPECT_EQ(m_dev.Sim().Value(2, 5), QByteArray("123400"));
    EXPECT_EQ(m_dev.Sim().Value(3, 5), QByteArray("-45000"));
}

TEST_F(FixedOutput, AForeignCharacterShowsTheChannelMessageAndTakesTheDevicesValue)
{
    // Gives the device a value that differs from the typed one, so that 25.00 in the box can only
    // have come from reading it back.
    m_dev.Sim().SetValue(1, 5, "250000");
    Type(0, QStringLiteral("1e2"));
    Type(1, QStringLiteral("20"));
    Type(2, QStringLiteral("30"));
    Type(3, QStringLiteral("40"));
    Button(m_page, 1067)->click();
    const auto boxes = m_boxes.Take();
    ASSERT_EQ(boxes.size(), 1u);
    // The message counts channels from 1, so box 0 is reported as channel 1.
    EXPECT_EQ(boxes[0].first, FormatMessageText(TestSupport::Message("IDS_ERROR_INVALID_INPUT_VALUE_CH"), {1}));
    EXPECT_EQ(boxes[0].second, MessageIcon::Warning);
    EXPECT_EQ(m_page.Edit(0)->text(), QStringLiteral("25.00"));
    EXPECT_EQ(m_page.m_anValue[0], 250000);
    // The other channels are taken all the same.
    EXPECT_EQ(m_page.m_anValue[3], 400000);
    EXPECT_TRUE(m_page.m_bPending);
}

// These texts hold only characters a number may have, yet form no number. Unlike a foreign
// character, which costs only its own channel, they end Set altogether, and the message names no
// channel.
TEST_F(FixedOutput, AnUnreadableNumberStopsSetAndNothingIsPending)
{
    for (const char* text : {"1.2.3", "-", "", "5-"}) {
        Type(0, QStringLiteral("10"));
        Type(1, QString::fromLatin1(text));
        Type(2, QStringLiteral("30"));
        // A marker that typed text cannot produce, since values are cut to multiples of 100. If it
        // survives, the loop stopped at channel index 1 before it reached this one.
        m_page.m_anValue[2] = 7;
        Button(m_page, 1067)->click();
        const auto boxes = m_boxes.Take();
        ASSERT_EQ(boxes.size(), 1u) << text;
        EXPECT_EQ(boxes[0].first, TestSupport::Message("IDS_ERROR_INVALID_INPUT_VALUE")) << text;
        EXPECT_FALSE(m_page.m_bPending) << text;
        EXPECT_EQ(m_page.m_anValue[0], 100000) << text;
        EXPECT_EQ(m_page.m_anValue[2], 7) << "channels after the bad one are not taken: " << text;
    }
}

// 429492 in four-decimal form is 4294920000, above the signed 32-bit maximum of 2147483647.
// Wrapped round it would be -47296, or about -4.73, which lies within the limits of -5.00 to
// 105.00. The range check could not catch it, so the number has to be refused when it is read.
TEST_F(FixedOutput, ANumberBeyondThirtyTwoBitsIsRefusedAndNeverWritten)
{
    // Puts a valid 0.00 in every box, so that only the first channel can be the cause of the
    // refusal.
    Button(m_page, 1096)->click();
    Type(0, QStringLiteral("429492"));
    Button(m_page, 1067)->click();
    const auto boxes = m_boxes.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, TestSupport::Message("IDS_ERROR_INVALID_INPUT_VALUE"));
    EXPECT_FALSE(m_page.m_bPending);
    // Runs a pass that would write if anything were pending. No command may carry the large number
    // or a negative, wrapped one.
    m_page.ShowDevice(*m_dev.Poll());
    for (const QByteArray& c : m_dev.Link().TakeCommands())
        EXPECT_FALSE(c.startsWith("D4294") || c.startsWith("D-")) << c.constData();
    for (int g = 1; g <= 4; ++g)
        EXPECT_GE(m_dev.Sim().Value(g, 5).toInt(), 0) << g;
}

// Set accepts 110.00, since the limits are checked only when the values are written. The pass then
// writes channels 1 and 2, refuses channel 3, reads that one back and ends with everything still
// pending.
TEST_F(FixedOutput, AnOverRangeChannelStopsThePassAfterTheChannelsBeforeIt)
{
    // Distinct values tell the outcomes apart: 330000 must come back into the box of channel 3,
    // and 440000 shows that channel 4 was not written in this pass.
    m_dev.Sim().SetValue(3, 5, "330000");
    m_dev.Sim().SetValue(4, 5, "440000");
    Type(0, QStringLiteral("10"));
    Type(1, QStringLiteral("20"));
    Type(2, QStringLiteral("110"));
    Type(3, QStringLiteral("40"));
    Button(m_page, 1067)->click();
    ASSERT_TRUE(m_page.m_bPending);

    m_page.ShowDevice(*m_dev.Poll());
    EXPECT_EQ(m_dev.Sim().Value(1, 5), QByteArray("100000"));
    EXPECT_EQ(m_dev.Sim().Value(2, 5), QByteArray("200000"));
    EXPECT_EQ(m_dev.Sim().Value(3, 5), QByteArray("330000"));
    EXPECT_EQ(m_dev.Sim().Value(4, 5), QByteArray("440000")) << "channel 4 waits for the next pass";
    const auto boxes = m_boxes.Take();
    ASSERT_EQ(boxes.size(), 1u);
    // Used only for its captions, where 60003 belongs to channel 3, as 60001 does to channel 1 in
    // the next test.
    CParTypeV v;
    EXPECT_EQ(boxes[0].first, FormatMessageText(TestSupport::Message("IDS_MSG_OVER_RANGE"),
                                                {v.GetItemCaption(60003), "-5.00", "105.00"}));
    EXPECT_EQ(boxes[0].second, MessageIcon::Warning);
    // The channel shows what the device holds, and takes it.
    EXPECT_EQ(m_page.Edit(2)->text(), QStringLiteral("33.00"));
    EXPECT_EQ(m_page.m_anValue[2], 330000);
    EXPECT_TRUE(m_page.m_bPending);

    // The next pass writes every channel, channel 3 with the device's value.
    m_page.ShowDevice(*m_dev.Poll());
    EXPECT_FALSE(m_page.m_bPending);
    EXPECT_EQ(m_dev.Sim().Value(3, 5), QByteArray("330000"));
    EXPECT_EQ(m_dev.Sim().Value(4, 5), QByteArray("400000"));
    EXPECT_TRUE(m_boxes.Take().empty());
}

// Recovery after a refused value needs an answer from the device. Without one the page keeps the
// typed value and the pending flag, so that a later pass can try again.
TEST(AOTestPage, ADeviceThatStopsAnsweringDuringTheRecoveryKeepsTheValuesPending)
{
    // The simulator's faults make it silent while they are on.
    CSimOptions options;
    // Silent from the first command on, but only while faults are switched on. They are switched
    // off next so that the preparation gets its answers.
    options.m_nNoAnswerAfter = 0;
    PolledDevice dev(options);
    dev.Sim().SetFaults(false);
    BoxRecorder boxes;
    CAOTestPage page;
    page.m_runJob = dev.RunJobsNow();
    page.ShowDevice(*dev.Poll());
    Button(page, 1065)->click();
    // Keeps a set read while the device still answered. Showing it again later starts a writing
    // pass without a poll, which the silent device could not answer.
    const auto fixedSet = dev.Poll();
    page.ShowDevice(*fixedSet);
    page.Edit(0)->setText(QStringLiteral("110"));
    for (int ch = 1; ch < 4; ++ch)
        page.Edit(ch)->setText(QStringLiteral("10"));
    Button(page, 1067)->click();
    ASSERT_TRUE(boxes.Take().empty());

    // Channel 1 is refused; reading it back finds the device silent.
    dev.Sim().SetFaults(true);
    page.ShowDevice(*fixedSet);
    auto shown = boxes.Take();
    // The order matters: first the range message, which appears although the device is silent,
    // then the failed read that was meant to replace the value.
    ASSERT_EQ(shown.size(), 2u);
    CParTypeV v;
    EXPECT_EQ(shown[0].first, FormatMessageText(TestSupport::Message("IDS_MSG_OVER_RANGE"),
                                                {v.GetItemCaption(60001), "-5.00", "105.00"}));
    EXPECT_EQ(shown[1].first, TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    EXPECT_EQ(shown[1].second, MessageIcon::Warning);
    EXPECT_EQ(page.Edit(0)->text(), QStringLiteral("110.00"));
    EXPECT_EQ(page.m_anValue[0], 1100000);
    EXPECT_TRUE(page.m_bPending);

    // Answering again, the next pass takes the channel from the device and
    // the pass after it writes every channel.
    dev.Sim().SetFaults(false);
    page.ShowDevice(*dev.Poll());
    shown = boxes.Take();
    // One message only: the kept 110.00 is refused again, but this time the read back succeeds.
    // The flag stays set because the pass ended at channel 1.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(page.Edit(0)->text(), Held(dev.Sim(), 0));
    EXPECT_TRUE(page.m_bPending);
    page.ShowDevice(*dev.Poll());
    EXPECT_FALSE(page.m_bPending);
    EXPECT_EQ(dev.Sim().Value(4, 5), QByteArray("100000"));
    EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(FixedOutput, PendingValuesAreDroppedWhenThePollShowsNormalOperation)
{
    Button(m_page, 1105)->click();
    Button(m_page, 1067)->click();
    {
        // Changes the mode without the page knowing, so only the poll can tell it. The lock covers
        // both calls because the write goes to the group selected before it, and the block
        // releases it before the poll.
        std::scoped_lock lock(m_dev.Comm().m_mutex);
        m_dev.Comm().SelectGroup(0);
        m_dev.Comm().WriteItem(0, QStringLiteral("0"));
    }
    m_page.ShowDevice(*m_dev.Poll());
    EXPECT_FALSE(m_page.m_bPending);
    EXPECT_FALSE(m_page.IsOutputFixed()) << "the poll shows the outputs following the input";
    {
        std::scoped_lock lock(m_dev.Comm().m_mutex);
        m_dev.Comm().SelectGroup(0);
        // Fixing the outputs again must not revive the dropped values: no "D750000" may appear,
        // although this set would allow a write.
        m_dev.Comm().WriteItem(0, QStringLiteral("2"));
    }
    m_page.ShowDevice(*m_dev.Poll());
    EXPECT_TRUE(m_page.IsOutputFixed());
    EXPECT_EQ(Count(m_dev.Link().TakeCommands(), "D750000"), 0);
}

// Return in the first box does what the Set button does, and the event stays accepted, which in Qt
// keeps it from going on to the parent widget.
TEST_F(FixedOutput, EnterInTheFirstValueActsAsSet)
{
    Button(m_page, 1098)->click();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(m_page.Edit(0), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(m_page.m_bPending);
    // Cleared by hand, otherwise the flag left by the first key would hide that the second box
    // does nothing.
    m_page.m_bPending = false;
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(m_page.Edit(1), &other);
    EXPECT_FALSE(m_page.m_bPending) << "only the first value box has the Set key";
}

TEST_F(FixedOutput, TheValueBoxesTakeSixCharacters)
{
    m_page.Edit(0)->clear();
    for (const QChar c : QStringLiteral("12345678")) {
        // Real key events are used because this is the limit the user meets. The line edit inserts
        // the text carried by the event, so both the key code and the character are given.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(m_page.Edit(0), &key);
    }
    EXPECT_EQ(m_page.Edit(0)->text(), QStringLiteral("123456"));
}

// The lock closes the way into fixed output and the values, but not the way out: a device with
// fixed outputs can still be returned to normal.
TEST(AOTestPage, LockedSettingsOfferNeitherFixedOutputNorTheValues)
{
    CSimOptions options;
    options.m_bLocked = true;
    PolledDevice dev(options);
    CAOTestPage page;
    page.m_runJob = dev.RunJobsNow();
    page.ShowDevice(*dev.Poll());
    EXPECT_FALSE(Available(page, 1065));
    EXPECT_FALSE(Available(page, 1064));
    EXPECT_TRUE(RowsHidden(page));

    // Locked while the outputs are fixed: the way back stays open, the values
    // do not.
    dev.Sim().SetStatusBits(4);
    page.ShowDevice(*dev.Poll());
    EXPECT_FALSE(Available(page, 1065));
    EXPECT_TRUE(Available(page, 1064));
    EXPECT_TRUE(RowsHidden(page));
    EXPECT_TRUE(page.IsOutputFixed());
}

TEST(AOTestPage, ADisabledPageOffersNoFixedOutputAndNoValues)
{
    PolledDevice dev;
    CAOTestPage page;
    page.m_runJob = dev.RunJobsNow();
    // Disabled before the set is shown, because the page takes its own state into account when it
    // sets the buttons.
    page.setEnabled(false);
    page.ShowDevice(*dev.Poll());
    EXPECT_FALSE(DlgItem(&page, 1065)->isEnabledTo(&page));
    dev.Sim().SetStatusBits(4);
    page.ShowDevice(*dev.Poll());
    EXPECT_TRUE(RowsHidden(page));
    // This is the page's decision for the button itself: with the outputs known to be fixed it
    // keeps the way back open, even though the page around it is disabled.
    EXPECT_TRUE(DlgItem(&page, 1064)->isEnabledTo(&page));
}

TEST(AOTestPage, WithoutAPolledStatusWordNormalOperationStaysAvailable)
{
    // A device whose status word gives no value: the page cannot see the
    // fixed state.
    PolledDevice dev('T');
    // Group 0, item 1 is the status word. The two ASSERTs below make sure that the poll really
    // produced a set of type 1 without it, or the rest would test the ordinary case.
    dev.Sim().SetEmptyAnswer(0, 1, true);
    CAOTestPage page;
    page.m_runJob = dev.RunJobsNow();
    const auto set = dev.Poll();
    ASSERT_EQ(set->m_nType, 1);
    ASSERT_FALSE(set->HasLive(CParBase::kLiveStatus));
    page.ShowDevice(*set);
    EXPECT_TRUE(Available(page, 1065));
    EXPECT_TRUE(Available(page, 1064));
    EXPECT_FALSE(page.IsOutputFixed());

    Button(page, 1065)->click();
    EXPECT_EQ(dev.Sim().OperatingMode(), 2);
    // The polls cannot tell; the page remembers what it sent.
    page.ShowDevice(*dev.Poll());
    // Without a status word the set neither confirms nor denies the fixed state, so the page's own
    // memory of the command decides.
    EXPECT_TRUE(page.IsOutputFixed());
    EXPECT_TRUE(Available(page, 1064));

    Button(page, 1064)->click();
    EXPECT_EQ(dev.Sim().OperatingMode(), 0);
    EXPECT_FALSE(page.IsOutputFixed());

    // A disabled page offers neither.
    page.setEnabled(false);
    page.ShowDevice(*dev.Poll());
    EXPECT_FALSE(DlgItem(&page, 1064)->isEnabledTo(&page));
    EXPECT_FALSE(DlgItem(&page, 1065)->isEnabledTo(&page));
}

// Runs the full way into fixed output and back for each type letter, with a new device and page
// each time so that no state carries over. The trace names the type in a failure.
TEST(AOTestPage, TheTwoOutputTypesFollowTheirPolledStatusWord)
{
    for (const char type : {'T', 'R', 'M', 'S'}) {
        SCOPED_TRACE(std::string(1, type));
        PolledDevice dev(type);
        CAOTestPage page;
        page.m_runJob = dev.RunJobsNow();
        page.ShowDevice(*dev.Poll());
        EXPECT_TRUE(Available(page, 1065));
        EXPECT_FALSE(Available(page, 1064));
        Button(page, 1065)->click();
        ASSERT_EQ(dev.Sim().OperatingMode(), 2);
        page.ShowDevice(*dev.Poll());
        EXPECT_TRUE(page.IsOutputFixed());
        EXPECT_TRUE(Available(page, 1064));
        EXPECT_FALSE(Available(page, 1065));
        EXPECT_TRUE(RowsShown(page));
        Button(page, 1064)->click();
        page.ShowDevice(*dev.Poll());
        EXPECT_FALSE(page.IsOutputFixed());
        EXPECT_TRUE(RowsHidden(page));
    }
}

TEST(AOTestPage, OutputsKnownFixedUntilNormalSucceedsOrANewConnection)
{
    PolledDevice dev;
    CAOTestPage page;
    page.m_runJob = dev.RunJobsNow();
    page.ShowDevice(*dev.Poll());
    Button(page, 1065)->click();
    page.ShowDevice(*dev.Poll());
    ASSERT_TRUE(page.IsOutputFixed());

    // The empty set that stands in while the device does not answer tells
    // nothing about the outputs.
    page.ShowDevice(CParTypeV());
    EXPECT_TRUE(page.IsOutputFixed());

    // A failed return to normal leaves them known fixed.
    BoxRecorder boxes;
    dev.Comm().Close();
    // The button is enabled by hand because click() on a disabled button does nothing. The test is
    // about the failing command, not about when the button is offered.
    Button(page, 1064)->setEnabled(true);
    Button(page, 1064)->click();
    ASSERT_EQ(boxes.Take().size(), 1u);
    EXPECT_TRUE(page.IsOutputFixed());

    dev.Comm().Connect();
    // Returns the outputs without a button. After the new connection it succeeds, and only then
    // does the page stop regarding them as fixed.
    page.ReturnToNormal();
    EXPECT_EQ(dev.Sim().OperatingMode(), 0);
    EXPECT_FALSE(page.IsOutputFixed());

    Button(page, 1065)->setEnabled(true);
    Button(page, 1065)->click();
    EXPECT_TRUE(page.IsOutputFixed());
    // Forgets the fixed state the click has just set, as is needed when the page meets a new
    // connection.
    page.ResetOutputState();
    EXPECT_FALSE(page.IsOutputFixed());
}

// The same message comes with a warning icon when a writing pass fails; a failed mode switch
// carries the error icon instead.
TEST(AOTestPage, AFailedModeSwitchIsShownWithTheErrorIcon)
{
    CSimOptions options;
    options.m_nNoAnswerAfter = 0;
    PolledDevice dev(options);
    dev.Sim().SetFaults(false);
    CAOTestPage page;
    page.m_runJob = dev.RunJobsNow();
    page.ShowDevice(*dev.Poll());
    dev.Sim().SetFaults(true);
    BoxRecorder boxes;
    Button(page, 1065)->click();
    const auto shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    EXPECT_EQ(shown[0].second, MessageIcon::Error);
    // The command may have reached the device: the outputs count as fixed.
    EXPECT_TRUE(page.IsOutputFixed());
}

TEST(AOTestPage, EveryCommandSequenceWaitsForTheLink)
{
    PolledDevice dev;
    CAOTestPage page;
    page.m_runJob = dev.RunJobsNow();
    page.ShowDevice(*dev.Poll());
    dev.Link().TakeCommands();
    // Another thread holds the link: nothing of the page's sequence reaches
    // the device until it lets go.
    std::atomic<bool> locked{false};
    // A start value that cannot pass: if the holder did not store its count, the comparison with 0
    // would fail. It needs no atomic, since it is read only after join().
    size_t commandsWhileHeld = 99;
    std::thread holder([&] {
        std::scoped_lock lock(dev.Comm().m_mutex);
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        commandsWhileHeld = dev.Sim().Commands().size();
    });
    // Waits until the other thread really holds the mutex. Otherwise the click could win the race
    // and send its commands before the lock is taken.
    while (!locked)
        std::this_thread::yield();
    Button(page, 1065)->click();
    holder.join();
    EXPECT_EQ(commandsWhileHeld, 0u);
    EXPECT_FALSE(dev.Link().TakeCommands().empty());
    EXPECT_EQ(dev.Sim().OperatingMode(), 2);
}

// Each case pairs what the host knows with what the device reports, and expects one note or none.
// In the access values the order is online, busy, editing, locked, outputs fixed.
TEST(AOTestPage, SaysWhyTheLoopTestIsNotAvailable)
{
    // The host disables the page while Editing is checked and while the
    // device is not online; the device's own lock is the page's to see.
    struct Case
    {
        const char* what;
        PAGEACCESS access;
        int status; // bits the device reports: 4 outputs fixed, 8 locked
        const char* key;
    };
    const Case cases[] = {
        {"not connected", {}, -1, "IDS_LOOP_NOTE_OFFLINE"},
        {"reading or writing", {false, true, false, false, false}, -1, "IDS_NOTE_BUSY"},
        {"editing", {true, false, true, false, false}, 0, "IDS_LOOP_NOTE_EDITING"},
        {"locked", {true, false, false, true, false}, 8, "IDS_LOOP_NOTE_LOCKED"},
        {"locked and fixed", {true, false, false, true, true}, 12, "IDS_LOOP_NOTE_LOCKED_FIXED"},
        {"available", {true, false, false, false, false}, 0, nullptr},
        {"outputs fixed", {true, false, false, false, true}, 4, nullptr},
    };
    PolledDevice dev;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAOTestPage page;
        page.m_runJob = dev.RunJobsNow();
        // One device serves all cases, so both the lock and the fixed bit are set anew. Status 12
        // gives 12 & 8 = 8, locked, and 12 & 4 = 4, fixed. A status of -1 means that no poll is
        // made and an empty set is shown.
        dev.Sim().SetLocked((c.status & 8) != 0);
        dev.Sim().SetStatusBits(c.status < 0 ? 0 : c.status & 4);
        // As the host does it: the enable, then the state, then the set.
        page.setEnabled(c.access.bOnline && !c.access.bEditing);
        page.SetAccess(c.access);
        if (c.status < 0)
            page.ShowDevice(CParTypeV());
        else
            page.ShowDevice(*dev.Poll());
        const QString expected = c.key ? LangText(QString::fromLatin1(c.key)) : QString();
        // Catches a key without a text, which would otherwise let an empty note pass the
        // comparison below.
        ASSERT_TRUE(expected.isEmpty() == (c.key == nullptr)) << "no text for the key";
        EXPECT_EQ(page.NoteText(), expected);
        // The note stands where the rows would: never both.
        EXPECT_FALSE(!page.NoteText().isEmpty() && RowsShown(page));
    }
}

// The host's SetAccess alone must change the note and the buttons; no ShowDevice comes between the
// steps.
TEST(AOTestPage, TheNoteFollowsTheEditingBoxAtOnce)
{
    PolledDevice dev;
    CAOTestPage page;
    page.m_runJob = dev.RunJobsNow();
    page.SetAccess({true, false, false, false, false});
    page.ShowDevice(*dev.Poll());
    EXPECT_TRUE(page.NoteText().isEmpty());
    EXPECT_TRUE(Available(page, 1065));
    // Editing checked, before the next poll.
    page.setEnabled(false);
    page.SetAccess({true, false, true, false, false});
    EXPECT_EQ(page.NoteText(), LangText(QStringLiteral("IDS_LOOP_NOTE_EDITING")));
    EXPECT_FALSE(DlgItem(&page, 1065)->isEnabledTo(&page));
    // The note reads as an enabled text does.
    const QLabel* note = DlgItem<QLabel>(&page, 1106);
    // The page is disabled at this point, so Qt draws the label with the Disabled colours. The
    // note stays readable only if that colour equals the active text colour of the page.
    EXPECT_EQ(note->palette().color(QPalette::Disabled, QPalette::WindowText),
              page.palette().color(QPalette::Active, QPalette::WindowText));
    // Enabled first, then told the access, in the same order as the host; the Fixed button is back
    // without a new poll.
    page.setEnabled(true);
    page.SetAccess({true, false, false, false, false});
    EXPECT_TRUE(page.NoteText().isEmpty());
    EXPECT_TRUE(Available(page, 1065));
}
