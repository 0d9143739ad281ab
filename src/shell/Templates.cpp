#include "shell/Templates.h"

// Rectangles are in dialog units (x, y, cx, cy).

// The device pane on the left, the transfer buttons between the panes, the
// file pane on the right. The caption is set at run time.
const DIALOGTEMPLATE g_dlgMain = {102,
                                  "CNVXDlg",
                                  "",
                                  DLGF_POPUP,
                                  608,
                                  365,
                                  {
                                      {1069, DlgClass::GroupBox, "Device Configuration.", DLGS_NONE, 6, 3, 267, 352},
                                      {1059, DlgClass::Label, "", DLGS_CENTRE, 14, 14, 50, 14},
                                      {1048, DlgClass::PushButton, "Connect.", DLGS_NONE, 65, 14, 50, 14},
                                      {1047, DlgClass::PushButton, "Settings.", DLGS_NONE, 116, 14, 50, 14},
                                      {1050, DlgClass::CheckBox, "Editting.", DLGS_NONE, 172, 16, 60, 10},
                                      // Over the output meter's caption box, covering it whole
                                      // (a unit wider, against rounding): the box then names
                                      // what the meter shows.
                                      {1098, DlgClass::DropList, "", DLGS_NONE, 144, 31, 119, 30},
                                      {1073, DlgClass::Custom, "", DLGS_HIDDEN, 14, 31, 252, 124},
                                      // Two lines: a reason that names what the
                                      // device answered must be read whole.
                                      {1013, DlgClass::Label, "", DLGS_CENTRE, 14, 62, 252, 16},
                                      {1051, DlgClass::ProgressBar, "", DLGS_HIDDEN, 14, 82, 252, 14},
                                      {1005, DlgClass::TabControl, "", DLGS_NONE, 12, 156, 255, 190},
                                      {1045, DlgClass::PushButton, "Upload. >", DLGS_NONE, 278, 80, 50, 14},
                                      {1046, DlgClass::PushButton, "< Download.", DLGS_NONE, 278, 100, 50, 14},
                                      // Shown while an Upload, Compare or Download runs.
                                      {1049, DlgClass::PushButton, "Cancel", DLGS_HIDDEN, 278, 140, 50, 14},
                                      {1044, DlgClass::PushButton, "Compare.", DLGS_NONE, 278, 179, 50, 14},
                                      {1055, DlgClass::PushButton, "Japanese.", DLGS_NONE, 278, 317, 50, 14},
                                      {1070, DlgClass::GroupBox, "File Configuration.", DLGS_NONE, 333, 3, 267, 352},
                                      {1042, DlgClass::PushButton, "Open File.", DLGS_NONE, 339, 14, 50, 14},
                                      {1043, DlgClass::PushButton, "Save File.", DLGS_NONE, 390, 14, 50, 14},
                                      {1071, DlgClass::Label, "Model.", DLGS_NONE, 341, 34, 22, 8},
                                      {1060, DlgClass::Edit, "", DLGS_READONLY, 364, 32, 184, 14},
                                      {1061, DlgClass::PushButton, "Select.", DLGS_NONE, 554, 32, 38, 14},
                                      {1006, DlgClass::TabControl, "", DLGS_NONE, 339, 48, 255, 300},
                                      // What the last command did, under both panes.
                                      {1014, DlgClass::Label, "", DLGS_NONE, 8, 356, 592, 8},
                                  }};

// The program's icon beside its name and version.
const DIALOGTEMPLATE g_dlgAbout = {161,
                                   "CAboutDlg",
                                   "About ORVANTO",
                                   DLGF_POPUP,
                                   200,
                                   62,
                                   {
                                       {1090, DlgClass::Custom, "", DLGS_NONE, 10, 10, 21, 20},
                                       {1091, DlgClass::Label, "ORVANTO", DLGS_NONE, 42, 10, 150, 8},
                                       {1092, DlgClass::Label, "Version", DLGS_NONE, 42, 22, 40, 8},
                                       {1089, DlgClass::Label, "", DLGS_NONE, 84, 22, 108, 8},
                                       {1, DlgClass::PushButton, "OK", DLGS_DEFAULT, 142, 42, 50, 14},
                                   }};
