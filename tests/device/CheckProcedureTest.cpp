// The calibration check against the simulator over its pseudo-terminal: a
// device whose reading is off fails as found and passes as left once its
// input zero is trimmed; expected outputs follow the tables that are on;
// entered values make the output errors; a device that falls silent fails
// the points it does not answer.
#include "device/CheckProcedure.h"

#include "device/AdjustInfo.h"
#include "device/DeviceInterface.h"
#include "parameters/ParBase.h"
#include "platform/Exception.h"
#include "platform/KeyedException.h"
#include "support/SimLink.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Percentages go to the simulator in units of 1/10000 %, so an inputError of 4000 makes it read
// 0.4 % of span high.
CSimOptions Options(char type, int inputError = 0)
{
    CSimOptions options;
    options.m_chType = type;
    options.m_nInputPercent = 0;
    options.m_nInputError = inputError;
    return options;
}

// Outputs are counted from 0, so {0} is output 1. The points are left at the plan's default, the
// five from 0 to 100 % that the tests below count on.
CHECKPLAN Plan(std::vector<int> outputs = {0}, double tolerance = 0.25)
{
    CHECKPLAN plan;
    plan.dTolerance = tolerance;
    plan.vecOutputs = std::move(outputs);
    return plan;
}

// Every point, the calibrator (the simulator's held input) at the point.
std::vector<CHECKPOINT> Walk(CCheckProcedure& check, CDeviceSimulator& sim)
{
    std::vector<CHECKPOINT> points;
    for (int i = 0; i < check.PointCount(); ++i) {
        // The input must be held before the point is read. 25 % becomes 250000 in the simulator's
        // units.
        sim.HoldInput(static_cast<int>(check.PointPercent(i) * 10000));
        // Without an entered value the point's nominal input counts as applied.
        points.push_back(check.ReadPoint(i, std::nullopt));
    }
    return points;
}
} // namespace

// Walks the points twice with the same check, before and after a trim, without a second Begin; so
// both runs are judged by the scaling read at the start.
TEST(CheckProcedure, ReadingOffFailsAsFoundAndTheInputTrimMakesItPassAsLeft)
{
    CSimLink link(Options('V', 4000)); // the reading 0.4 % of span high
    CCheckProcedure check(link.Comm(), Plan());
    check.Begin();
    EXPECT_EQ(check.Scaling().m_dInputLow, 4.0);
    EXPECT_EQ(check.Scaling().m_dInputHigh, 20.0);
    EXPECT_EQ(check.Scaling().m_strInputUnit, QStringLiteral("mA"));
    ASSERT_EQ(check.PointCount(), 5);

    const std::vector<CHECKPOINT> found = Walk(check, link.Sim());
    const CHECKRUN asFound = check.MakeRun(ECheckRun::AsFound, found);
    EXPECT_FALSE(asFound.Passed());
    for (const CHECKPOINT& p : found) {
        SCOPED_TRACE(p.dPercent);
        ASSERT_TRUE(p.bRead) << p.strFailure.toStdString();
        // The span of 16 mA is 0.16 mA per percent: 25 % is 4 + 4 = 8 mA. The error of 0.4 % adds
        // 0.4 * 0.16 = 0.064 mA at every point.
        EXPECT_NEAR(p.dApplied, 4.0 + 0.16 * p.dPercent, 1e-9);
        EXPECT_NEAR(p.dReading, p.dApplied + 0.064, 1e-9);
        EXPECT_NEAR(p.dSpread, 0.0, 1e-9);
        EXPECT_NEAR(p.dInputError, 0.4, 1e-9);
        ASSERT_EQ(p.vecOutputs.size(), 1u);
        const CHECKOUTPUT& o = p.vecOutputs[0];
        EXPECT_NEAR(o.dExpected, p.dApplied, 1e-9);
        // No meter value was entered for the output, so the device's own value is judged. It
        // carries the same 0.4 %, which is over the tolerance of 0.25.
        EXPECT_TRUE(o.bFromDevice);
        EXPECT_NEAR(o.dError, 0.4, 1e-9);
        EXPECT_FALSE(p.bPass);
    }

    // The fine adjustment's send, as the window's page makes it: input
    // zero -0.4 %, everything else as it is.
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    CAdjustInfo trim;
    // Same unit as the simulator's error: -4000 cancels its +4000, which is why the errors below
    // come to 0.
    trim.m_anInputZero[0] = -4000;
    device.SendAdjustment(trim);

    const std::vector<CHECKPOINT> left = Walk(check, link.Sim());
    EXPECT_TRUE(check.MakeRun(ECheckRun::AsLeft, left).Passed());
    for (const CHECKPOINT& p : left) {
        EXPECT_NEAR(p.dInputError, 0.0, 1e-9) << p.dPercent;
        EXPECT_NEAR(p.vecOutputs[0].dError, 0.0, 1e-9) << p.dPercent;
    }
}

TEST(CheckProcedure, EnteredValuesMakeTheErrorsAndTheDeviceValueStandsIn)
{
    CSimLink link(Options('V'));
    CCheckProcedure check(link.Comm(), Plan({0, 2}));
    check.Begin();
    link.Sim().HoldInput(250000);
    CHECKPOINT p = check.ReadPoint(1, 8.01); // the calibrator gave 8.01 mA, not 8.000
    EXPECT_TRUE(p.bAppliedEntered);
    EXPECT_NEAR(p.dNominal, 8.0, 1e-9);
    // The device reads 8.000: -0.0625 % of the 16 mA span.
    EXPECT_NEAR(p.dInputError, -0.0625, 1e-9);
    // The expected output follows what was really applied, 8.01, and not the nominal 8.0;
    // otherwise the calibrator's own deviation would be charged to the device.
    EXPECT_NEAR(p.vecOutputs[0].dExpected, 8.01, 1e-9);

    const struct
    {
        std::optional<double> first, third;
        double firstError, thirdError;
        bool firstPass, thirdPass, pass;
    } cases[] = {
        {8.03, 8.05, 0.125, 0.25, true, true, true},
        {8.06, std::nullopt, 0.3125, -0.0625, false, true, false},
        {std::nullopt, 7.96, -0.0625, -0.3125, true, false, false},
    };
    // Errors are taken against 8.01 over 16 mA: 8.03 gives 0.125 %, 8.05 gives 0.25 %, which is
    // just the tolerance and still passes, and 8.06 gives 0.3125 % and fails. An output left empty
    // falls back on the device's 8.000, so -0.0625 %. One failing output fails the point.
    for (const auto& c : cases) {
        // Judges the same point again and again: each call has to replace the entered values of
        // the one before, including going back to the device's value.
        check.Judge(p, {c.first, c.third});
        ASSERT_EQ(p.vecOutputs.size(), 2u);
        EXPECT_EQ(p.vecOutputs[0].bFromDevice, !c.first.has_value());
        EXPECT_EQ(p.vecOutputs[1].bFromDevice, !c.third.has_value());
        EXPECT_NEAR(p.vecOutputs[0].dError, c.firstError, 1e-9);
        EXPECT_NEAR(p.vecOutputs[1].dError, c.thirdError, 1e-9);
        EXPECT_EQ(p.vecOutputs[0].bPass, c.firstPass);
        EXPECT_EQ(p.vecOutputs[1].bPass, c.thirdPass);
        EXPECT_EQ(p.bPass, c.pass);
    }
}

TEST(CheckProcedure, ExpectedOutputOfTypeVFollowsTheTablesThatAreOn)
{
    CSimLink link(Options('V'));
    // Output 1's table bends 50 % of the input down to 25 %; output 2's
    // table is on but the input's own table is off.
    link.Sim().SetValue(1, 95, "1");
    link.Sim().SetTable(1, 95, 3, {0, 500000, 1000000}, {0, 250000, 1000000});
    CCheckProcedure check(link.Comm(), Plan({0, 1}));
    // Clears the record, so the commands counted below are those of Begin alone.
    link.TakeCommands();
    check.Begin();
    const std::vector<QByteArray> commands = link.TakeCommands();
    // Only the table in use has its points read.
    const auto reads = [&](const QByteArray& command) { return std::count(commands.begin(), commands.end(), command); };
    EXPECT_GT(reads("DX2"), 0);
    EXPECT_EQ(reads("DX2"), 1) << "table of output 1 only";

    // Output 1 goes through its table in straight pieces: 25 % becomes 12.5 %, so 4 + 16 * 0.125 =
    // 6 mA, and 75 % lies halfway between 25 and 100, so 62.5 % or 14 mA. Output 2 stays linear:
    // 25 % is 8 mA.
    const struct
    {
        double percent;
        double first, second;
    } cases[] = {{0, 4.0, 4.0}, {25, 6.0, 8.0}, {50, 8.0, 12.0}, {75, 14.0, 16.0}, {100, 20.0, 20.0}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const double applied = check.NominalInput(static_cast<int>(i));
        EXPECT_NEAR(check.Scaling().ExpectedOutput(0, applied), cases[i].first, 1e-9) << cases[i].percent;
        EXPECT_NEAR(check.Scaling().ExpectedOutput(1, applied), cases[i].second, 1e-9) << cases[i].percent;
    }
    // A meter that shows what the table asks for passes the point.
    link.Sim().HoldInput(750000);
    CHECKPOINT p = check.ReadPoint(3, std::nullopt);
    check.Judge(p, {14.0, std::nullopt});
    EXPECT_TRUE(p.vecOutputs[0].bPass);
    EXPECT_TRUE(p.bPass);

    // The input's table comes first, the output's after it.
    CCheckScaling scaling = check.Scaling();
    // Changes a copy, so the check keeps its scaling. 20 mA is 100 %, which the input table halves
    // to 50 %; output 1's table makes that 25 %, or 8 mA. In the reverse order 100 % would stay
    // 100 % and then halve, giving 12 mA.
    scaling.m_inputTable = {true, {0, 100}, {0, 50}};
    EXPECT_NEAR(scaling.ExpectedOutput(0, 20.0), 4.0 + 16.0 * 0.25, 1e-9);
    EXPECT_NEAR(scaling.ExpectedOutput(1, 20.0), 12.0, 1e-9);
}

TEST(CheckProcedure, SilentDeviceFailsThePointsItDoesNotAnswerAndKeepsTheOthers)
{
    // How many commands the settings and two points take.
    int answered = 0;
    {
        CSimLink probe(Options('V'));
        CCheckProcedure check(probe.Comm(), Plan());
        check.Begin();
        check.ReadPoint(0, std::nullopt);
        check.ReadPoint(1, std::nullopt);
        // Counts what Begin and two points cost, so the second simulator falls silent exactly when
        // the third point is read.
        answered = static_cast<int>(probe.Sim().CommandCount());
    }
    CSimOptions options = Options('V');
    options.m_nNoAnswerAfter = answered;
    CSimLink link(options);
    CCheckProcedure check(link.Comm(), Plan());
    check.Begin();
    const std::vector<CHECKPOINT> points = Walk(check, link.Sim());
    ASSERT_EQ(points.size(), 5u);
    EXPECT_TRUE(points[0].bPass);
    EXPECT_TRUE(points[1].bPass);
    // ReadPoint reports the silence in the point instead of throwing, so the walk reaches the end
    // and the points read before keep their result.
    for (size_t i = 2; i < points.size(); ++i) {
        EXPECT_FALSE(points[i].bRead);
        EXPECT_FALSE(points[i].bPass);
        EXPECT_EQ(points[i].strFailure, TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    }
}

TEST(CheckProcedure, RefusedAtOnce)
{
    const struct
    {
        const char* name;
        std::vector<double> points;
        double tolerance;
        std::vector<int> outputs;
        const char* key;
    } plans[] = {
        {"point above", {0, 50, 100.5}, 0.25, {}, "IDS_MSG_CHECK_POINT_RANGE"},
        {"point below", {-1}, 0.25, {}, "IDS_MSG_CHECK_POINT_RANGE"},
        {"no points", {}, 0.25, {}, "IDS_MSG_CHECK_NO_POINTS"},
        {"tolerance above", {0}, 10.5, {}, "IDS_MSG_CHECK_TOLERANCE_RANGE"},
        {"tolerance below", {0}, -0.1, {}, "IDS_MSG_CHECK_TOLERANCE_RANGE"},
        {"output 5", {0}, 0.25, {4}, "IDS_MSG_CHECK_NO_OUTPUT"},
    };
    // A plan that is wrong in itself is refused by the constructor, before Begin; the simulator
    // only supplies the link the constructor needs.
    CSimLink unused('V');
    for (const auto& c : plans) {
        CHECKPLAN plan;
        plan.vecPoints = c.points;
        plan.dTolerance = c.tolerance;
        plan.vecOutputs = c.outputs;
        try {
            CCheckProcedure check(unused.Comm(), plan);
            ADD_FAILURE() << c.name << " was taken";
        } catch (const CKeyedException& e) {
            EXPECT_EQ(e.Key(), QString::fromLatin1(c.key)) << c.name;
        }
    }

    // Devices: outputs held fixed by a loop test, an output the type does
    // not have, a channel that is off.
    const struct
    {
        const char* name;
        char type;
        std::function<void(CDeviceSimulator&)> prepare;
        std::vector<int> outputs;
        const char* key;
    } devices[] = {
        {"fixed",
         'V',
         [](CDeviceSimulator& s) { s.SetStatusBits(CParBase::kStatusOutputFixed); },
         {},
         "IDS_MSG_CHECK_OUTPUTS_FIXED"},
        {"fixed two-output",
         'M',
         [](CDeviceSimulator& s) { s.SetStatusBits(CParBase::kStatusOutputFixed); },
         {},
         "IDS_MSG_CHECK_OUTPUTS_FIXED"},
        {"output 3 of type M", 'M', [](CDeviceSimulator&) {}, {2}, "IDS_MSG_CHECK_NO_OUTPUT"},
        {"channel off", 'V', [](CDeviceSimulator& s) { s.SetValue(3, 0, "0"); }, {2}, "IDS_MSG_CHECK_OUTPUT_OFF"},
    };
    for (const auto& c : devices) {
        CSimLink link(Options(c.type));
        c.prepare(link.Sim());
        // Stands outside the try: these plans must get past the constructor, since only Begin can
        // learn from the device that an output is fixed, absent or off.
        CCheckProcedure check(link.Comm(), Plan(c.outputs));
        try {
            check.Begin();
            ADD_FAILURE() << c.name << " was taken";
        } catch (const CKeyedException& e) {
            EXPECT_EQ(e.Key(), QString::fromLatin1(c.key)) << c.name;
        }
    }
}

TEST(CheckProcedure, DefaultOutputsAreTheChannelsThatAreOnAndTheWayDownSkipsTheTop)
{
    CSimLink link(Options('V'));
    // Switches off the channel of output 2, so index 1 is missing from the default outputs below.
    link.Sim().SetValue(2, 0, "0");
    CHECKPLAN plan;
    plan.bDown = true;
    CCheckProcedure check(link.Comm(), plan);
    check.Begin();
    EXPECT_EQ(check.Outputs(), (std::vector<int>{0, 2, 3}));
    std::vector<double> percents;
    for (int i = 0; i < check.PointCount(); ++i)
        percents.push_back(check.PointPercent(i));
    // Five points up and four down make nine, because 100 % is the turning point and is read once.
    EXPECT_EQ(percents, (std::vector<double>{0, 25, 50, 75, 100, 75, 50, 25, 0}));

    CSimLink two(Options('T'));
    // A plan left entirely at its defaults takes the outputs from the device type: two for type T,
    // against four channels for type V.
    CCheckProcedure temperature(two.Comm(), CHECKPLAN{});
    temperature.Begin();
    EXPECT_EQ(temperature.Outputs(), (std::vector<int>{0, 1}));
    EXPECT_EQ(temperature.Scaling().m_dInputHigh, 1000.0);
}
