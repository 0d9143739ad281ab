#include "pages/Templates.h"

// Rectangles are in dialog units (x, y, cx, cy).

// Half of the main window's meter panel (252 x 124): two pages side by side
// fill it. The meter keeps a small margin to its neighbour.
const DIALOGTEMPLATE g_dlgMeterPage = {143,
                                       "CMeterPage",
                                       "",
                                       DLGF_CHILD,
                                       126,
                                       124,
                                       {
                                           {1037, DlgClass::Custom, "", DLGS_NONE, 4, 2, 118, 120},
                                       }};

// One centred line, borderless.
const DIALOGTEMPLATE g_dlgMessagePage = {
    158,
    "CMessagePage",
    "",
    DLGF_CHILD,
    231,
    8,
    {
        {1055, DlgClass::Label, "I/O of transmitter is constant now.", DLGS_CENTRE, 0, 0, 224, 8},
    }};

// A page of the device tab control, the size of the device list pages.
// Input above, output below; each slider has its caption on the left and
// its readout on the right, the Reset button under the pair it resets and
// Restore (the values as found) to its left. At the foot, why the controls
// are not available when they are not.
const DIALOGTEMPLATE g_dlgAdjustInputPage = {130,
                                             "CAdjustInputPage",
                                             "",
                                             DLGF_CHILD,
                                             248,
                                             172,
                                             {
                                                 {1079, DlgClass::GroupBox, "Input", DLGS_NONE, 4, 2, 240, 64},
                                                 {1080, DlgClass::Label, "Zero", DLGS_NONE, 12, 15, 34, 8},
                                                 {1035, DlgClass::Trackbar, "", DLGS_NONE, 46, 12, 134, 14},
                                                 {1037, DlgClass::Label, "", DLGS_NONE, 184, 15, 56, 8},
                                                 {1081, DlgClass::Label, "Span", DLGS_NONE, 12, 31, 34, 8},
                                                 {1036, DlgClass::Trackbar, "", DLGS_NONE, 46, 28, 134, 14},
                                                 {1038, DlgClass::Label, "", DLGS_NONE, 184, 31, 56, 8},
                                                 {1085, DlgClass::PushButton, "Restore", DLGS_NONE, 132, 46, 50, 14},
                                                 {1039, DlgClass::PushButton, "Reset", DLGS_NONE, 186, 46, 50, 14},
                                                 {1082, DlgClass::GroupBox, "Output", DLGS_NONE, 4, 70, 240, 78},
                                                 {1075, DlgClass::RadioButton, "Ch1.", DLGS_NONE, 12, 82, 36, 10},
                                                 {1076, DlgClass::RadioButton, "Ch2.", DLGS_NONE, 50, 82, 36, 10},
                                                 {1077, DlgClass::RadioButton, "Ch3.", DLGS_NONE, 88, 82, 36, 10},
                                                 {1078, DlgClass::RadioButton, "Ch4.", DLGS_NONE, 126, 82, 36, 10},
                                                 {1083, DlgClass::Label, "Zero", DLGS_NONE, 12, 99, 34, 8},
                                                 {1040, DlgClass::Trackbar, "", DLGS_NONE, 46, 96, 134, 14},
                                                 {1041, DlgClass::Label, "", DLGS_NONE, 184, 99, 56, 8},
                                                 {1084, DlgClass::Label, "Span", DLGS_NONE, 12, 115, 34, 8},
                                                 {1042, DlgClass::Trackbar, "", DLGS_NONE, 46, 112, 134, 14},
                                                 {1043, DlgClass::Label, "", DLGS_NONE, 184, 115, 56, 8},
                                                 {1086, DlgClass::PushButton, "Restore", DLGS_NONE, 132, 130, 50, 14},
                                                 {1044, DlgClass::PushButton, "Reset", DLGS_NONE, 186, 130, 50, 14},
                                                 {1087, DlgClass::Label, "", DLGS_HIDDEN, 6, 151, 238, 20},
                                             }};

// The mode buttons on top, one row per output channel (caption, value,
// "%"), Set under the values and the presets for all channels at the foot.
// Where the rows stand, why the controls are not available when they are
// not (the rows are hidden then).
const DIALOGTEMPLATE g_dlgAOTestPage = {139,
                                        "CAOTestPage",
                                        "",
                                        DLGF_CHILD,
                                        248,
                                        172,
                                        {
                                            {1065, DlgClass::PushButton, "Fixed I/O.", DLGS_NONE, 8, 8, 64, 14},
                                            {1064, DlgClass::PushButton, "Normal.", DLGS_NONE, 78, 8, 64, 14},
                                            {1099, DlgClass::Label, "Output 1", DLGS_NONE, 16, 38, 56, 8},
                                            {1066, DlgClass::Edit, "", DLGS_NONE, 74, 35, 48, 14},
                                            {1068, DlgClass::Label, "%", DLGS_NONE, 126, 38, 12, 8},
                                            {1100, DlgClass::Label, "Output 2", DLGS_NONE, 16, 56, 56, 8},
                                            {1069, DlgClass::Edit, "", DLGS_NONE, 74, 53, 48, 14},
                                            {1070, DlgClass::Label, "%", DLGS_NONE, 126, 56, 12, 8},
                                            {1101, DlgClass::Label, "Output 3", DLGS_NONE, 16, 74, 56, 8},
                                            {1071, DlgClass::Edit, "", DLGS_NONE, 74, 71, 48, 14},
                                            {1072, DlgClass::Label, "%", DLGS_NONE, 126, 74, 12, 8},
                                            {1102, DlgClass::Label, "Output 4", DLGS_NONE, 16, 92, 56, 8},
                                            {1073, DlgClass::Edit, "", DLGS_NONE, 74, 89, 48, 14},
                                            {1074, DlgClass::Label, "%", DLGS_NONE, 126, 92, 12, 8},
                                            {1067, DlgClass::PushButton, "Set.", DLGS_NONE, 74, 110, 48, 14},
                                            {1096, DlgClass::PushButton, "0%", DLGS_NONE, 8, 140, 42, 14},
                                            {1098, DlgClass::PushButton, "25%", DLGS_NONE, 56, 140, 42, 14},
                                            {1103, DlgClass::PushButton, "50%", DLGS_NONE, 104, 140, 42, 14},
                                            {1105, DlgClass::PushButton, "75%", DLGS_NONE, 152, 140, 42, 14},
                                            {1097, DlgClass::PushButton, "100%", DLGS_NONE, 200, 140, 42, 14},
                                            {1106, DlgClass::Label, "", DLGS_HIDDEN, 8, 32, 232, 32},
                                        }};

// A page of the device tab control, the size of the others: the span and
// the recording buttons on top, the plot, and under it the recording's file
// and the rows written.
const DIALOGTEMPLATE g_dlgTrendPage = {145,
                                       "CTrendPage",
                                       "",
                                       DLGF_CHILD,
                                       248,
                                       172,
                                       {
                                           {1201, DlgClass::Label, "Span", DLGS_NONE, 6, 7, 30, 8},
                                           {1202, DlgClass::DropList, "", DLGS_NONE, 38, 4, 66, 60},
                                           {1203, DlgClass::PushButton, "Record...", DLGS_NONE, 138, 4, 52, 14},
                                           {1204, DlgClass::PushButton, "Stop", DLGS_NONE, 194, 4, 50, 14},
                                           {1207, DlgClass::Custom, "", DLGS_NONE, 4, 21, 240, 127},
                                           {1205, DlgClass::Label, "", DLGS_NONE, 6, 151, 238, 8},
                                           {1206, DlgClass::Label, "", DLGS_NONE, 6, 161, 238, 8},
                                       }};

// A page of the device tab control, the size of the others: what the check
// is to do (points, tolerance, outputs) and whom it is for (tag, technician,
// reference instrument) on top; the run, Read and the run's result; the
// table of points; the way to the fine adjustment and the certificate; at
// the foot why the check cannot go on when it cannot.
const DIALOGTEMPLATE g_dlgCheckPage = {
    147,
    "CCheckPage",
    "",
    DLGF_CHILD,
    248,
    172,
    {
        {1301, DlgClass::Label, "Points", DLGS_NONE, 4, 5, 34, 8},
        {1302, DlgClass::Edit, "", DLGS_NONE, 40, 3, 82, 12},
        {1303, DlgClass::CheckBox, "Down", DLGS_NONE, 126, 4, 40, 10},
        {1304, DlgClass::Label, "Tolerance", DLGS_NONE, 168, 5, 36, 8},
        {1305, DlgClass::Edit, "", DLGS_NONE, 206, 3, 28, 12},
        {1306, DlgClass::Label, "%", DLGS_NONE, 236, 5, 8, 8},
        {1307, DlgClass::Label, "Outputs", DLGS_NONE, 4, 18, 34, 8},
        {1308, DlgClass::Edit, "", DLGS_NONE, 40, 16, 30, 12},
        {1309, DlgClass::Label, "Tag", DLGS_NONE, 74, 18, 18, 8},
        {1310, DlgClass::Edit, "", DLGS_NONE, 94, 16, 50, 12},
        {1311, DlgClass::Label, "Technician", DLGS_NONE, 148, 18, 40, 8},
        {1312, DlgClass::Edit, "", DLGS_NONE, 190, 16, 54, 12},
        {1313, DlgClass::Label, "Reference", DLGS_NONE, 4, 31, 34, 8},
        {1314, DlgClass::Edit, "", DLGS_NONE, 40, 29, 70, 12},
        {1315, DlgClass::Label, "S/N", DLGS_NONE, 114, 31, 22, 8},
        {1316, DlgClass::Edit, "", DLGS_NONE, 138, 29, 42, 12},
        {1317, DlgClass::Label, "Due", DLGS_NONE, 184, 31, 18, 8},
        {1318, DlgClass::Edit, "", DLGS_NONE, 204, 29, 40, 12},
        {1319, DlgClass::RadioButton, "As found", DLGS_NONE, 4, 45, 40, 10},
        {1320, DlgClass::RadioButton, "As left", DLGS_NONE, 45, 45, 36, 10},
        {1321, DlgClass::PushButton, "Read", DLGS_DEFAULT, 82, 43, 30, 14},
        {1324, DlgClass::PushButton, "Fine adjustment", DLGS_NONE, 114, 43, 60, 14},
        {1325, DlgClass::PushButton, "Save certificate...", DLGS_NONE, 176, 43, 68, 14},
        {1323, DlgClass::ListView, "", DLGS_NONE, 4, 59, 240, 88},
        {1322, DlgClass::Label, "", DLGS_NONE, 4, 149, 240, 23},
        {1326, DlgClass::Label, "", DLGS_HIDDEN, 4, 149, 240, 23},
    }};
