#pragma once

#include "platform/Observer.h"

#include <QString>
#include <QWidget>

class CMeter;
struct LIVEREADING;

// One meter of the meter panel (template 143, whose control 1037 is the
// meter). The range is widened by 5 % at both ends before it is drawn.
class CMeterPage : public QWidget, public CObservable
{
    Q_OBJECT
public:
    explicit CMeterPage(QWidget* parent = nullptr);

    // The scale from low to high, 5 % more at each end; at least 0.0001 wide.
    void SetRange(double low, double high);
    // The same from two number texts: an unreadable low end is 0, an
    // unreadable high end low + 100.
    void SetRangeText(const QString& lowText, const QString& highText);
    // No range is known: the meter draws no scale.
    void ClearRange();
    // No range is known, but the value's percent of it is: the scale runs
    // from 0 to 100 (% of the range), the level is the percent, and the
    // meter carries note (why the range is not known).
    void SetPercentScale(const QString& note);
    bool IsPercentScale() const { return m_bPercent; }
    // The value text as the device set gives it ("12.000mA, 50.00%"): the
    // number at its start is the level (0 when it starts with none); a text
    // with a comma shows its two parts on two lines, any other text on the
    // second line. When valid is false only the empty bar and the caption
    // are drawn.
    void SetValueText(const QString& text, bool valid);
    // The same from the reading's numbers, which no text is read back for:
    // the level is the value, or on a percent scale its percent; the lines
    // are the value with its unit and the percent. A reading not read draws
    // the level at zero without lines.
    void SetReading(const LIVEREADING& reading, bool valid);

    CMeter& Meter() { return *m_pMeter; }
    const CMeter& Meter() const { return *m_pMeter; }
    double Low() const { return m_dLow; }
    double High() const { return m_dHigh; }
    double LastValue() const { return m_dLastValue; }

private:
    CMeter* m_pMeter;
    double m_dLow = 0;
    double m_dHigh = 100;
    double m_dLastValue = 0;
    bool m_bPercent = false;
};

// Reads a real number at the start of a text as "%lf" does (leading white
// space skipped, the longest number read, the rest ignored). False when the
// text does not start with a number.
bool ReadReal(const QString& text, double* value);
