#pragma once

#include "widgets/PaintRect.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

// The picture of a custom-painted widget, drawn off-screen only after its
// data changed (MarkChanged) or the widget's size or pixel ratio did; every
// other paint just copies it to the screen.
class CCachedPicture
{
public:
    void MarkChanged() { m_bRedraw = true; }
    bool NeedsDrawing() const { return m_bRedraw; }

    // From the widget's paintEvent: draw(picture) when the picture must be
    // drawn anew, then the copy to the screen.
    template <class Draw> void Paint(QWidget& widget, Draw&& draw)
    {
        if (FitPicture(m_picture, widget))
            m_bRedraw = true;
        if (m_bRedraw) {
            draw(m_picture);
            m_bRedraw = false;
        }
        QPainter painter(&widget);
        painter.drawPixmap(0, 0, m_picture);
    }
    // Draws now, as the next paint would (for measurements).
    template <class Draw> void Redraw(QWidget& widget, Draw&& draw)
    {
        FitPicture(m_picture, widget);
        draw(m_picture);
        m_bRedraw = false;
    }

private:
    QPixmap m_picture;
    bool m_bRedraw = true;
};
