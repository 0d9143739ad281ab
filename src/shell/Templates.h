#pragma once

#include "widgets/DialogTemplate.h"

// Templates of the main window and its about box.
extern const DIALOGTEMPLATE g_dlgMain;  // 102: the main window
extern const DIALOGTEMPLATE g_dlgAbout; // 161: the about box
