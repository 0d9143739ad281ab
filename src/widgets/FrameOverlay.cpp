/*
 * Draws a coloured frame over the edge of a parent widget: SetColour schedules the repaint, and
 * the event filter keeps the overlay at the parent's size.
 */
#include "widgets/FrameOverlay.h"

#include <QEvent>
#include <QPainter>

CFrameOverlay::CFrameOverlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
    // Follows its parent's size.
    parent->installEventFilter(this);
    raise();
    show();
}

void CFrameOverlay::SetColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

bool CFrameOverlay::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parent() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, e);
}

void CFrameOverlay::paintEvent(QPaintEvent*)
{
    if (!m_colour.isValid())
        return;
    QPainter p(this);
    const int half = kWidth / 2;
    p.setPen(QPen(m_colour, kWidth));
    // The pen straddles its line, so the rectangle moves in by 1: on 100 pixels the strokes cover
    // 0 to 2 and 98 to 100.
    p.drawRect(rect().adjusted(half, half, -half, -half));
}
