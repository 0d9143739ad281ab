#pragma once

#include "widgets/CachedPicture.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <vector>

// Tick distance for a scale of width x: 1, 2, 5 or 10 times a power of ten,
// for about five ticks; never below 0.0001, negative for a negative width,
// 0 for a zero (or non-finite) width.
double NiceStep(double x);

// min / step rounded half away from zero to a whole number, times step:
// the first tick of a scale.
double RoundToStep(double min, double step);

// A vertical bar meter: caption above, the bar in the left half with
// labelled ticks across, up to two value lines below. The picture is drawn
// into an off-screen copy only after its data changed; every other paint
// just copies that picture to the screen.
class CMeter : public QWidget
{
    Q_OBJECT
public:
    explicit CMeter(QWidget* parent = nullptr);

    // The scale as drawn, and the distance between two ticks.
    void SetScale(double min, double max, double step);
    // No scale is known: the value's text is drawn, without level or ticks,
    // until the next SetScale.
    void ClearScale();
    bool HasScale() const { return !m_bNoScale; }
    // The value drawn as the bar's level and its two text lines; when show
    // is false only the empty bar and the caption are drawn.
    void SetValue(double value, const QString& line1, const QString& line2, bool show);
    void SetCaption(const QString& caption);
    // Decimals of the tick labels (0 to 4).
    void SetDecimals(int decimals);
    // A short text drawn beside the bar, between its ticks (what the scale
    // is when it is not the value's own); empty for none.
    void SetNote(const QString& note);
    QString Note() const { return m_strNote; }

    double Min() const { return m_dMin; }
    double Max() const { return m_dMax; }
    double Step() const { return m_dStep; }
    double Value() const { return m_dValue; }
    QString Value1() const { return m_strValue1; }
    QString Value2() const { return m_strValue2; }
    QString Caption() const { return m_strCaption; }
    bool ShowsValue() const { return m_bShowValue; }
    int Decimals() const { return m_nDecimals; }
    // The bar of the last drawing, in widget coordinates.
    QRect BarRect() const { return m_rcBar.ToQRect(); }
    // Tick values of the current scale, lowest first.
    std::vector<double> Ticks() const;
    // The label of a tick value.
    QString TickLabel(double t) const;
    // How often the off-screen picture has been drawn.
    int RedrawCount() const { return m_nRedrawCount; }

    QColor LevelColor() const { return m_crLevel; }
    QColor EmptyColor() const { return m_crEmpty; }
    QColor FaceColor() const { return m_crFace; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void MarkChanged();
    void DrawPicture(QPixmap& picture);
    // The two value lines and the caption.
    void DrawTexts(QPainter& p);
    int ValueRow(double v) const;

    double m_dMin = 0;
    double m_dMax = 0;
    double m_dStep = 0;
    CPaintRect m_rcClient;
    CPaintRect m_rcBar;
    double m_dValue = 0;
    QString m_strValue1;
    QString m_strValue2;
    QString m_strCaption;
    QString m_strNote;
    bool m_bShowValue = false;
    bool m_bNoScale = false;
    CCachedPicture m_picture;
    QColor m_crFace;
    QColor m_crText;
    QColor m_crLevel{50, 220, 110};
    QColor m_crEmpty{150, 150, 150};
    int m_nDecimals = 0;
    int m_nRedrawCount = 0;
};
