#pragma once

#include "widgets/CachedPicture.h"

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

// Grid step for an axis of width w: 1, 2, 5 or 10 times a power of ten for
// about five steps. *digits receives the digit count the axis labels use
// (integer digits of the step when it is 1 or more, else its decimals); it
// is left alone for a zero width, whose step is 0.
double GraphStep(double w, int* digits);

// A plot of one line through (x, y) points over a grid with numeric labels
// on both axes. A dialog puts it in the place of its frame control by
// handing it to its template as the member widget of that control. The
// owner lays out the ranges, fills the points and asks for a repaint; the
// picture is drawn off-screen only when m_bRedraw is set and copied to the
// screen at every paint. It takes no mouse or keys.
class CGraph : public QWidget
{
    Q_OBJECT
public:
    // Most points kept since the last Reset; further points are ignored.
    static constexpr int kMaxPoints = 10000;

    explicit CGraph(QWidget* parent = nullptr);
    ~CGraph() override;

    // Lays out the view: ranges narrower than 0.001 (x) or 0.0001 (y) are
    // widened around their middle, ranges outside +-36000000 (x; 0 to
    // 36000000 unless m_bNegativeX) or +-1000000 (y) are shifted back inside;
    // then the steps and label formats. Sets m_bRedraw; does not repaint.
    void SetRanges(double xMin, double xMax, double yMin, double yMax);
    void Reset();
    void AddPoint(double x, double y);

    double XMin() const { return m_dXMin; }
    double XMax() const { return m_dXMax; }
    double YMin() const { return m_dYMin; }
    double YMax() const { return m_dYMax; }
    double XStep() const { return m_dXStep; }
    double YStep() const { return m_dYStep; }
    QString XFormat() const { return m_strXFormat; }
    QString YFormat() const { return m_strYFormat; }
    const std::vector<QPointF>& Points() const { return m_points; }
    // The plotting area of the last drawing.
    QRect PlotRect() const { return m_rcPlot.ToQRect(); }
    QColor LineColor() const { return m_crLine; }
    QColor BackColor() const { return m_crBack; }
    // How often the off-screen picture has been drawn.
    int RedrawCount() const { return m_nRedrawCount; }

    // Grid positions of an axis from lo to hi with step s: the multiples of
    // s from s times the whole part of lo / s up to hi.
    static std::vector<double> GridPositions(double lo, double hi, double s);
    // Axis labels of the grid positions as drawn: printed with the axis
    // format (y labels without leading blanks), a negative zero without its
    // sign.
    QStringList XLabels() const;
    QStringList YLabels() const;

    // Set directly by the owner, as for a plain control.
    int m_nDrawMode = 0; // 2: one polyline through the points in order
    bool m_bLabelMargins = false;
    bool m_bNegativeX = false;
    bool m_bRedraw = true;
    // Each point also drawn as a small square in the line's colour.
    bool m_bMarkers = false;
    // A point to draw ringed in the warning colour (its index), or -1.
    int m_nMarkedPoint = -1;

    // Size of a point's square and of the ring around a marked point, in
    // pixels, for the present width.
    int MarkerSize() const;
    int RingRadius() const;
    // Centre of a point in the last drawing.
    QPoint PointPosition(size_t index) const;
    static QColor WarningColor() { return QColor(255, 140, 0); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawPicture(QPixmap& picture);
    int Column(double x) const;
    int Row(double y) const;

    double m_dXMin = 0;
    double m_dXMax = 0;
    double m_dYMin = 0;
    double m_dYMax = 0;
    double m_dXStep = 0;
    double m_dYStep = 0;
    QString m_strXFormat;
    QString m_strYFormat;
    CPaintRect m_rcClient;
    CPaintRect m_rcPlot;
    CCachedPicture m_picture;
    std::vector<QPointF> m_points;
    QColor m_crBack;
    QColor m_crText;
    QColor m_crLine{255, 50, 50};
    QColor m_crGrid;
    int m_nRedrawCount = 0;
};
