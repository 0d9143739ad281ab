#include "parameters/Catalogue.h"

#include <algorithm>
#include <array>

// The constant catalogues of the five device types: the rows the views show,
// in order, grouped into sections, each closed by the end record (empty
// caption key). The types share most of their rows (an output channel, the
// display, a table, the live rows of an output), so each catalogue is put
// together from the runs below, at compile time.

namespace
{
template <size_t N> using Rows = std::array<PARITEM, N>;

template <size_t... N> constexpr Rows<(N + ...)> Join(const Rows<N>&... runs)
{
    Rows<(N + ...)> all{};
    auto at = all.begin();
    ((at = std::copy(runs.begin(), runs.end(), at)), ...);
    return all;
}

constexpr Rows<1> Row(int section, int item, const char* caption, int kind)
{
    return {{{section, item, caption, kind}}};
}

constexpr Rows<1> kEnd = Row(0, 0, "", PARKIND_HEADING);

// The two ends of the input range.
constexpr Rows<2> InputScale(int section)
{
    return {
        {{section, 51, "IDS_CAP_INPUT_SCALE0", PARKIND_TEXT}, {section, 52, "IDS_CAP_INPUT_SCALE100", PARKIND_TEXT}}};
}

// Display scaling: both ends, the decimal point and the unit (with the
// user's own).
constexpr Rows<5> DisplayScaling(int section)
{
    return {{{section, 53, "IDS_CAP_INPUT_DISPLAY_SCALE0", PARKIND_TEXT},
             {section, 54, "IDS_CAP_INPUT_DISPLAY_SCALE100", PARKIND_TEXT},
             {section, 55, "IDS_CAP_INPUT_DECIMAL_POINT", PARKIND_LIST},
             {section, 56, "IDS_CAP_INPUT_SCALLING_UNIT", PARKIND_LIST},
             {section, 57, "IDS_CAP_INPUT_SCALLING_USER", PARKIND_TEXT}}};
}

// Output channel k (0 to 3): its heading, type and range.
constexpr Rows<4> Output(int section, int k)
{
    return {{{section, 65001 + k, "IDS_CAP_OUTPUT", PARKIND_HEADING},
             {section, 1050 + 50 * k, "IDS_CAP_OUTPUT_TYPE", PARKIND_LIST},
             {section, 1051 + 50 * k, "IDS_CAP_OUTPUT_SCALE0", PARKIND_TEXT},
             {section, 1052 + 50 * k, "IDS_CAP_OUTPUT_SCALE100", PARKIND_TEXT}}};
}

constexpr Rows<1> AdjustHeading(int section, int k)
{
    return Row(section, 65006 + k, "IDS_CAP_ADJUST", PARKIND_HEADING);
}

// The fine adjustment of the input, and of output k.
constexpr Rows<2> InputAdjust(int section)
{
    return {
        {{section, 10000, "IDS_CAP_INPUT_ZERO", PARKIND_TEXT}, {section, 10001, "IDS_CAP_INPUT_SPAN", PARKIND_TEXT}}};
}

constexpr Rows<2> OutputAdjust(int section, int k)
{
    return {{{section, 10002 + 2 * k, "IDS_CAP_OUTPUT_ZERO", PARKIND_TEXT},
             {section, 10003 + 2 * k, "IDS_CAP_OUTPUT_SPAN", PARKIND_TEXT}}};
}

constexpr Rows<1> FilterTime(int section)
{
    return Row(section, 58, "IDS_CAP_FILTER_TIME", PARKIND_TEXT);
}

// Output 2 of the two-output types, as its own section.
constexpr auto kSecondOutput = Join(Output(1, 1), AdjustHeading(1, 1), OutputAdjust(1, 1));

// The one-part display of the two-output types.
constexpr Rows<5> kShortDisplay = {{{2, 65015, "IDS_CAP_DISPLAY", PARKIND_HEADING},
                                    {2, 30000, "IDS_CAP_DISPLAY_SETTING_UP", PARKIND_LIST},
                                    {2, 30001, "IDS_CAP_DISPLAY_SETTING_LOW", PARKIND_LIST},
                                    {2, 30008, "IDS_CAP_BRIGHTNESS", PARKIND_LIST},
                                    {2, 30009, "IDS_CAP_DISPLAY_TIMEOUT", PARKIND_TEXT}}};

// Linearization table t: heading, enable and size (its points follow from
// the set, not the catalogue).
constexpr Rows<3> Table(int section, int t)
{
    return {{{section, 65010 + t, "IDS_CAP_XY_LINEA", PARKIND_HEADING},
             {section, 20000 + 1000 * t, "IDS_CAP_LINEARIZER", PARKIND_LIST},
             {section, 20001 + 1000 * t, "IDS_CAP_TABLE_SIZE", PARKIND_TEXT}}};
}

// The live rows: the input, output k's value and error, and the status and
// identity rows.
constexpr Rows<1> LiveInput(int section)
{
    return Row(section, 60000, "IDS_DEVINFO_INPUT_VALUE", PARKIND_DISPLAY);
}

constexpr Rows<2> LiveOutput(int section, int k)
{
    constexpr const char* kValue[] = {"IDS_DEVINFO_OUTPUT1_VALUE", "IDS_DEVINFO_OUTPUT2_VALUE",
                                      "IDS_DEVINFO_OUTPUT3_VALUE", "IDS_DEVINFO_OUTPUT4_VALUE"};
    constexpr const char* kError[] = {"IDS_DEVINFO_ERROR1", "IDS_DEVINFO_ERROR2", "IDS_DEVINFO_ERROR3",
                                      "IDS_DEVINFO_ERROR4"};
    return {{{section, 60001 + k, kValue[k], PARKIND_DISPLAY}, {section, 61001 + k, kError[k], PARKIND_DISPLAY}}};
}

constexpr Rows<3> Identity(int section)
{
    return {{{section, 61000, "IDS_DEVINFO_STATUS", PARKIND_DISPLAY},
             {section, 61005, "IDS_DEVINFO_MODEL", PARKIND_DISPLAY},
             {section, 61006, "IDS_DEVINFO_SOFT_VERSION", PARKIND_DISPLAY}}};
}

// Section 10 of the two-output types after their own input rows.
constexpr auto kTwoOutputsLive = Join(LiveOutput(10, 0), LiveOutput(10, 1), Identity(10));

// Type V ---------------------------------------------------------------------------

// Channel k of type V: its enable, output and adjustment.
constexpr auto Channel(int k)
{
    const int section = 1 + k;
    return Join(Row(section, k, "IDS_CAP_CHANNEL_ENABLE", PARKIND_LIST), Output(section, k), AdjustHeading(section, k),
                OutputAdjust(section, k));
}

// The four-part display of type V.
constexpr Rows<12> kFullDisplay = {{{5, 65015, "IDS_CAP_DISPLAY", PARKIND_HEADING},
                                    {5, 30000, "IDS_CAP_DISPLAY1_SETTING_UP", PARKIND_LIST},
                                    {5, 30001, "IDS_CAP_DISPLAY1_SETTING_LOW", PARKIND_LIST},
                                    {5, 30002, "IDS_CAP_DISPLAY2_SETTING_UP", PARKIND_LIST},
                                    {5, 30003, "IDS_CAP_DISPLAY2_SETTING_LOW", PARKIND_LIST},
                                    {5, 30004, "IDS_CAP_DISPLAY3_SETTING_UP", PARKIND_LIST},
                                    {5, 30005, "IDS_CAP_DISPLAY3_SETTING_LOW", PARKIND_LIST},
                                    {5, 30006, "IDS_CAP_DISPLAY4_SETTING_UP", PARKIND_LIST},
                                    {5, 30007, "IDS_CAP_DISPLAY4_SETTING_LOW", PARKIND_LIST},
                                    {5, 30008, "IDS_CAP_BRIGHTNESS", PARKIND_LIST},
                                    {5, 30009, "IDS_CAP_DISPLAY_TIMEOUT", PARKIND_TEXT},
                                    {5, 30010, "IDS_CAP_DISPLAY_CHANGE_TIME", PARKIND_TEXT}}};

// The device information of channel k, in section 21 + k.
constexpr auto ChannelLive(int k)
{
    return Join(LiveInput(21 + k), LiveOutput(21 + k, k), Identity(21 + k));
}

// Type V: one input, four output channels, displays, five tables; device
// information of channels 1 to 4 in sections 21 to 24.
constexpr auto kTypeV =
    Join(Row(0, 65000, "IDS_CAP_INPUT", PARKIND_HEADING), Row(0, 50, "IDS_CAP_INPUT_TYPE", PARKIND_LIST), InputScale(0),
         DisplayScaling(0), Row(0, 65005, "IDS_CAP_ADJUST", PARKIND_HEADING), FilterTime(0), InputAdjust(0), Channel(0),
         Channel(1), Channel(2), Channel(3), kFullDisplay, Table(6, 0), Table(7, 1), Table(8, 2), Table(9, 3),
         Table(10, 4), ChannelLive(0), ChannelLive(1), ChannelLive(2), ChannelLive(3), kEnd);

// The two temperature types ----------------------------------------------------------

// Unit, sensor, range, decimal point and burnout of types T and R.
constexpr auto kSensorInput =
    Join(Row(0, 65016, "IDS_CAP_UNIT", PARKIND_HEADING), Row(0, 250, "IDS_CAP_INPUT_UNIT", PARKIND_LIST),
         Row(0, 65000, "IDS_CAP_INPUT", PARKIND_HEADING), Row(0, 50, "IDS_CAP_INPUT_TYPE", PARKIND_LIST), InputScale(0),
         Row(0, 55, "IDS_CAP_INPUT_DECIMAL_POINT_R", PARKIND_LIST), Row(0, 251, "IDS_CAP_BO_TYPE", PARKIND_LIST));

// Output 1 and the adjustment of input and output 1, after the sensor's own
// rows.
constexpr auto kSensorOutput = Join(Output(0, 0), AdjustHeading(0, 0), FilterTime(0), InputAdjust(0),
                                    OutputAdjust(0, 0), kSecondOutput, kShortDisplay);

// Type R: resistance thermometer input, two outputs, display; device
// information in section 10.
constexpr auto kTypeR = Join(kSensorInput, Row(0, 253, "IDS_CAP_INPUT_WIRE", PARKIND_LIST),
                             Row(0, 252, "IDS_CAP_WIRE_RESIST", PARKIND_TEXT), kSensorOutput, LiveInput(10),
                             Row(10, 60005, "IDS_DEVINFO_RTD_RESIST", PARKIND_DISPLAY), kTwoOutputsLive, kEnd);

// Type T: thermocouple input, two outputs, display; device information in
// section 10.
constexpr auto kTypeT =
    Join(kSensorInput, Row(0, 254, "IDS_CAP_CJC", PARKIND_LIST), Row(0, 255, "IDS_CAP_CJM_TEMP", PARKIND_TEXT),
         kSensorOutput, Row(10, 60006, "IDS_DEVINFO_CJM", PARKIND_DISPLAY),
         Row(10, 60007, "IDS_DEVINFO_TC_VOLTAGE", PARKIND_DISPLAY), kTwoOutputsLive, kEnd);

// Types M and S ------------------------------------------------------------------------

// Adjustment of output 1 and the sections after output 2.
constexpr auto kFirstOutputAdjust = Join(AdjustHeading(0, 0), FilterTime(0), OutputAdjust(0, 0));
constexpr auto kDisplayAndTables = Join(kShortDisplay, Table(3, 0), Table(4, 1));

// Type M: percent input, two outputs, display, two table rows; device
// information in section 10.
constexpr auto kTypeM = Join(Row(0, 65000, "IDS_CAP_INPUT", PARKIND_HEADING), InputScale(0), DisplayScaling(0),
                             Output(0, 0), kFirstOutputAdjust, kSecondOutput, kDisplayAndTables,
                             Row(10, 60000, "IDS_DEVINFO_INPUT1_VALUE", PARKIND_DISPLAY), kTwoOutputsLive, kEnd);

// Type S: angle input, two outputs with over-range limits, display, two
// table rows; device information in section 10.
constexpr Rows<2> OverRange(int section, int k)
{
    return {{{section, 305 + k, "IDS_CAP_OVERRANGE_OUTPUT0", PARKIND_TEXT},
             {section, 309 + k, "IDS_CAP_OVERRANGE_OUTPUT100", PARKIND_TEXT}}};
}

constexpr auto kTypeS = Join(
    Row(0, 65000, "IDS_CAP_INPUT", PARKIND_HEADING), Row(0, 300, "IDS_CAP_INPUT_POSITION0", PARKIND_TEXT),
    Row(0, 301, "IDS_CAP_INPUT_POSITION100", PARKIND_TEXT), Row(0, 304, "IDS_CAP_ROTATING_DIRECTION", PARKIND_LIST),
    DisplayScaling(0), Output(0, 0), OverRange(0, 0), kFirstOutputAdjust, Output(1, 1), OverRange(1, 1),
    AdjustHeading(1, 1), OutputAdjust(1, 1), kDisplayAndTables, LiveInput(10), kTwoOutputsLive, kEnd);
} // namespace

const PARITEM* const g_catalogueV = kTypeV.data();
const PARITEM* const g_catalogueM = kTypeM.data();
const PARITEM* const g_catalogueR = kTypeR.data();
const PARITEM* const g_catalogueS = kTypeS.data();
const PARITEM* const g_catalogueT = kTypeT.data();
