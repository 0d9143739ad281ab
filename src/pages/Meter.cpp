/*
 * Draws a vertical bar meter from a stored scale, value and texts. The setters compare new data
 * with the stored data and call MarkChanged only on a difference, so repeated identical readings
 * cost no redraw. At a paint, paintEvent takes the widget's size and DrawPicture renders the whole
 * picture from the fields, with ValueRow mapping numbers to pixel rows and Ticks giving the marks.
 * On a full drawing DrawTexts comes last, as its white caption strip covers tick labels that reach
 * too high.
 */
#include "pages/Meter.h"

#include "parameters/ValueConversion.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Rows are kept to this band so that a value far off the scale never
// overflows the integer pixel arithmetic.
constexpr double kRowLimit = 30000;
// More ticks than any scale gets (a width below ten steps gives at most
// eleven); it only ends the loop when a scale far from zero is narrower than
// the resolution of its doubles.
constexpr int kMaxTicks = 64;

const QColor kBlue(50, 50, 255);

// NaN differs from itself, so a plain comparison would see a change at each call and redraw for
// the same NaN.
bool SameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
} // namespace

// Scales a fifth of the width to a single leading digit and looks up its factor: 110 gives 22,
// then 2.2 with scale 10, digit 2, step 20. A width of 23 gives 4.6, digit 4, step 5.
double NiceStep(double x)
{
    double b = std::fabs(x) / 5;
    // Zero would never leave the second loop below, and infinity never the first.
    if (b == 0 || !std::isfinite(b))
        return 0;
    double scale = 1;
    if (b >= 1) {
        while (std::trunc(b) >= 10) {
            b /= 10;
            scale *= 10;
        }
    } else {
        while (std::trunc(b) <= 0) {
            b *= 10;
            scale /= 10;
        }
    }
    static const int kFactor[10] = {1, 1, 2, 5, 5, 5, 10, 10, 10, 10};
    const int digit = std::clamp(static_cast<int>(std::trunc(b)), 0, 9);
    double d = kFactor[digit] * scale;
    if (!(d > 0.0001))
        d = 0.0001;
    return x < 0 ? -d : d;
}

double RoundToStep(double min, double step)
{
    if (step == 0 || !std::isfinite(step))
        return min;
    return std::round(min / step) * step;
}

CMeter::CMeter(QWidget* parent) : QWidget(parent)
{
    m_crFace = palette().color(QPalette::Button);
    m_crText = palette().color(QPalette::ButtonText);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CMeter::MarkChanged()
{
    m_picture.MarkChanged();
    update();
}

void CMeter::SetScale(double min, double max, double step)
{
    // After ClearScale the old numbers are still stored, so the same scale must get past this test
    // to be drawn again.
    if (!m_bNoScale && SameNumber(min, m_dMin) && SameNumber(max, m_dMax) && SameNumber(step, m_dStep))
        return;
    m_bNoScale = false;
    m_dMin = min;
    m_dMax = max;
    m_dStep = step;
    MarkChanged();
}

void CMeter::ClearScale()
{
    if (m_bNoScale)
        return;
    m_bNoScale = true;
    MarkChanged();
}

void CMeter::SetValue(double value, const QString& line1, const QString& line2, bool show)
{
    if (SameNumber(value, m_dValue) && line1 == m_strValue1 && line2 == m_strValue2 && show == m_bShowValue)
        return;
    m_dValue = value;
    m_strValue1 = line1;
    m_strValue2 = line2;
    m_bShowValue = show;
    MarkChanged();
}

void CMeter::SetCaption(const QString& caption)
{
    if (caption == m_strCaption)
        return;
    m_strCaption = caption;
    MarkChanged();
}

void CMeter::SetNote(const QString& note)
{
    if (note == m_strNote)
        return;
    m_strNote = note;
    MarkChanged();
}

void CMeter::SetDecimals(int decimals)
{
    decimals = std::clamp(decimals, 0, 4);
    if (decimals == m_nDecimals)
        return;
    m_nDecimals = decimals;
    MarkChanged();
}

std::vector<double> CMeter::Ticks() const
{
    std::vector<double> ticks;
    if (!(m_dStep > 0) || !std::isfinite(m_dStep) || !std::isfinite(m_dMin) || !std::isfinite(m_dMax))
        return ticks;
    // The nearest multiple may lie below the scale: a minimum of 12 with step 5 starts at 10,
    // which DrawPicture skips.
    const double first = RoundToStep(m_dMin, m_dStep);
    for (int i = 0; i < kMaxTicks; ++i) {
        // Multiplied rather than summed, so rounding errors do not pile up; the small allowance
        // below keeps a last tick that lands just above the maximum.
        const double t = first + i * m_dStep;
        if (!(t <= m_dMax + 0.00001))
            break;
        ticks.push_back(t);
    }
    return ticks;
}

QString CMeter::TickLabel(double t) const
{
    // Half a unit of the fourth decimal is added away from zero before the cut, so 0.3 stored
    // slightly low still becomes 3000 and not 2999.
    const double scaled = std::trunc((t >= 0 ? t + 0.00005 : t - 0.00005) * 10000);
    if (scaled >= INT32_MIN && scaled <= INT32_MAX)
        return FormatScaled(static_cast<int32_t>(scaled), m_nDecimals);
    // Only a scale beyond the 32-bit scaled values gets here: the same cut
    // of the decimals, printed from the double.
    const double p = std::pow(10.0, m_nDecimals);
    // With one decimal, 1234567.89 is cut to 1234567.8, not rounded up.
    const double cut = std::trunc(scaled / 10000 * p) / p;
    return std::fabs(cut) < 1e15 ? QString::number(cut, 'f', m_nDecimals) : QString::number(cut, 'g', 6);
}

int CMeter::ValueRow(double v) const
{
    // The minimum sits on the bar's bottom row and the maximum on its top: rows 40 to 240 and a
    // scale of -5 to 105 put 50 at row 140. DrawPicture rules out a zero width first, as it is the
    // divisor.
    double r = m_rcBar.bottom - (v - m_dMin) / (m_dMax - m_dMin) * (m_rcBar.bottom - m_rcBar.top);
    // A value that is no number counts as below the scale: the bar stays empty.
    if (std::isnan(r))
        r = kRowLimit;
    return static_cast<int>(std::clamp(r, -kRowLimit, kRowLimit));
}

void CMeter::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    // Set before Paint, because DrawPicture lays everything out from it.
    m_rcClient = CPaintRect::FromSize(size());
    m_picture.Paint(*this, [this](QPixmap& picture) { DrawPicture(picture); });
}

void CMeter::DrawPicture(QPixmap& picture)
{
    ++m_nRedrawCount;
    QPainter p(&picture);
    p.setFont(font());
    const QFontMetrics fm(font());
    const int h = fm.height();
    const CPaintRect& c = m_rcClient;
    const auto fill = [&p](int left, int top, int right, int bottom, const QColor& colour) {
        if (right > left && bottom > top)
            p.fillRect(QRect(left, top, right - left, bottom - top), colour);
    };
    const auto centred = [&](int top, const QString& text) {
        p.drawText(QRect(c.left, top, c.Width(), h), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
    };

    fill(c.left, c.top, c.right, c.bottom, m_crFace);
    // Room for two text lines stays free above and below: with a text height of 15, a widget of
    // 100 by 200 gets a bar from row 32 to 169, 50 wide.
    m_rcBar = {c.left, c.top + 2 * h + 2, c.right - c.Width() / 2, c.bottom - 2 * h - 1};
    const CPaintRect& bar = m_rcBar;

    if (!m_bShowValue) {
        fill(bar.left, bar.top, bar.right, bar.bottom, m_crEmpty);
        fill(c.left, bar.bottom + 1, c.right, c.bottom, Qt::white);
        fill(c.left, c.top, c.right, bar.top - h, Qt::white);
        p.setPen(kBlue);
        centred(c.top + 1, m_strCaption);
        return;
    }

    fill(c.left, c.bottom - 2 * h, c.right, c.bottom, Qt::white);
    if (m_bNoScale) {
        // A value without a known range: its text, but no level and no ticks.
        fill(bar.left, bar.top, bar.right, bar.bottom, m_crEmpty);
        DrawTexts(p);
        return;
    }
    if (m_dMin == m_dMax || !std::isfinite(m_dMax - m_dMin))
        return;

    // A value above the scale fills the bar and one below leaves it empty: the two fills meet at
    // this row and are each cut to the bar.
    const int yv = std::max(ValueRow(m_dValue), c.top);
    if (yv <= bar.bottom)
        fill(bar.left, std::max(bar.top, yv), bar.right, bar.bottom, m_crLevel);
    if (bar.top < yv)
        fill(bar.left, bar.top, bar.right, std::min(bar.bottom, yv), m_crEmpty);

    p.setPen(QPen(m_crText, 1));
    for (const double t : Ticks()) {
        const int yt = ValueRow(t);
        if (yt > bar.bottom)
            continue;
        p.drawText(QRect(c.left, yt - h, c.Width() - 1, h), Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip,
                   TickLabel(t));
        p.drawLine(c.left, yt, c.right - 1, yt);
    }
    const std::vector<double> ticks = Ticks();
    if (!m_strNote.isEmpty() && !ticks.empty()) {
        // Beside the bar, below the top tick's line and above the lowest
        // tick's label.
        const int top = std::max(bar.top, ValueRow(ticks.back())) + 2;
        const int bottom = std::min(bar.bottom, ValueRow(ticks.front())) - h - 1;
        const QRect room(bar.right + 3, top, c.right - bar.right - 5, bottom - top);
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() * 0.85);
        p.setFont(small);
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_strNote);
        p.setFont(font());
    }
    DrawTexts(p);
}

void CMeter::DrawTexts(QPainter& p)
{
    const int h = QFontMetrics(font()).height();
    const CPaintRect& c = m_rcClient;
    const auto centred = [&](int top, const QString& text) {
        p.drawText(QRect(c.left, top, c.Width(), h), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
    };
    p.setPen(kBlue);
    centred(m_rcBar.bottom + 1, m_strValue1);
    centred(m_rcBar.bottom + h + 1, m_strValue2);
    // The white stops one text line above the bar, which leaves the label of a tick at the very
    // top readable, since labels stand above their lines.
    if (m_rcBar.top - h > c.top)
        p.fillRect(QRect(c.left, c.top, c.Width(), m_rcBar.top - h - c.top), Qt::white);
    centred(c.top + 1, m_strCaption);
}
