#include "pages/Graph.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Grid lines and labels on one axis; a laid-out range has a dozen at most.
constexpr int kMaxGridPositions = 1000;
// Pixel coordinates are kept to this band, so a point far off the view
// still draws its line in the right direction without an integer overflow.
constexpr double kPixelLimit = 1000000;
// Limits of input values that any arithmetic of the layout keeps finite.
constexpr double kInputLimit = 1e300;

constexpr double kXLimit = 36000000;
constexpr double kYLimit = 1000000;

int ToPixel(double v)
{
    return static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit));
}

// One axis of SetRanges: minimum width around the middle, then shifted
// back inside the limits, keeping the width where it fits.
void LayOutAxis(double& lo, double& hi, double minWidth, double lowLimit, double highLimit)
{
    // A range given as no number, or beyond any real scale, is taken at the
    // largest finite size, so that the rules below work on real numbers.
    lo = std::isnan(lo) ? 0 : std::clamp(lo, -kInputLimit, kInputLimit);
    hi = std::isnan(hi) ? 0 : std::clamp(hi, -kInputLimit, kInputLimit);
    if (hi - lo < minWidth) {
        hi = (lo + hi) / 2 + minWidth / 2;
        lo = hi - minWidth;
    }
    if (hi > highLimit) {
        lo = std::max(lowLimit, lo - (hi - highLimit));
        hi = highLimit;
    }
    if (lo < lowLimit) {
        hi = std::min(highLimit, hi + (lowLimit - lo));
        lo = lowLimit;
    }
    // Far beyond the limits the doubles cannot hold the minimum width, and
    // the shift can leave an empty range: it then lies at the nearer limit.
    if (!(hi - lo > 0)) {
        lo = std::clamp(lo, lowLimit, highLimit - minWidth);
        hi = lo + minWidth;
    }
}

QString LabelFormat(double step, int digits)
{
    char buffer[32];
    if (step >= 1)
        std::snprintf(buffer, sizeof buffer, "%%%d.0lf%s", digits, "");
    else
        std::snprintf(buffer, sizeof buffer, "%%.%dlf%s", digits, "");
    return QString::fromLatin1(buffer);
}

// The format is one of LabelFormat's, never text from outside.
QString FormatLabel(const QString& format, double value, bool trim)
{
    const QByteArray f = format.toLatin1();
    const int n = std::snprintf(nullptr, 0, f.constData(), value);
    if (n <= 0)
        return {};
    QByteArray out(n + 1, '\0');
    std::snprintf(out.data(), out.size(), f.constData(), value);
    out.truncate(n);
    QString text = QString::fromLatin1(out);
    if (trim) {
        qsizetype blanks = 0;
        while (blanks < text.size() && text.at(blanks).isSpace())
            ++blanks;
        text.remove(0, blanks);
    }
    // A negative zero ("-0", "-0.00") is shown without its sign.
    static const QString kNegativeZero = QStringLiteral("-0.") + QString(32, QLatin1Char('0'));
    if (!text.isEmpty() && text.size() <= kNegativeZero.size() && kNegativeZero.startsWith(text))
        text.remove(0, 1);
    return text;
}
} // namespace

double GraphStep(double w, int* digits)
{
    // A width that is no finite number has no step, like a zero width.
    if (w == 0 || !std::isfinite(w))
        return 0;
    double b = std::fabs(w) / 5;
    double p = 1;
    int d = 0;
    if (b >= 1) {
        d = 1;
        while (std::trunc(b) >= 10) {
            b /= 10;
            p *= 10;
            ++d;
        }
    } else {
        while (std::trunc(b) == 0) {
            b *= 10;
            p /= 10;
            ++d;
        }
    }
    static const int kFactor[10] = {1, 1, 2, 5, 5, 5, 10, 10, 10, 10};
    const double step = kFactor[std::clamp(static_cast<int>(std::trunc(b)), 0, 9)] * p;
    *digits = d;
    // A negative width (never produced by SetRanges) gets the step of its size.
    return w < 0 ? -step : step;
}

CGraph::CGraph(QWidget* parent) : QWidget(parent)
{
    m_crBack = palette().color(QPalette::Base);
    m_crText = palette().color(QPalette::Text);
    m_crGrid = palette().color(QPalette::Text);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CGraph::~CGraph() = default;

void CGraph::SetRanges(double xMin, double xMax, double yMin, double yMax)
{
    m_dXMin = xMin;
    m_dXMax = xMax;
    m_dYMin = yMin;
    m_dYMax = yMax;
    LayOutAxis(m_dXMin, m_dXMax, 0.001, m_bNegativeX ? -kXLimit : 0, kXLimit);
    LayOutAxis(m_dYMin, m_dYMax, 0.0001, -kYLimit, kYLimit);
    int d = 0;
    m_dXStep = GraphStep(m_dXMax - m_dXMin, &d);
    m_strXFormat = LabelFormat(m_dXStep, d);
    int e = 0;
    m_dYStep = GraphStep(m_dYMax - m_dYMin, &e);
    m_strYFormat = LabelFormat(m_dYStep, e);
    m_bRedraw = true;
}

void CGraph::Reset()
{
    m_points.clear();
    m_bRedraw = true;
}

void CGraph::AddPoint(double x, double y)
{
    if (m_points.size() < static_cast<size_t>(kMaxPoints))
        m_points.emplace_back(x, y);
    m_bRedraw = true;
}

std::vector<double> CGraph::GridPositions(double lo, double hi, double s)
{
    std::vector<double> positions;
    if (!(s > 0) || !std::isfinite(s) || !std::isfinite(lo) || !std::isfinite(hi))
        return positions;
    const double k = std::trunc(lo / s);
    for (int i = 0; i < kMaxGridPositions; ++i) {
        // The first position keeps its sign: -0.0 is a position of its own.
        const double pos = i == 0 ? k * s : (k + i) * s;
        if (!(pos - hi <= s * 0.00001))
            break;
        positions.push_back(pos);
    }
    return positions;
}

QStringList CGraph::XLabels() const
{
    QStringList labels;
    for (const double x : GridPositions(m_dXMin, m_dXMax, m_dXStep))
        labels << FormatLabel(m_strXFormat, x, false);
    return labels;
}

QStringList CGraph::YLabels() const
{
    QStringList labels;
    for (const double y : GridPositions(m_dYMin, m_dYMax, m_dYStep))
        labels << FormatLabel(m_strYFormat, y, true);
    return labels;
}

int CGraph::Column(double x) const
{
    return ToPixel(m_rcPlot.left + (x - m_dXMin) / (m_dXMax - m_dXMin) * (m_rcPlot.right - m_rcPlot.left));
}

int CGraph::Row(double y) const
{
    return ToPixel(m_rcPlot.bottom - (y - m_dYMin) / (m_dYMax - m_dYMin) * (m_rcPlot.bottom - m_rcPlot.top));
}

void CGraph::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    m_rcClient = CPaintRect::FromSize(size());
    if (m_bRedraw)
        m_picture.MarkChanged();
    m_picture.Paint(*this, [this](QPixmap& picture) {
        m_rcPlot = m_rcClient;
        DrawPicture(picture);
    });
    m_bRedraw = false;
}

void CGraph::DrawPicture(QPixmap& picture)
{
    ++m_nRedrawCount;
    QPainter p(&picture);
    const CPaintRect& c = m_rcClient;
    p.fillRect(c.ToQRect(), m_crBack);
    // Nothing to lay out before the owner has given ranges.
    if (!(m_dXMax > m_dXMin) || !(m_dYMax > m_dYMin))
        return;

    const int w = c.Width();
    const QPen thin(m_crGrid, w / 1000 + 1, Qt::SolidLine);
    const QPen thick(m_crLine, (w / 1000) * 2 + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setFont(font());
    const QFontMetrics fm(font());
    p.setPen(thin);

    const std::vector<double> xs = GridPositions(m_dXMin, m_dXMax, m_dXStep);
    const QStringList xLabels = XLabels();
    const int cx = xLabels.isEmpty() ? 0 : fm.horizontalAdvance(xLabels.last());
    const int cy = fm.height();
    m_rcPlot.bottom = c.bottom - cy - 2;
    if (m_bLabelMargins) {
        m_rcPlot.top = m_rcPlot.top + cy / 2 + 1;
        m_rcPlot.right = m_rcPlot.right + 1 - cx / 2;
    }
    m_rcPlot.left = 0;

    const std::vector<double> ys = GridPositions(m_dYMin, m_dYMax, m_dYStep);
    const QStringList yLabels = YLabels();
    for (const QString& text : yLabels)
        m_rcPlot.left = std::max(m_rcPlot.left, fm.horizontalAdvance(text) + 2);

    for (const double y : ys) {
        const int r = Row(y);
        if (r >= c.top && r <= c.bottom)
            p.drawLine(m_rcPlot.left, r, m_rcPlot.right, r);
    }
    for (const double x : xs) {
        const int col = Column(x);
        if (col >= c.left && col <= c.right)
            p.drawLine(col, m_rcPlot.bottom, col, m_rcPlot.top);
    }

    p.setPen(m_crText);
    const auto text = [&](int left, int top, const QString& s) {
        p.drawText(QRect(left, top, fm.horizontalAdvance(s), cy), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
    };
    const int h = cy / 2;
    for (size_t i = 0; i < ys.size(); ++i) {
        int r = std::max(Row(ys[i]), c.top + h);
        if (c.bottom - cy < r + h)
            r = c.bottom - static_cast<int>(cy * 1.5);
        if (r >= c.top && r <= c.bottom)
            text(m_rcPlot.left - fm.horizontalAdvance(yLabels[i]) - 1, r - h, yLabels[i]);
    }
    for (size_t i = 0; i < xs.size(); ++i) {
        const int col = Column(xs[i]);
        if (col >= c.left && col <= c.right)
            text(col - fm.horizontalAdvance(xLabels[i]) / 2, m_rcPlot.bottom + 1, xLabels[i]);
    }

    if (m_nDrawMode == 2 && m_points.size() >= 2) {
        p.setPen(thick);
        // A point that is no number breaks the line instead of bending it.
        QPolygon run;
        const auto flush = [&]() {
            if (run.size() >= 2)
                p.drawPolyline(run);
            run.clear();
        };
        for (const QPointF& pt : m_points) {
            if (std::isnan(pt.x()) || std::isnan(pt.y()))
                flush();
            else
                run << QPoint(Column(pt.x()), Row(pt.y()));
        }
        flush();
    }

    if (m_bMarkers) {
        // The points themselves, so a table's few points can be told from
        // the line between them.
        const int size = MarkerSize();
        for (size_t i = 0; i < m_points.size(); ++i) {
            const QPointF& pt = m_points[i];
            if (std::isnan(pt.x()) || std::isnan(pt.y()))
                continue;
            const QPoint centre = PointPosition(i);
            p.fillRect(QRect(centre.x() - size / 2, centre.y() - size / 2, size, size), m_crLine);
        }
    }
    if (m_nMarkedPoint >= 0 && static_cast<size_t>(m_nMarkedPoint) < m_points.size()) {
        const QPointF& pt = m_points[static_cast<size_t>(m_nMarkedPoint)];
        if (!std::isnan(pt.x()) && !std::isnan(pt.y())) {
            const int radius = RingRadius();
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(WarningColor(), std::max(2, radius / 3)));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(PointPosition(static_cast<size_t>(m_nMarkedPoint)), radius, radius);
            p.setRenderHint(QPainter::Antialiasing, false);
        }
    }
}

int CGraph::MarkerSize() const
{
    return std::max(5, m_rcClient.Width() / 80) | 1;
}

int CGraph::RingRadius() const
{
    return MarkerSize() * 2;
}

QPoint CGraph::PointPosition(size_t index) const
{
    if (index >= m_points.size())
        return {};
    return QPoint(Column(m_points[index].x()), Row(m_points[index].y()));
}
