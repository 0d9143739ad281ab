#include "views/Templates.h"

// Rectangles are in dialog units (x, y, cx, cy).

// A page of the device tab control; its list fills it.
const DIALOGTEMPLATE g_dlgDeviceSummaryPage = {129,
                                               "CDeviceSummaryPage",
                                               "",
                                               DLGF_CHILD,
                                               248,
                                               172,
                                               {
                                                   {1006, DlgClass::ListView, "", DLGS_NOHEADER, 0, 0, 248, 172},
                                               }};

// The page of the file tab control: the list above, the section button
// under it at the right; without a button the list takes its place too.
const DIALOGTEMPLATE g_dlgInputSettingPage = {132,
                                              "CInputSettingPage",
                                              "",
                                              DLGF_CHILD,
                                              248,
                                              282,
                                              {
                                                  {1048, DlgClass::ListView, "", DLGS_NOHEADER, 0, 0, 248, 262},
                                                  {1072, DlgClass::PushButton, "Button1", DLGS_NONE, 170, 266, 78, 14},
                                              }};

const DIALOGTEMPLATE g_dlgCompare = {134,
                                     "CCompareDialog",
                                     "Compare Results.",
                                     DLGF_POPUP,
                                     390,
                                     294,
                                     {
                                         {1004, DlgClass::ListView, "", DLGS_NONE, 6, 6, 378, 246},
                                         {1056, DlgClass::Label, "##", DLGS_NONE, 8, 256, 376, 16},
                                         {1055, DlgClass::Label, "##", DLGS_NONE, 8, 278, 299, 8},
                                         {2, DlgClass::PushButton, "Close", DLGS_NONE, 334, 276, 50, 14},
                                     }};

// Wide enough for the long names Linux gives USB adapters.
const DIALOGTEMPLATE g_dlgComSetting = {135,
                                        "CComSettingDialog",
                                        "Communication Setting.",
                                        DLGF_POPUP,
                                        262,
                                        62,
                                        {
                                            {1087, DlgClass::Label, "COM Port.", DLGS_NONE, 8, 12, 42, 8},
                                            {1057, DlgClass::DropList, "", DLGS_NONE, 52, 10, 202, 120},
                                            {1, DlgClass::PushButton, "OK", DLGS_DEFAULT, 148, 40, 50, 14},
                                            {2, DlgClass::PushButton, "Cancel", DLGS_NONE, 204, 40, 50, 14},
                                        }};

// The plot fills the left with a line under it that tells what is wrong
// with the table shown; the buttons stand in a column at the right.
const DIALOGTEMPLATE g_dlgTableFile = {141,
                                       "CTableFileDialog",
                                       "Linearization Table",
                                       DLGF_POPUP,
                                       344,
                                       226,
                                       {
                                           {1, DlgClass::PushButton, "OK", DLGS_DEFAULT, 290, 192, 50, 14},
                                           {2, DlgClass::PushButton, "Cancel", DLGS_NONE, 290, 209, 50, 14},
                                           {1038, DlgClass::Frame, "", DLGS_NONE, 5, 5, 276, 202},
                                           {1031, DlgClass::Label, "", DLGS_NONE, 5, 209, 276, 16},
                                           {1029, DlgClass::PushButton, "Open File", DLGS_NONE, 290, 5, 50, 14},
                                           {1030, DlgClass::PushButton, "Save File", DLGS_NONE, 290, 22, 50, 14},
                                       }};

// The rows a download will change, their count, and the choice. Cancel is
// the default button: Enter alone never writes into a device.
const DIALOGTEMPLATE g_dlgDownloadPreview = {150,
                                             "CDownloadPreviewDialog",
                                             "Download: Settings That Will Change",
                                             DLGF_POPUP,
                                             390,
                                             294,
                                             {
                                                 {1004, DlgClass::ListView, "", DLGS_NONE, 6, 6, 378, 242},
                                                 {1056, DlgClass::Label, "##", DLGS_NONE, 8, 252, 376, 16},
                                                 {1055, DlgClass::Label, "##", DLGS_NONE, 8, 278, 260, 8},
                                                 {1, DlgClass::PushButton, "Write", DLGS_NONE, 278, 274, 50, 14},
                                                 {2, DlgClass::PushButton, "Cancel", DLGS_DEFAULT, 334, 274, 50, 14},
                                             }};
