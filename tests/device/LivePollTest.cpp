// Status polls of the one-input, two-output types: what goes on the wire,
// what the device information shows, and that nothing unread is shown.
#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "link/CommInterface.h"
#include "parameters/ParBase.h"
#include "parameters/ValueConversion.h"
#include "support/SimLink.h"

#include <gtest/gtest.h>

namespace
{
QByteArray Joined(const std::vector<QByteArray>& commands)
{
    QByteArray line;
    for (const QByteArray& c : commands)
        line += (line.isEmpty() ? "" : " ") + c;
    return line;
}

// The fine adjustment read of the first poll: one input, four outputs.
const QByteArray kAdjustment = "G01 I81 D I91 D I92 D G02 I91 D I92 D G03 I91 D I92 D G04 I91 D I92 D";

struct WireCase
{
    char type;
    QByteArray output1; // live output 1, group 1 selected before
    QByteArray output2; // live output 2
    QByteArray input;   // the live readings of the first poll
    QByteArray later;   // those of a later poll: no identity texts again
};

// The temperature types read as type V does (output monitor, live input,
// identity texts, status words) plus their unit, decimals and own readings;
// types M and S read what their device information section reads.
const WireCase kWire[] = {
    {'T', "G01 I04 D I05 D I61 D I62 D", "G02 I04 D I05 D I61 D I62 D",
     "G01 I09 D I16 D I01 D I02 D I11 D I12 D I26 D I25 D G05 I00 D2 I00 D0 G00 I01 D I02 D",
     "G01 I09 D I16 D I01 D I02 D I11 D I12 D I26 D I25 D G00 I01 D I02 D"},
    {'R', "G01 I04 D I05 D I61 D I62 D", "G02 I04 D I05 D I61 D I62 D",
     "G01 I09 D I16 D I01 D I02 D I11 D I12 D I87 D G05 I00 D2 I00 D0 G00 I01 D I02 D",
     "G01 I09 D I16 D I01 D I02 D I11 D I12 D I87 D G00 I01 D I02 D"},
    {'M', "G01 I02 D I03 D I18 D I19 D", "G02 I02 D I03 D I00 D I18 D I19 D", "G01 I00 D I04 D I05 D I12 D I90 D2 D0",
     "G01 I00 D I04 D I05 D I12 D"},
    {'S', "G01 I02 D I03 D I18 D I19 D", "G02 I02 D I03 D I00 D I18 D I19 D", "G01 I00 D I04 D I05 D I90 D2 D0",
     "G01 I00 D I04 D I05 D"},
};

class LivePoll : public ::testing::TestWithParam<WireCase>
{
};

[[maybe_unused]] void PrintTo(const WireCase& c, std::ostream* out)
{
    *out << c.type;
}
} // namespace

TEST_P(LivePoll, FirstPollReadsEverythingLaterPollsWhatIsShown)
{
    const WireCase& c = GetParam();
    CSimLink link(c.type);
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    device.PollDevice();
    ASSERT_TRUE(device.m_bOnline);
    const QByteArray& input = c.input;
    // The adjustment read starts in group 1, where types M and S end.
    const bool endsInGroup1 = input.lastIndexOf("G01") == input.lastIndexOf('G');
    const QByteArray adjustment = endsInGroup1 ? kAdjustment.mid(4) : kAdjustment;
    EXPECT_EQ(Joined(link.TakeCommands()).toStdString(),
              ("G05 I00 D2 " + c.output1 + " " + c.output2 + " " + input + " " + adjustment).toStdString());

    // The loop test page with output 2 in the channel box: that output only.
    device.m_nDevicePage = 5;
    device.m_nDisplayChannel = 1;
    device.PollDevice();
    EXPECT_EQ(Joined(link.TakeCommands()).toStdString(), ("G05 I00 D2 " + c.output2 + " " + c.later).toStdString());

    // The device information page shows both outputs.
    device.m_nDevicePage = 0;
    device.PollDevice();
    const QByteArray both = Joined(link.TakeCommands());
    EXPECT_TRUE(both.contains(c.output1) && both.contains(c.output2)) << both.constData();
    // A poll never reads a linearization table.
    for (const char* table : {" DR", " DZ", " DX", " DY", "I45", "I95"})
        EXPECT_FALSE(both.contains(table)) << table;
}

INSTANTIATE_TEST_SUITE_P(Types, LivePoll, ::testing::ValuesIn(kWire),
                         [](const ::testing::TestParamInfo<WireCase>& info) {
                             return std::string(1, info.param.type);
                         });

namespace
{
// The number a read of a live register answers now.
int Answered(CSimLink& link, int group, int item)
{
    return link.Sim().ReadAnswer(group, item).mid(1).trimmed().toInt();
}

struct RowsCase
{
    char type;
    int outputItem; // device item of the outputs' live value
    int inputItem;  // device item of the live input value
};
} // namespace

TEST(LivePollRows, TheDeviceInformationShowsWhatTheDeviceAnswered)
{
    for (const RowsCase& c : {RowsCase{'T', 4, 1}, RowsCase{'R', 4, 1}, RowsCase{'M', 2, 4}, RowsCase{'S', 2, 4}}) {
        SCOPED_TRACE(std::string(1, c.type));
        CSimLink link(c.type);
        link.Sim().HoldInput(400000);
        link.Sim().SetStatusBits(0);
        CDeviceInterface device;
        device.m_pComm = &link.Comm();
        device.PollDevice();
        ASSERT_TRUE(device.m_bOnline);
        const CParBase& set = *device.m_pParSet;
        for (int k = 0; k < 2; ++k) {
            const QString row = set.GetItemString(60001 + k);
            EXPECT_TRUE(row.startsWith(FormatScaled(Answered(link, k + 1, c.outputItem), 3))) << row.toStdString();
            EXPECT_TRUE(row.endsWith(QStringLiteral("40.00%"))) << row.toStdString();
        }
        const QString input = set.GetItemString(60000);
        EXPECT_TRUE(input.endsWith(QStringLiteral(", 40.00%"))) << input.toStdString();
        EXPECT_TRUE(input.startsWith(FormatScaled(Answered(link, 1, c.inputItem), set.GetInputDecimals(0))))
            << input.toStdString();
        EXPECT_FALSE(set.GetItemString(61000).isEmpty());
        EXPECT_TRUE(set.GetItemString(61006).startsWith(set.m_strModel)) << set.GetItemString(61006).toStdString();
        EXPECT_TRUE(set.GetItemString(61005).startsWith(set.m_strModel)) << set.GetItemString(61005).toStdString();
        EXPECT_TRUE(set.IsOutputShown(0));
        EXPECT_TRUE(set.IsOutputShown(1));
        EXPECT_FALSE(set.IsOutputShown(2));
    }
}

TEST(LivePollRows, OwnReadingsOfTheTemperatureTypes)
{
    CSimLink t('T');
    t.Sim().HoldInput(400000);
    CDeviceInterface device;
    device.m_pComm = &t.Comm();
    device.PollDevice();
    const CParBase& set = *device.m_pParSet;
    // The cold junction drifts slowly: the reading and the register agree
    // to within a few hundredths.
    EXPECT_NEAR(set.GetItemString(60006).toDouble(), Answered(t, 1, 26) / 10000.0, 0.02);
    EXPECT_NEAR(set.GetItemString(60007).toDouble(), Answered(t, 1, 25) / 10000.0, 0.02);

    CSimLink r('R');
    r.Sim().HoldInput(250000);
    CDeviceInterface rtd;
    rtd.m_pComm = &r.Comm();
    rtd.PollDevice();
    EXPECT_EQ(rtd.m_pParSet->GetItemString(60005), FormatScaled(Answered(r, 1, 87), 2));
}

namespace
{
struct BlankCase
{
    char type;
    int group;
    int item;    // a live register that answers no value
    int blank;   // the row that must then show nothing
    int present; // a row read in the same poll that still shows
};
} // namespace

TEST(LivePollRows, AValueTheDeviceDidNotGiveIsBlank)
{
    const BlankCase cases[] = {
        {'T', 1, 26, 60006, 60007}, {'T', 2, 4, 60002, 60001}, {'T', 0, 1, 61000, 61001}, {'R', 1, 87, 60005, 60000},
        {'R', 0, 2, 61001, 61000},  {'M', 1, 4, 60000, 60001}, {'M', 2, 3, 60002, 60001}, {'S', 1, 2, 60001, 60002},
        {'S', 1, 0, 61000, 60001},  {'V', 3, 4, 60003, 60002},
    };
    for (const BlankCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + std::to_string(c.blank));
        CSimLink link(c.type);
        link.Sim().SetEmptyAnswer(c.group, c.item, true);
        CDeviceInterface device;
        device.m_pComm = &link.Comm();
        device.PollDevice();
        ASSERT_TRUE(device.m_bOnline);
        EXPECT_EQ(device.m_pParSet->GetItemString(c.blank), QString());
        EXPECT_EQ(device.m_pParSet->GetItemText(c.blank), QString());
        EXPECT_NE(device.m_pParSet->GetItemString(c.present), QString());

        // Once the device answers again, the value shows.
        link.Sim().SetEmptyAnswer(c.group, c.item, false);
        device.m_bOnline = false;
        device.PollDevice();
        EXPECT_NE(device.m_pParSet->GetItemString(c.blank), QString());

        // A read that gives nothing again does not bring back the old value.
        link.Sim().SetEmptyAnswer(c.group, c.item, true);
        device.m_bOnline = false;
        device.PollDevice();
        EXPECT_EQ(device.m_pParSet->GetItemString(c.blank), QString());
    }
}

TEST(LivePollRows, ASetNoPollHasReadShowsNoLiveValue)
{
    for (int type = 0; type < 5; ++type) {
        auto set = CreateParameterSet(type);
        for (int item : {60000, 60001, 60002, 60005, 60006, 60007, 61000, 61001, 61002})
            EXPECT_EQ(set->GetItemString(item), QString()) << type << " " << item;
        EXPECT_FALSE(set->IsOutputShown(0)) << type;
    }
}

TEST(LivePoll, AnotherDeviceAnsweringInThePlaceOfTheLastIsReadAnew)
{
    CSimLink link('T');
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    device.m_nDevicePage = 5;
    device.PollDevice();
    link.TakeCommands();
    device.PollDevice();
    const QByteArray later = Joined(link.TakeCommands());
    EXPECT_FALSE(later.contains("I81"));
    EXPECT_FALSE(later.contains("G02"));

    link.Sim().SetIdentity("ZN4KT-1 Ver2.00");
    device.PollDevice();
    const QByteArray after = Joined(link.TakeCommands());
    EXPECT_TRUE(after.contains("I81")) << after.constData();
    EXPECT_TRUE(after.contains("G02 I04")) << after.constData();
    EXPECT_EQ(device.m_pParSet->GetItemString(61006), QStringLiteral("ZN4KT-1 Ver2.00"));
}
