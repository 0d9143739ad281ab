/*
 * Turns ranges and readings into what its one meter draws. The range setters fix the scale and
 * whether levels are percents; the value setters read that mode, so the scale has to be set before
 * the value that belongs to it. A later change of scale does not convert a level already handed
 * over.
 */
#include "pages/MeterPage.h"

#include "pages/Meter.h"
#include "pages/Templates.h"
#include "parameters/ParBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace
{
// Range ends beyond this are taken at it, so that the margins, the width
// and the step stay finite numbers.
constexpr double kEndLimit = 1e300;

// Numbers in device texts never follow the user's locale (a decimal comma).
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
} // namespace

bool ReadReal(const QString& text, double* value)
{
    // Kept in a variable, since end points into its buffer.
    const QByteArray bytes = text.toLatin1();
    char* end = nullptr;
    const double v = strtod_l(bytes.constData(), &end, CLocale());
    if (end == bytes.constData())
        return false;
    *value = v;
    return true;
}

CMeterPage::CMeterPage(QWidget* parent) : QWidget(parent), m_pMeter(new CMeter)
{
    CreateDialogControls(this, g_dlgMeterPage, {{MeterPageIds::Meter, m_pMeter}});
}

void CMeterPage::SetRange(double low, double high)
{
    // low is settled first, as a high that is no number becomes low + 100.
    if (std::isnan(low))
        low = 0;
    if (std::isnan(high))
        high = low + 100;
    low = std::clamp(low, -kEndLimit, kEndLimit);
    high = std::clamp(high, -kEndLimit, kEndLimit);
    // A range of 4 to 20 has a margin of 0.8 and is drawn from 3.2 to 20.8. For 20 to 4 the margin
    // is negative, so m_dLow is 20.8 and m_dHigh 3.2, while the meter gets them in rising order.
    const double margin = (high - low) * 0.05;
    m_dLow = low - margin;
    m_dHigh = high + margin;
    const double min = std::min(m_dLow, m_dHigh);
    double max = std::max(m_dLow, m_dHigh);
    if (max - min < 0.0001)
        max = min + 0.0001;
    m_bPercent = false;
    m_pMeter->SetNote(QString());
    m_pMeter->SetScale(min, max, NiceStep(max - min));
}

void CMeterPage::SetPercentScale(const QString& note)
{
    // The ends alone are marked, so that the note has the room between.
    m_dLow = -5;
    m_dHigh = 105;
    m_bPercent = true;
    m_pMeter->SetNote(note);
    // -5 / 100 rounds to zero, so the ticks are 0 and 100; 200 lies past the end.
    m_pMeter->SetScale(m_dLow, m_dHigh, 100);
}

void CMeterPage::SetRangeText(const QString& lowText, const QString& highText)
{
    double low = 0;
    if (!ReadReal(lowText, &low))
        low = 0;
    double high = 0;
    if (!ReadReal(highText, &high))
        high = low + 100;
    SetRange(low, high);
}

void CMeterPage::ClearRange()
{
    m_bPercent = false;
    m_pMeter->SetNote(QString());
    m_pMeter->ClearScale();
}

void CMeterPage::SetValueText(const QString& text, bool valid)
{
    // In "12.000mA, 50.00%" the level is 12, or 50 on a percent scale. A comma at the very start
    // counts as none.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    // On a percent scale the level is the part after the comma.
    double value = 0;
    if (!ReadReal(m_bPercent && comma > 0 ? text.mid(comma + 1) : text, &value))
        value = 0;
    m_dLastValue = value;
    QString line1;
    QString line2;
    if (comma > 0) {
        line1 = text.left(comma).trimmed();
        line2 = text.mid(comma + 1).trimmed();
    } else {
        line1 = QStringLiteral(" ");
        line2 = text;
    }
    m_pMeter->SetValue(value, line1, line2, valid);
}

void CMeterPage::SetReading(const LIVEREADING& reading, bool valid)
{
    if (!reading.bRead) {
        m_dLastValue = 0;
        m_pMeter->SetValue(0, QStringLiteral(" "), QString(), valid);
        return;
    }
    // Both must hold: a reading without a percent gives its plain value even on a percent scale.
    const bool percent = m_bPercent && reading.bPercent;
    m_dLastValue = percent ? reading.Percent() : reading.Value();
    const QString value = reading.ValueText() + reading.strUnit;
    if (reading.bPercent)
        m_pMeter->SetValue(m_dLastValue, value, reading.PercentText() + QLatin1Char('%'), valid);
    else
        m_pMeter->SetValue(m_dLastValue, QStringLiteral(" "), value, valid);
}
