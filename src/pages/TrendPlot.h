#pragma once

#include "pages/TrendSeries.h"
#include "widgets/CachedPicture.h"

#include <QColor>
#include <QDateTime>
#include <QPen>
#include <QPixmap>
#include <QString>
#include <QWidget>

// The plot of the trend page: the live input against time on the left
// axis, the chosen output on the right axis, the newest sample at the right
// edge. Each series is drawn from a per-pixel reduction of its samples
// (lowest to highest value of each column), so an hour draws as fast as a
// minute; a gap in a series stays a gap. The picture is drawn only when new
// samples came or the size changed; the cursor line under the mouse, with
// the time and both values, is drawn over it.
class CTrendPlot : public QWidget
{
    Q_OBJECT
public:
    // How a series is drawn: its caption, unit and range (an unknown range
    // follows the values shown), the decimals of its labels.
    struct AXIS
    {
        QString strCaption;
        QString strUnit;
        bool bRange = false;
        double dLow = 0, dHigh = 100;
        int nDecimals = 1;
        bool operator==(const AXIS& other) const = default;
    };

    explicit CTrendPlot(QWidget* parent = nullptr);

    void SetSeries(const CTrendSeries* input, const CTrendSeries* output);
    void SetAxes(const AXIS& input, const AXIS& output);
    // The shown span ends at now (steady milliseconds); clock maps steady
    // milliseconds to the local time shown.
    void SetWindow(qint64 now, qint64 spanMs);
    void SetClock(qint64 steadyMs, const QDateTime& atSteadyMs);
    // Samples came: draw anew at the next paint.
    void MarkChanged();

    int RedrawCount() const { return m_nRedrawCount; }
    QRect PlotRect() const { return m_rcPlot; }
    // Draws the picture now, as a paint after a change does (for timing).
    void Redraw();
    // The cursor's text at a point of the plot ("" outside it).
    QString CursorText(const QPoint& pos) const;

    static QColor InputColour();
    static QColor OutputColour();
    // Widths of the two lines: the output's is the wider, drawn first.
    static int InputPenWidth();
    static int OutputPenWidth();
    // Where the legend's pieces of line were drawn last.
    QRect InputKey() const { return m_rcInputKey; }
    QRect OutputKey() const { return m_rcOutputKey; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void DrawPicture(QPixmap& picture);
    void TakePaletteColours();
    void DrawLegend(QPainter& p, int h, const QColor& inText, const QColor& outText);
    void DrawSeries(QPainter& p, const CTrendSeries& series, double low, double high, const QPen& pen) const;
    void VisibleRange(const CTrendSeries* series, const AXIS& axis, double* low, double* high) const;
    qint64 TimeAtX(int x) const;
    QString TimeText(qint64 ms, bool seconds) const;

    const CTrendSeries* m_pInput = nullptr;
    const CTrendSeries* m_pOutput = nullptr;
    AXIS m_input, m_output;
    qint64 m_nNow = 0;
    qint64 m_nSpan = 60000;
    qint64 m_nClockSteady = 0;
    QDateTime m_clockTime;
    CCachedPicture m_picture;
    QRect m_rcPlot;
    QRect m_rcInputKey, m_rcOutputKey;
    int m_nRedrawCount = 0;
    QPoint m_cursor{-1, -1};
    QColor m_crFace;
    QColor m_crText;
};
