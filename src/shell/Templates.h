#pragma once

#include "widgets/DialogTemplate.h"

// Templates of the main window and its about box.
extern const DIALOGTEMPLATE g_dlgMain;  // 102: the main window
extern const DIALOGTEMPLATE g_dlgAbout; // 161: the about box

// Control ids of the main window's template.
namespace MainIds
{
enum : int {
    StatusLine = 1013,
    Feedback = 1014,
    DeviceTabs = 1005,
    FileTabs = 1006,
    OpenFile = 1042,
    SaveFile = 1043,
    Compare = 1044,
    Upload = 1045,
    Download = 1046,
    Settings = 1047,
    Connect = 1048,
    Cancel = 1049,
    Editing = 1050,
    Progress = 1051,
    Language = 1055,
    LinkState = 1059,
    Model = 1060,
    SelectModel = 1061,
    DevicePane = 1069,
    FilePane = 1070,
    ModelLabel = 1071,
    Meters = 1073,
    Channel = 1098,
};
}

// Control ids of the about box's template.
namespace AboutIds
{
enum : int { Version = 1089, Icon = 1090 };
}
