#pragma once

#include <QIcon>

// The program's icon: a transmitter's two bar meters, drawn at the sizes
// the desktop asks for.
QIcon ProgramIcon();
