#pragma once

#include "widgets/ReadableColour.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <algorithm>

namespace TestSupport
{
// A dark desktop palette: light text on dark faces and fields.
inline QPalette DarkPalette()
{
    QPalette dark;
    const QColor text(224, 224, 224);
    dark.setColor(QPalette::Window, QColor(43, 43, 43));
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(53, 53, 53));
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    return dark;
}

// The most any pixel of the area stands out from the colour (1 to 21). A
// text in a colour of 4.5 : 1 (what reads) blends into what is under it at
// its glyphs' edges: its strongest pixels reach kReads at least.
inline constexpr double kReads = 4.0;

inline double MostContrast(const QImage& image, const QRect& area, const QColor& against)
{
    double most = 1;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            most = std::max(most, ContrastRatio(image.pixelColor(x, y), against));
    return most;
}
} // namespace TestSupport
