#pragma once

#include <QRect>
#include <QSize>

// A rectangle by its four edges, right and bottom exclusive. The drawing
// arithmetic of the meters and the plot is written with edges, and QRect's
// inclusive right() and bottom() would shift every figure by one pixel.
struct CPaintRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static CPaintRect FromSize(QSize size) { return {0, 0, size.width(), size.height()}; }
};
