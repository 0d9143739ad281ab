#pragma once

#include "widgets/DialogTemplate.h"

// Templates of the monitoring pages.
extern const DIALOGTEMPLATE g_dlgMeterPage;       // 143: one meter of the meter panel
extern const DIALOGTEMPLATE g_dlgMessagePage;     // 158: the fixed-output banner
extern const DIALOGTEMPLATE g_dlgAdjustInputPage; // 130: fine adjustment
extern const DIALOGTEMPLATE g_dlgAOTestPage;      // 139: loop test
extern const DIALOGTEMPLATE g_dlgTrendPage;       // 145: trend and recording
extern const DIALOGTEMPLATE g_dlgCheckPage;       // 147: calibration check

// Control ids of the page templates.
namespace MessagePageIds
{
enum : int { Text = 1055 };
}

namespace MeterPageIds
{
enum : int { Meter = 1037 };
}

namespace AdjustPageIds
{
enum : int {
    InputZero = 1035,
    InputSpan = 1036,
    InputZeroText = 1037,
    InputSpanText = 1038,
    ResetInput = 1039,
    OutputZero = 1040,
    OutputZeroText = 1041,
    OutputSpan = 1042,
    OutputSpanText = 1043,
    ResetOutput = 1044,
    FirstChannel = 1075, // Ch1. to Ch4.: 1075 to 1078
    RestoreInput = 1085,
    RestoreOutput = 1086,
    Note = 1087, // why the controls are not available
};
}

namespace LoopTestIds
{
enum : int {
    Normal = 1064,
    FixedOutput = 1065,
    Set = 1067,
    Preset0 = 1096,
    Preset100 = 1097,
    Preset25 = 1098,
    Preset50 = 1103,
    Preset75 = 1105,
    Note = 1106, // why the controls are not available
};
// Per output: caption, value, unit.
inline constexpr int kRows[4][3] = {{1099, 1066, 1068}, {1100, 1069, 1070}, {1101, 1071, 1072}, {1102, 1073, 1074}};
} // namespace LoopTestIds

namespace TrendPageIds
{
enum : int { SpanLabel = 1201, Span = 1202, Record = 1203, Stop = 1204, File = 1205, Rows = 1206, Plot = 1207 };
}

namespace CheckPageIds
{
enum : int {
    Points = 1302,
    Down = 1303,
    Tolerance = 1305,
    Outputs = 1308,
    Tag = 1310,
    Technician = 1312,
    ReferenceName = 1314,
    ReferenceSerial = 1316,
    ReferenceDue = 1318,
    AsFound = 1319,
    AsLeft = 1320,
    Read = 1321,
    Summary = 1322,
    Table = 1323,
    FineAdjustment = 1324,
    Save = 1325,
    Note = 1326, // why the check cannot go on, or what was refused
};
}
