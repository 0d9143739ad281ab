// A status poll's readings by their kind, as numbers: exactly what the
// device answered, and nothing for a reading the type does not make.
#include "device/DeviceInterface.h"
#include "parameters/ParBase.h"
#include "support/SimLink.h"

#include <gtest/gtest.h>

namespace
{
// The number a read of a live register answers now.
int Answered(CSimLink& link, int group, int item)
{
    return link.Sim().ReadAnswer(group, item).mid(1).trimmed().toInt();
}

struct KindCase
{
    char type;
    int inputItem;  // device item of the input's value in group 1, its percent the next
    int outputItem; // device item of output k's value in group k + 1, its percent the next
};
} // namespace

TEST(LiveReadings, EachKindIsTheNumberTheDeviceAnswered)
{
    for (const KindCase& c :
         {KindCase{'V', 1, 4}, KindCase{'T', 1, 4}, KindCase{'R', 1, 4}, KindCase{'M', 4, 2}, KindCase{'S', 4, 2}}) {
        SCOPED_TRACE(std::string(1, c.type));
        CSimLink link(c.type);
        link.Sim().HoldInput(412300);
        // Every answer repeatable: the device's slow waves stand still.
        link.Sim().FreezeClock(5000);
        CDeviceInterface device;
        device.m_pComm = &link.Comm();
        device.PollDevice();
        ASSERT_TRUE(device.m_bOnline);
        const CParBase& set = *device.m_pParSet;

        const LIVEREADING input = set.InputReading();
        EXPECT_TRUE(input.bRead);
        EXPECT_TRUE(input.bPercent);
        EXPECT_EQ(input.nValue, Answered(link, 1, c.inputItem));
        EXPECT_EQ(input.nPercent, Answered(link, 1, c.inputItem + 1));
        EXPECT_EQ(input.nPercent, 412300);
        EXPECT_EQ(input.strUnit, set.GetInputUnitText());

        for (int k = 0; k < set.LiveOutputCount(); ++k) {
            const LIVEREADING output = set.OutputReading(k);
            EXPECT_EQ(output.bRead, set.IsOutputShown(k)) << k;
            EXPECT_TRUE(output.bPercent) << k;
            EXPECT_EQ(output.nValue, Answered(link, k + 1, c.outputItem)) << k;
            EXPECT_EQ(output.nPercent, Answered(link, k + 1, c.outputItem + 1)) << k;
            EXPECT_EQ(output.strUnit, set.GetOutputUnitText(k)) << k;
        }
        EXPECT_TRUE(set.OutputReading(0).bRead);
        for (int k : {-1, set.LiveOutputCount()})
            EXPECT_FALSE(set.OutputReading(k).bRead) << k;

        // The temperature types' own readings; no other type has them.
        const LIVEREADING cj = set.ColdJunctionReading();
        const LIVEREADING tc = set.TcVoltageReading();
        const LIVEREADING rtd = set.RtdResistanceReading();
        EXPECT_EQ(cj.bRead, c.type == 'T');
        EXPECT_EQ(tc.bRead, c.type == 'T');
        EXPECT_EQ(rtd.bRead, c.type == 'R');
        if (c.type == 'T') {
            EXPECT_EQ(cj.nValue, Answered(link, 1, 26));
            EXPECT_EQ(tc.nValue, Answered(link, 1, 25));
            EXPECT_FALSE(cj.bPercent || tc.bPercent);
        }
        if (c.type == 'R') {
            EXPECT_EQ(rtd.nValue, Answered(link, 1, 87));
            EXPECT_FALSE(rtd.bPercent);
        }
    }
}

TEST(LiveReadings, ASetNoPollHasReadHoldsNoReading)
{
    for (char type : {'V', 'T', 'R', 'M', 'S'}) {
        CSimLink link(type);
        CDeviceInterface device;
        device.m_pComm = &link.Comm();
        device.PollDevice();
        ASSERT_TRUE(device.m_bOnline) << type;
        auto set = device.m_pParSet->Clone();
        set->ForgetLiveValues();
        EXPECT_FALSE(set->InputReading().bRead) << type;
        for (int k = 0; k < set->LiveOutputCount(); ++k)
            EXPECT_FALSE(set->OutputReading(k).bRead) << type << k;
        EXPECT_FALSE(set->ColdJunctionReading().bRead || set->TcVoltageReading().bRead ||
                     set->RtdResistanceReading().bRead)
            << type;
        // The unit stays known: a recording's columns are named by it.
        EXPECT_EQ(set->InputReading().strUnit, set->GetInputUnitText()) << type;
    }
}
