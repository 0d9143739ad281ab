#pragma once

#include "widgets/DialogTemplate.h"

// Templates of the parameter views and the link dialog.
extern const DIALOGTEMPLATE g_dlgDeviceSummaryPage; // 129: a device list page
extern const DIALOGTEMPLATE g_dlgInputSettingPage;  // 132: the file list page
extern const DIALOGTEMPLATE g_dlgCompare;           // 134: compare results
extern const DIALOGTEMPLATE g_dlgComSetting;        // 135: communication setting
extern const DIALOGTEMPLATE g_dlgTableFile;         // 141: linearization table
extern const DIALOGTEMPLATE g_dlgDownloadPreview;   // 150: settings a download will change

// Control ids of the view templates.
namespace DeviceSummaryIds
{
enum : int { List = 1006 };
}

namespace InputSettingIds
{
enum : int { List = 1048, SectionButton = 1072 };
}

// Compare results and the download preview share their layout.
namespace CompareIds
{
enum : int { List = 1004, ResultLine = 1055, NoteLine = 1056 };
}

namespace ComSettingIds
{
enum : int { PortLabel = 1087, Port = 1057 };
}

namespace TableFileIds
{
enum : int { OpenFile = 1029, SaveFile = 1030, Warning = 1031, Graph = 1038 };
}
