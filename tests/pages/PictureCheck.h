#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

// Helpers for checks on the pictures of custom-painted widgets.
namespace PictureCheck
{
// The widget's picture as it appears on the screen.
inline QImage Picture(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline bool Is(const QImage& image, int x, int y, const QColor& colour)
{
    return image.pixelColor(x, y).rgb() == colour.rgb();
}

// Number of pixels of the colour inside the area (the whole image when the
// area is empty).
inline int Count(const QImage& image, const QColor& colour, QRect area = {})
{
    if (area.isEmpty())
        area = image.rect();
    area &= image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += Is(image, x, y, colour) ? 1 : 0;
    return n;
}
} // namespace PictureCheck
