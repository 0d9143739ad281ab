#pragma once

#include "widgets/DialogTemplate.h"

// Templates of the parameter views and the link dialog.
extern const DIALOGTEMPLATE g_dlgDeviceSummaryPage; // 129: a device list page
extern const DIALOGTEMPLATE g_dlgInputSettingPage;  // 132: the file list page
extern const DIALOGTEMPLATE g_dlgCompare;           // 134: compare results
extern const DIALOGTEMPLATE g_dlgComSetting;        // 135: communication setting
extern const DIALOGTEMPLATE g_dlgTableFile;         // 141: linearization table
extern const DIALOGTEMPLATE g_dlgDownloadPreview;   // 150: settings a download will change
