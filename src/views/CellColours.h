#pragma once

#include <QColor>

// Text colour for a cell that carries a fixed background colour of its own
// (the lists' green, yellow and red): black on a light one, white on a dark
// one, whatever the desktop's palette says, so a dark or high-contrast
// palette never puts light text on the light cells.
inline QColor CellTextColour(const QColor& background)
{
    // Perceived brightness (ITU-R BT.601 weights), 0 to 255.
    const int brightness = (background.red() * 299 + background.green() * 587 + background.blue() * 114) / 1000;
    return brightness >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}
