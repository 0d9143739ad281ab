#pragma once

#include "widgets/DialogTemplate.h"

// Templates of the monitoring pages.
extern const DIALOGTEMPLATE g_dlgMeterPage;       // 143: one meter of the meter panel
extern const DIALOGTEMPLATE g_dlgMessagePage;     // 158: the fixed-output banner
extern const DIALOGTEMPLATE g_dlgAdjustInputPage; // 130: fine adjustment
extern const DIALOGTEMPLATE g_dlgAOTestPage;      // 139: loop test
extern const DIALOGTEMPLATE g_dlgTrendPage;       // 145: trend and recording
