#include "pages/TrendPlot.h"

#include "pages/Meter.h"
#include "parameters/ValueConversion.h"
#include "widgets/ReadableColour.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A pause between two samples longer than this is drawn as a gap.
constexpr qint64 kMaxPauseMs = 5000;
const QColor kGrid(220, 220, 220);
const QColor kCursorBox(255, 255, 225);
// The output is drawn first and wider: where it equals the input (as it
// does while a transmitter follows its input), it shows on both sides of
// the input's line instead of hiding under it.
constexpr int kInputPen = 2;
constexpr int kOutputPen = 6;

// A tick label of the meters' form: the value cut to its decimals.
QString Label(double v, int decimals)
{
    // Works in ten-thousandths: 12.345 becomes 123450. The added 0.00005 keeps a value stored
    // slightly too low from losing its last digit. Beyond the int32 range, about 214748 either
    // way, the general number format is used instead.
    const double scaled = std::trunc((v >= 0 ? v + 0.00005 : v - 0.00005) * 10000);
    if (scaled >= INT32_MIN && scaled <= INT32_MAX)
        return FormatScaled(static_cast<int32_t>(scaled), std::clamp(decimals, 0, 4));
    return QString::number(v, 'g', 6);
}

// Time between two time labels for a span: about six of them.
qint64 TimeStep(qint64 span)
{
    // The first step that fits at most six times wins: 60000 ms gives 10 s (6 times), 600000 ms
    // gives 2 minutes (5 times), as 1 minute would fit 10 times.
    for (qint64 step : {10000LL, 30000LL, 60000LL, 120000LL, 300000LL, 600000LL, 1800000LL})
        if (span / step <= 6)
            return step;
    return 3600000;
}
} // namespace

CTrendPlot::CTrendPlot(QWidget* parent) : QWidget(parent)
{
    TakePaletteColours();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_clockTime = QDateTime::currentDateTime();
}

QColor CTrendPlot::InputColour()
{
    // The meters' value text.
    return {50, 50, 255};
}

QColor CTrendPlot::OutputColour()
{
    // The meters' level, a shade darker to stand out as a line.
    return {30, 170, 80};
}

int CTrendPlot::InputPenWidth()
{
    return kInputPen;
}

int CTrendPlot::OutputPenWidth()
{
    return kOutputPen;
}

// Keeps the pointers, not copies: the series must outlive their use here, and their owner calls
// MarkChanged after changing them.
void CTrendPlot::SetSeries(const CTrendSeries* input, const CTrendSeries* output)
{
    m_pInput = input;
    m_pOutput = output;
    MarkChanged();
}

void CTrendPlot::SetAxes(const AXIS& input, const AXIS& output)
{
    // The page sets the axes on each answered poll, mostly with equal contents; those calls end
    // here.
    if (input == m_input && output == m_output)
        return;
    m_input = input;
    m_output = output;
    MarkChanged();
}

void CTrendPlot::SetWindow(qint64 now, qint64 spanMs)
{
    if (now == m_nNow && spanMs == m_nSpan)
        return;
    m_nNow = now;
    // At least one second, so that the divisions by the span stay defined.
    m_nSpan = std::max<qint64>(spanMs, 1000);
    MarkChanged();
}

// Ties one steady time to a clock time. It requests no redraw, so the labels follow with the next
// one.
void CTrendPlot::SetClock(qint64 steadyMs, const QDateTime& atSteadyMs)
{
    m_nClockSteady = steadyMs;
    m_clockTime = atSteadyMs;
}

void CTrendPlot::MarkChanged()
{
    m_picture.MarkChanged();
    update();
}

void CTrendPlot::Redraw()
{
    m_picture.Redraw(*this, [this](QPixmap& picture) { DrawPicture(picture); });
}

void CTrendPlot::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    m_picture.Paint(*this, [this](QPixmap& picture) { DrawPicture(picture); });
    QPainter p(this);
    const QString text = CursorText(m_cursor);
    if (text.isEmpty())
        return;
    // The cursor is drawn over the picture, never into it, in the text's
    // colour as far as it reads on the plot and on its box.
    p.setPen(QPen(ReadableOn(m_crText, Qt::white), 1, Qt::DashLine));
    p.drawLine(m_cursor.x(), m_rcPlot.top(), m_cursor.x(), m_rcPlot.bottom());
    const QFontMetrics fm(font());
    QRect box = fm.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft, text).adjusted(-3, -2, 3, 2);
    box.moveTopLeft(QPoint(m_cursor.x() + 6, m_rcPlot.top() + 4));
    if (box.right() > m_rcPlot.right())
        box.moveRight(m_cursor.x() - 6);
    p.fillRect(box, kCursorBox);
    p.setPen(ReadableOn(m_crText, kCursorBox));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.drawText(box.adjusted(3, 2, -3, -2), Qt::AlignLeft, text);
}

void CTrendPlot::TakePaletteColours()
{
    m_crFace = palette().color(QPalette::Button);
    m_crText = palette().color(QPalette::ButtonText);
}

void CTrendPlot::changeEvent(QEvent* e)
{
    // A desktop that turns dark (or light) while the program runs.
    if (e->type() == QEvent::PaletteChange) {
        TakePaletteColours();
        MarkChanged();
    }
    QWidget::changeEvent(e);
}

void CTrendPlot::mouseMoveEvent(QMouseEvent* e)
{
    m_cursor = e->position().toPoint();
    update();
}

void CTrendPlot::leaveEvent(QEvent*)
{
    // This point lies outside the plot, which starts to the right of the labels and below the
    // captions, so CursorText returns nothing and no cursor is drawn.
    m_cursor = QPoint(-1, -1);
    update();
}

qint64 CTrendPlot::TimeAtX(int x) const
{
    const int w = std::max(m_rcPlot.width(), 1);
    // The reverse of the time grid's x calculation: with 300 pixels for 60000 ms, pixel 150 is
    // 30000 ms before m_nNow.
    return m_nNow - m_nSpan + qint64(double(x - m_rcPlot.left()) * double(m_nSpan) / w);
}

QString CTrendPlot::TimeText(qint64 ms, bool seconds) const
{
    // If steady time 5000 was set as 12:00:00, then 65000 reads 12:01:00.
    const QDateTime time = m_clockTime.addMSecs(ms - m_nClockSteady);
    return time.toString(seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

QString CTrendPlot::CursorText(const QPoint& pos) const
{
    if (!m_rcPlot.contains(pos))
        return {};
    const qint64 t = TimeAtX(pos.x());
    // Within two pixels' time of the cursor.
    const qint64 tolerance = std::max<qint64>(2 * m_nSpan / std::max(m_rcPlot.width(), 1), 500);
    QStringList lines{TimeText(t, true)};
    const std::pair<const CTrendSeries*, const AXIS*> series[] = {{m_pInput, &m_input}, {m_pOutput, &m_output}};
    for (const auto& [s, axis] : series) {
        // A missing series and a gap both come out as NaN and show a dash.
        const double v = s ? s->Nearest(t, tolerance) : std::nan("");
        lines << axis->strCaption + QStringLiteral(": ") +
                     (std::isnan(v) ? QStringLiteral("-") : Label(v, axis->nDecimals) + axis->strUnit);
    }
    return lines.join(QLatin1Char('\n'));
}

void CTrendPlot::VisibleRange(const CTrendSeries* series, const AXIS& axis, double* low, double* high) const
{
    *low = axis.dLow;
    *high = axis.dHigh;
    if (axis.bRange || !series)
        return;
    // Without a known range the axis follows the values shown.
    if (!series->Range(m_nNow - m_nSpan, m_nNow, low, high)) {
        *low = 0;
        *high = 100;
    }
    // A constant series gives a range of no height, which the row calculation would divide by; 20
    // to 20 becomes 19 to 21.
    if (*high - *low < 1e-9) {
        *low -= 1;
        *high += 1;
    }
}

void CTrendPlot::DrawPicture(QPixmap& picture)
{
    ++m_nRedrawCount;
    QPainter p(&picture);
    p.setFont(font());
    const QFontMetrics fm(font());
    const int h = fm.height();
    p.fillRect(rect(), m_crFace);

    double inLow = 0, inHigh = 100, outLow = 0, outHigh = 100;
    VisibleRange(m_pInput, m_input, &inLow, &inHigh);
    VisibleRange(m_pOutput, m_output, &outLow, &outHigh);
    const double inStep = NiceStep(inHigh - inLow);
    const double outStep = NiceStep(outHigh - outLow);
    auto labelWidth = [&](double low, double high, double step, int decimals) {
        int widest = fm.horizontalAdvance(QStringLiteral("0000"));
        if (step > 0)
            for (double t = RoundToStep(low, step); t <= high + step * 1e-6; t += step)
                widest = std::max(widest, fm.horizontalAdvance(Label(t, decimals)));
        return widest;
    };
    const int left = labelWidth(inLow, inHigh, inStep, m_input.nDecimals) + 6;
    const int right = labelWidth(outLow, outHigh, outStep, m_output.nDecimals) + 6;
    m_rcPlot = QRect(QPoint(left, h + 4), QPoint(width() - right - 1, height() - h - 5));
    if (m_rcPlot.width() < 8 || m_rcPlot.height() < 8)
        return;
    p.fillRect(m_rcPlot, Qt::white);

    // Texts on the widget's face in the series' colours, or shades of them
    // that read on it (a dark palette's face).
    const QColor inText = ReadableOn(InputColour(), m_crFace);
    const QColor outText = ReadableOn(OutputColour(), m_crFace);
    DrawLegend(p, h, inText, outText);

    auto row = [&](double v, double low, double high) {
        const double y = m_rcPlot.bottom() - (v - low) / (high - low) * m_rcPlot.height();
        return int(std::clamp(y, -30000.0, 30000.0));
    };
    // A tick's label centred on its tick, but never up into the legend.
    auto labelTop = [&](int y) { return std::max(y - h / 2, h + 2); };
    // Input ticks with the grid, output ticks on the right edge.
    int ticks = 0;
    for (double t = RoundToStep(inLow, inStep); inStep > 0 && t <= inHigh + inStep * 1e-6 && ticks < 64;
         t += inStep, ++ticks) {
        const int y = row(t, inLow, inHigh);
        if (y < m_rcPlot.top() || y > m_rcPlot.bottom())
            continue;
        p.setPen(kGrid);
        p.drawLine(m_rcPlot.left(), y, m_rcPlot.right(), y);
        p.setPen(inText);
        p.drawText(QRect(0, labelTop(y), left - 4, h), Qt::AlignRight | Qt::AlignVCenter, Label(t, m_input.nDecimals));
    }
    ticks = 0;
    for (double t = RoundToStep(outLow, outStep); outStep > 0 && t <= outHigh + outStep * 1e-6 && ticks < 64;
         t += outStep, ++ticks) {
        const int y = row(t, outLow, outHigh);
        if (y < m_rcPlot.top() || y > m_rcPlot.bottom())
            continue;
        p.setPen(OutputColour());
        p.drawLine(m_rcPlot.right() - 3, y, m_rcPlot.right(), y);
        p.setPen(outText);
        p.drawText(QRect(m_rcPlot.right() + 4, labelTop(y), right - 4, h), Qt::AlignLeft | Qt::AlignVCenter,
                   Label(t, m_output.nDecimals));
    }
    // Time grid: whole steps of local time. A time's label stays under the
    // plot, clear of the axes' labels beside it; one that would reach past
    // the plot's edge, or into the label before it, is left out (a narrow
    // plot labels every other line).
    const qint64 step = TimeStep(m_nSpan);
    int labelsEnd = std::numeric_limits<int>::min();
    const qint64 offset = m_clockTime.toMSecsSinceEpoch() + m_clockTime.offsetFromUtc() * 1000LL - m_nClockSteady;
    const qint64 first = ((m_nNow - m_nSpan + offset) / step + 1) * step - offset;
    for (qint64 t = first; t <= m_nNow; t += step) {
        const int x = m_rcPlot.left() + int(double(t - (m_nNow - m_nSpan)) * m_rcPlot.width() / double(m_nSpan));
        p.setPen(kGrid);
        p.drawLine(x, m_rcPlot.top(), x, m_rcPlot.bottom());
        const QString text = TimeText(t, step < 60000);
        const int half = fm.horizontalAdvance(text) / 2 + 1;
        if (x - half < m_rcPlot.left() || x + half > m_rcPlot.right() || x - half < labelsEnd + fm.averageCharWidth())
            continue;
        labelsEnd = x + half;
        p.setPen(m_crText);
        p.drawText(QRect(x - half, m_rcPlot.bottom() + 3, 2 * half, h), Qt::AlignHCenter | Qt::AlignTop, text);
    }

    p.setClipRect(m_rcPlot);
    if (m_pOutput)
        DrawSeries(p, *m_pOutput, outLow, outHigh,
                   QPen(OutputColour(), kOutputPen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (m_pInput)
        DrawSeries(p, *m_pInput, inLow, inHigh, QPen(InputColour(), kInputPen));
    p.setClipping(false);
    p.setPen(QColor(150, 150, 150));
    p.drawRect(m_rcPlot.adjusted(0, 0, -1, -1));
}

void CTrendPlot::DrawLegend(QPainter& p, int h, const QColor& inText, const QColor& outText)
{
    // Each caption beside a piece of its series' line as the plot draws it
    // (on the plot's white), the input on the left, the output on the right.
    const QFontMetrics fm(p.font());
    const int key = 2 * h;
    auto entry = [&](int x, const QString& caption, const QPen& pen, const QColor& text) {
        const QRect swatch(x, 2, key, h - 2);
        p.fillRect(swatch, Qt::white);
        p.setPen(pen);
        p.drawLine(swatch.left() + 3, swatch.center().y(), swatch.right() - 3, swatch.center().y());
        p.setPen(text);
        p.drawText(QRect(swatch.right() + 5, 1, fm.horizontalAdvance(caption) + 2, h), Qt::AlignLeft | Qt::AlignTop,
                   caption);
    };
    m_rcInputKey = QRect(2, 2, key, h - 2);
    entry(2, m_input.strCaption, QPen(InputColour(), kInputPen), inText);
    const int outX = width() - 4 - key - 5 - fm.horizontalAdvance(m_output.strCaption);
    m_rcOutputKey = QRect(outX, 2, key, h - 2);
    entry(outX, m_output.strCaption, QPen(OutputColour(), kOutputPen), outText);
}

void CTrendPlot::DrawSeries(QPainter& p, const CTrendSeries& series, double low, double high, const QPen& pen) const
{
    const std::vector<CTrendSeries::COLUMN> columns =
        series.Reduce(m_nNow - m_nSpan, m_nNow, m_rcPlot.width(), kMaxPauseMs);
    auto row = [&](double v) {
        const double y = m_rcPlot.bottom() - (v - low) / (high - low) * m_rcPlot.height();
        return int(std::clamp(y, -30000.0, 30000.0));
    };
    p.setPen(pen);
    int lastX = -1;
    int lastY = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const CTrendSeries::COLUMN& c = columns[i];
        if (!c.bData)
            continue;
        const int x = m_rcPlot.left() + int(i);
        if (lastX >= 0 && !c.bBreakBefore)
            p.drawLine(lastX, lastY, x, row(c.dFirst));
        if (c.dMin != c.dMax)
            p.drawLine(x, row(c.dMin), x, row(c.dMax));
        else
            p.drawPoint(x, row(c.dMin));
        lastX = x;
        lastY = row(c.dLast);
    }
}
