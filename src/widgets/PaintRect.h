#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QWidget>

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

// Makes picture fit widget's size and pixel ratio. Returns true when it had
// to be made anew, so everything on it must be drawn again.
inline bool FitPicture(QPixmap& picture, const QWidget& widget)
{
    const qreal ratio = widget.devicePixelRatioF();
    if (!picture.isNull() && picture.deviceIndependentSize() == QSizeF(widget.size()) &&
        picture.devicePixelRatio() == ratio)
        return false;
    picture = QPixmap(widget.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    return true;
}
