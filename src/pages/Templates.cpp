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
