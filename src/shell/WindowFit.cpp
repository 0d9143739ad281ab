/*
 * Lays out a window's controls for a size other than its template's and restores a saved window
 * placement onto the present screens. Controls are registered with Add, Capture records the
 * window's size and their geometry as the base, and Apply computes each position afresh from that
 * base, so rounding never accumulates. Apply also runs whenever a scroll bar's value changes.
 * FitPlacement is independent of this state and works only on its arguments.
 */
#include "shell/WindowFit.h"

#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>

CWindowFit::CWindowFit(QWidget* window)
    : QObject(window), m_pWindow(window), m_pHorizontal(new QScrollBar(Qt::Horizontal, window)),
      m_pVertical(new QScrollBar(Qt::Vertical, window))
{
    for (QScrollBar* bar : {m_pHorizontal, m_pVertical}) {
        // The keyboard's way through the window stays the controls'.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this] { Apply(); });
    }
}

void CWindowFit::Add(QWidget* control, int flags)
{
    Add(control, flags, FOLLOW());
}

// The entry keeps a plain pointer, so the control must outlive later Capture and Apply calls. Its
// base stays an empty rectangle until Capture runs, so add controls first.
void CWindowFit::Add(QWidget* control, int flags, const FOLLOW& follow)
{
    if (!control)
        return;
    FOLLOW all = follow;
    // A flag counts as a full share of 1 on top of the given fraction.
    all.dMoveX += (flags & kMoveRight) ? 1 : 0;
    all.dGrowX += (flags & kGrowWidth) ? 1 : 0;
    all.dMoveY += (flags & kMoveDown) ? 1 : 0;
    all.dGrowY += (flags & kGrowHeight) ? 1 : 0;
    m_entries.push_back({control, flags, all, QRect()});
}

void CWindowFit::Capture()
{
    m_baseSize = m_pWindow->size();
    for (Entry& e : m_entries)
        e.base = e.control->geometry();
}

void CWindowFit::Apply()
{
    // Before Capture the base size is invalid, hence empty, and nothing is placed. The flag stops
    // re-entry: setRange below may clamp a bar's value, whose signal calls Apply again.
    if (m_bApplying || m_baseSize.isEmpty())
        return;
    m_bApplying = true;
    const QSize size = m_pWindow->size();
    const int bar = m_pWindow->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pWindow);
    // A bar for one direction takes room from the other.
    bool horizontal = size.width() < m_baseSize.width();
    // With base 800 x 600, a bar of 16 and a window of 810 x 590, the height needs a vertical bar;
    // that leaves 794 of width, so the second horizontal test turns true as well.
    bool vertical = size.height() - (horizontal ? bar : 0) < m_baseSize.height();
    horizontal = size.width() - (vertical ? bar : 0) < m_baseSize.width();
    const int width = size.width() - (vertical ? bar : 0);
    const int height = size.height() - (horizontal ? bar : 0);

    m_pHorizontal->setVisible(horizontal);
    m_pVertical->setVisible(vertical);
    m_pHorizontal->setRange(0, std::max(0, m_baseSize.width() - width));
    m_pHorizontal->setPageStep(std::max(1, width));
    m_pVertical->setRange(0, std::max(0, m_baseSize.height() - height));
    m_pVertical->setPageStep(std::max(1, height));
    m_pHorizontal->setGeometry(0, size.height() - bar, width, bar);
    m_pVertical->setGeometry(size.width() - bar, 0, bar, height);
    // Read after setRange, so the offsets are already clamped to the new ranges.
    const int offsetX = horizontal ? m_pHorizontal->value() : 0;
    const int offsetY = vertical ? m_pVertical->value() : 0;

    // An axis that scrolls has no growth, since its room is below the base. An odd pixel goes to
    // the right pane: 101 splits into 50 and 51.
    const int dx = std::max(0, width - m_baseSize.width());
    const int dy = std::max(0, height - m_baseSize.height());
    const int left = dx / 2;
    const int right = dx - left;
    for (const Entry& e : m_entries) {
        const int pane = e.flags & 0x03;
        const int growth = pane == kLeftPane ? left : pane == kRightPane ? right : pane == kSpan ? dx : 0;
        QRect r = e.base;
        if (!(e.flags & kInner)) {
            r.translate(-offsetX, -offsetY);
            if (pane == kMiddle || pane == kRightPane)
                r.translate(left, 0);
        }
        // Whole pixels of a part of the growth, the same for the same part.
        auto part = [](int growth, double share) { return int(std::floor(growth * share + 1e-9)); };
        const FOLLOW& f = e.follow;
        // Each edge is rounded from its total share. With dy 10, a control growing by 0.3 and one
        // below it moving by 0.3 both shift their common edge by 3. The 1e-9 keeps products such
        // as 100 * 0.29, which fall just under a whole number, from losing a pixel.
        r.setCoords(r.left() + part(growth, f.dMoveX), r.top() + part(dy, f.dMoveY),
                    r.right() + part(growth, f.dMoveX + f.dGrowX), r.bottom() + part(dy, f.dMoveY + f.dGrowY));
        if (e.control->geometry() != r)
            e.control->setGeometry(r);
    }
    // Keeps the bars above sibling controls that overlap them.
    m_pHorizontal->raise();
    m_pVertical->raise();
    m_bApplying = false;
}

QRect FitPlacement(int x, int y, int width, int height, const QList<QRect>& screens, const QSize& minimum)
{
    // In 64 bits: a profile may hold values whose sums leave the int range.
    const int64_t w = std::max<int64_t>(width, 1), h = std::max<int64_t>(height, 1);
    if (screens.isEmpty())
        return QRect(x, y, int(std::clamp<int64_t>(w, minimum.width(), kMaxWindowSide)),
                     int(std::clamp<int64_t>(h, minimum.height(), kMaxWindowSide)));
    // Both extents must be positive; two negative ones would multiply to a false overlap.
    auto overlap = [&](const QRect& s) {
        const int64_t dx = std::min<int64_t>(int64_t(x) + w, int64_t(s.x()) + s.width()) - std::max<int64_t>(x, s.x());
        const int64_t dy = std::min<int64_t>(int64_t(y) + h, int64_t(s.y()) + s.height()) - std::max<int64_t>(y, s.y());
        return dx > 0 && dy > 0 ? dx * dy : 0;
    };
    // Distance from the placement's centre to the screen, squared (as a
    // double: far off, the squares leave every integer type).
    auto distance = [&](const QRect& s) {
        const double cx = double(x) + double(w) / 2, cy = double(y) + double(h) / 2;
        const double dx = std::max({double(s.left()) - cx, cx - double(s.right()), 0.0});
        const double dy = std::max({double(s.top()) - cy, cy - double(s.bottom()), 0.0});
        return dx * dx + dy * dy;
    };
    const QRect* chosen = &screens.front();
    int64_t most = 0;
    // On equal overlap the earlier screen wins.
    for (const QRect& s : screens)
        if (const int64_t a = overlap(s); a > most) {
            most = a;
            chosen = &s;
        }
    if (most == 0)
        chosen = &*std::min_element(screens.begin(), screens.end(),
                                    [&](const QRect& a, const QRect& b) { return distance(a) < distance(b); });
    const QRect& area = *chosen;
    // The minimum is applied last, so it wins over a smaller screen area.
    const int fitW = int(std::max<int64_t>(std::min<int64_t>(w, area.width()), minimum.width()));
    const int fitH = int(std::max<int64_t>(std::min<int64_t>(h, area.height()), minimum.height()));
    // Wider than the area (its minimum): from the area's left edge.
    const int fitX = int(std::clamp<int64_t>(x, area.left(), std::max(area.left(), area.left() + area.width() - fitW)));
    // For example, y 900 with height 400 on an area from 0 to 1080 becomes 680.
    const int fitY = int(std::clamp<int64_t>(y, area.top(), std::max(area.top(), area.top() + area.height() - fitH)));
    return QRect(fitX, fitY, fitW, fitH);
}
