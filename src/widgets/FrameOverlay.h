#pragma once

#include <QColor>
#include <QWidget>

// A frame drawn over the edge of the widget it is a child of, after that
// widget has painted itself, in any style: so a label can blink its frame
// while its text stays as it is. Takes no input.
class CFrameOverlay : public QWidget
{
public:
    explicit CFrameOverlay(QWidget* parent);

    // The frame's colour; an invalid colour draws none.
    void SetColour(const QColor& colour);
    QColor Colour() const { return m_colour; }
    static constexpr int kWidth = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QColor m_colour;
};
