#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QScrollBar;
class QWidget;

// Fits a window laid out from its template to any size. Above the
// template's size the two panes share the extra width (the left one the
// first half, the right one the rest) and the extra height; each control
// grows or moves with its pane as its flags say. Below it nothing shrinks:
// scroll bars appear and move the controls instead, so none leaves the
// screen.
class CWindowFit : public QObject
{
public:
    enum Flags {
        kLeftPane = 0x00,
        // Between the panes: moves with the left pane's growth.
        kMiddle = 0x01,
        kRightPane = 0x02,
        // Under both panes: grows with the whole extra width.
        kSpan = 0x03,
        kGrowWidth = 0x10,
        kGrowHeight = 0x20,
        // Keeps its distance to the pane's right edge.
        kMoveRight = 0x40,
        // Keeps its distance to the window's bottom.
        kMoveDown = 0x80,
        // A control inside a page: its parent moves it already; only grows
        // and moves with the growth.
        kInner = 0x100,
    };

    // Beyond the flags: the parts of its pane's extra width by which a
    // control moves right and grows wider, and of the extra height by which
    // it moves down and grows taller (the meters take part of the height,
    // the tabs under them the rest). Edges are placed, not sizes, so two
    // controls that share an edge keep sharing it.
    struct FOLLOW
    {
        double dMoveX = 0, dGrowX = 0, dMoveY = 0, dGrowY = 0;
    };

    explicit CWindowFit(QWidget* window);

    void Add(QWidget* control, int flags);
    void Add(QWidget* control, int flags, const FOLLOW& follow);
    // The window's size now is the template's; the controls' places now are
    // their places at that size.
    void Capture();
    // Places every control for the window's size and scroll position.
    void Apply();

    QSize BaseSize() const { return m_baseSize; }
    QScrollBar* HorizontalBar() const { return m_pHorizontal; }
    QScrollBar* VerticalBar() const { return m_pVertical; }

private:
    struct Entry
    {
        QWidget* control;
        int flags;
        FOLLOW follow; // the flags' growth included
        QRect base;
    };

    QWidget* m_pWindow;
    QScrollBar* m_pHorizontal;
    QScrollBar* m_pVertical;
    QSize m_baseSize;
    std::vector<Entry> m_entries;
    bool m_bApplying = false;
};

// A window placement kept from an earlier run (x, y, width, height of the
// window's inside, any values a profile may hold), fitted to the available
// areas of this run's screens: on the screen it overlaps most (or, off every
// screen, the nearest one), no larger than that screen's area and no
// smaller than minimum, and moved so that it lies on it. Without screens
// only the size is bounded (kMaxWindowSide).
QRect FitPlacement(int x, int y, int width, int height, const QList<QRect>& screens, const QSize& minimum);

inline constexpr int kMaxWindowSide = 8192;
