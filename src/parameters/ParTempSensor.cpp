#include "parameters/ParTempSensor.h"

#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ValueConversion.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"

namespace
{
const QString kTempSensor = QStringLiteral("TEMPSENSOR");

QString ListText(const char* list, int value, int last)
{
    if (value < 0 || value > last)
        return {};
    return LangParameterListText(kTempSensor, QString::fromLatin1(list), value);
}

// Cuts x to a multiple of step, toward zero (the remainder keeps x's sign).
int CutTo(int x, int step)
{
    return x - x % step;
}
} // namespace

CParTempSensor::CParTempSensor(const PARITEM* catalogue, const QString& model, int type)
    : CParTwoOutput(catalogue, model, type), m_nBurnoutType(2), m_nTempUnit(0)
{
}

int CParTempSensor::GetItemCount(int section) const
{
    if (section == 3 || section == 4)
        return 0;
    return CParTwoOutput::GetItemCount(section);
}

void CParTempSensor::LoadRangeTables(int unit, bool reset)
{
    const CTemperatureRange* table = RangeTable(unit);
    if (table) {
        for (int i = 0; i < SensorCount(); ++i) {
            m_mapRangeMin[i] = table[i].nMin;
            m_mapRangeMax[i] = table[i].nMax;
            m_mapMinSpan[i] = table[i].nMinSpan;
            m_mapDefaultZero[i] = table[i].nDefault0;
            m_mapDefaultSpan[i] = table[i].nDefault100;
        }
    }
    if (reset && !m_bDeviceSide)
        ResetInputRange();
}

int CParTempSensor::DecimalStep() const
{
    return m_nDecimalPoint == 0 ? 10000 : m_nDecimalPoint == 1 ? 1000 : 100;
}

void CParTempSensor::ResetInputRange()
{
    m_nInScale0 = MapValue(m_mapDefaultZero, m_nInType);
    m_nInScale100 = MapValue(m_mapDefaultSpan, m_nInType);
    ResetSensorDependant();
    m_nInZero = 0;
    m_nInSpan = 0;
    const int step = DecimalStep();
    m_nInScale0 = CutTo(m_nInScale0, step);
    m_nInScale100 = CutTo(m_nInScale100, step);
}

void CParTempSensor::ScaleLimits(int* low, int* span, int* high) const
{
    *low = MapValue(m_mapRangeMin, m_nInType);
    *span = MapValue(m_mapMinSpan, m_nInType);
    *high = MapValue(m_mapRangeMax, m_nInType);
    // Kelvin ranges (3.15 K and the like) are cut to the shown resolution.
    if (m_nTempUnit == 2 && (m_nDecimalPoint == 0 || m_nDecimalPoint == 1)) {
        const int step = m_nDecimalPoint == 0 ? 10000 : 1000;
        *low = CutTo(*low, step);
        *span = CutTo(*span, step);
        *high = CutTo(*high, step);
    }
}

void CParTempSensor::SetItemValue(int item, int value, bool check)
{
    int low = 0, span = 0, high = 0;
    switch (item) {
    case 50: {
        const bool changed = value != m_nInType;
        m_nInType = value;
        if (!m_bDeviceSide && changed) {
            m_nInScale0 = MapValue(m_mapDefaultZero, value);
            m_nInScale100 = MapValue(m_mapDefaultSpan, value);
            ResetInputRange();
        }
        return;
    }
    case 51:
        if (check) {
            ScaleLimits(&low, &span, &high);
            CheckRange(51, value, low, m_nInScale100 - span);
        }
        m_nInScale0 = value;
        return;
    case 52:
        if (check) {
            ScaleLimits(&low, &span, &high);
            CheckRange(52, value, m_nInScale0 + span, high);
        }
        m_nInScale100 = value;
        return;
    case 55: {
        m_nDecimalPoint = value;
        if (value == 0) {
            m_nInScale0 = CutTo(m_nInScale0, 10000);
            m_nInScale100 = CutTo(m_nInScale100, 10000);
            return;
        }
        const int step = value == 1 ? 1000 : 100;
        m_nInScale0 = CutTo(m_nInScale0, step);
        m_nInScale100 = CutTo(m_nInScale100, step);
        if (m_nTempUnit != 2)
            return;
        const int rangeMin = MapValue(m_mapRangeMin, m_nInType);
        if (rangeMin <= m_nInScale0)
            return;
        m_nInScale0 = rangeMin - rangeMin % step;
        const int minSpan = MapValue(m_mapMinSpan, m_nInType);
        if (m_nInScale100 < m_nInScale0 + (minSpan - minSpan % step))
            m_nInScale100 = m_nInScale0 + (minSpan - minSpan % step);
        return;
    }
    case 250: {
        const bool changed = value != m_nTempUnit;
        m_nTempUnit = value;
        if (changed)
            LoadRangeTables(value, check);
        return;
    }
    case 251:
        m_nBurnoutType = value;
        return;
    default:
        CParTypeV::SetItemValue(item, value, check);
    }
}

void CParTempSensor::SetItemString(int item, const QString& text, bool check)
{
    if (item == 250 || item == 251)
        SetItemValue(item, ParseInteger(text, check), check);
    else if (item == 10000 || item == 10001)
        SetItemValue(item, ParseFixedTimes(text, 2, 100, check), check);
    else
        CParTypeV::SetItemString(item, text, check);
}

int CParTempSensor::GetItemValue(int item) const
{
    if (item == 250)
        return m_nTempUnit;
    if (item == 251)
        return m_nBurnoutType;
    return CParTypeV::GetItemValue(item);
}

QString CParTempSensor::UnitText() const
{
    const int unit = m_nTempUnit >= 0 && m_nTempUnit <= 2 ? m_nTempUnit : 0;
    return ListText("UNIT", unit, 2);
}

QString CParTempSensor::Suffix(const QString& text)
{
    return QStringLiteral(" (") + text + QLatin1Char(')');
}

bool CParTempSensor::IsBurnout() const
{
    return HasLive(kLiveStatus) && ((m_anStatus[0] & 0x00400000) || (m_anStatus[0] & 0x00800000));
}

int CParTempSensor::Decimals() const
{
    return m_nDecimalPoint;
}

QString CParTempSensor::FormatNumber(int item, int value) const
{
    switch (item) {
    case 51:
    case 52:
        return FormatScaled(value, Decimals());
    case 250:
    case 251:
        return QString::number(value);
    case 10000:
    case 10001:
        return FormatScaled(value, 2);
    default:
        return CParTypeV::FormatNumber(item, value);
    }
}

QString CParTempSensor::FormatItemValue(int item, int value, bool withUnit) const
{
    QString text;
    switch (item) {
    case 55:
        return ListText("decimal", value, 2);
    case 250:
        return ListText("UNIT", value, 2);
    case 251:
        return ListText("BOTYPE", value, 2);
    case 30000:
    case 30001:
        if (value < 0 || value > (item == 30000 ? 7 : 8))
            return {};
        return LangParameterListText(QStringLiteral("DISPLAY"), QStringLiteral("item"), DisplayEntry(value));
    case 51:
    case 52:
    case 10000:
    case 10001:
        text = FormatNumber(item, value);
        if (withUnit)
            text += Suffix(UnitText());
        return text;
    default:
        return CParTypeV::FormatItemValue(item, value, withUnit);
    }
}

QString CParTempSensor::GetItemString(int item) const
{
    switch (item) {
    case 250:
    case 251:
        return FormatNumber(item, GetItemValue(item));
    case 10000:
    case 10001:
        return FormatScaled(GetItemValue(item), 2);
    case 60000:
        if (!HasLive(kLiveInput))
            return {};
        return FormatScaled(m_nInValue, m_nDecimalPoint) + GetInputUnitText() + QStringLiteral(", ") +
               FormatScaled(m_nInPercent, 2) + QLatin1Char('%');
    default:
        return CParTypeV::GetItemString(item);
    }
}

LIVEREADING CParTempSensor::GetLiveReading(int item) const
{
    LIVEREADING reading = CParTwoOutput::GetLiveReading(item);
    // The input is shown with the decimals the device is set to.
    if (item == kLiveInputItem)
        reading.nDecimals = m_nDecimalPoint;
    return reading;
}

QString CParTempSensor::GetAdjustUnitText(int) const
{
    return UnitText();
}

QString CParTempSensor::GetInputUnitText() const
{
    return UnitText();
}

int CParTempSensor::GetInputDecimals(int) const
{
    return m_nDecimalPoint == 0 ? 0 : m_nDecimalPoint == 2 ? 2 : 1;
}

void CParTempSensor::GetAdjustLimits(int, int* zeroMin, int* zeroMax, int* spanMin, int* spanMax) const
{
    const int limit = m_nTempUnit == 1 ? 180000 : 100000;
    *zeroMin = *spanMin = -limit;
    *zeroMax = *spanMax = limit;
}

void CParTempSensor::CheckTestOutput(int value, int channel) const
{
    if (value >= -100000 && value <= 1100000)
        return;
    throw CPrivateException(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_OVER_RANGE")),
                                              {GetItemCaption(channel == 0 ? 60001 : 60002), "-10.00", "110.00"}));
}

void CParTempSensor::DownloadItem(CCommInterface& comm, int item, bool single)
{
    switch (item) {
    case 250:
        comm.SelectGroup(1);
        comm.WriteItem(9, GetItemString(250));
        return;
    case 251:
        comm.SelectGroup(1);
        comm.WriteItem(74, GetItemString(251));
        return;
    case 51:
    case 52:
        // The device takes its range in degC whatever unit it shows.
        comm.SelectGroup(1);
        WritePair(comm, 12, CelsiusFromUnit(m_nInScale0, m_nTempUnit), CelsiusFromUnit(m_nInScale100, m_nTempUnit));
        return;
    case 50:
    case 1050:
    case 1100:
        CParTypeV::DownloadItem(comm, item, false);
        return;
    default:
        CParTypeV::DownloadItem(comm, item, single);
    }
}

void CParTempSensor::UploadItem(CCommInterface& comm, int item)
{
    if (item == 250 || item == 251) {
        comm.SelectGroup(1);
        SetItemString(item, comm.ReadItem(item == 250 ? 9 : 74), false);
        return;
    }
    CParTypeV::UploadItem(comm, item);
}

void CParTempSensor::LoadFile(const QString& path)
{
    LoadFileInOrder(path, {50, 55, 250}, {}, [this] { m_nInScale100 = MapValue(m_mapRangeMax, m_nInType); });
}

void CParTempSensor::UploadLiveReadings(CCommInterface& comm)
{
    // Unit and decimal point first: the scale pair the device gives is in
    // that unit.
    UploadItem(comm, 250);
    UploadItem(comm, 55);
    UploadLiveInput(comm);
    UploadSensorReadings(comm);
    UploadIdentityTexts(comm, 5, 0, true);
    UploadStatusWords(comm);
}

void CParTempSensor::UploadLiveOutput(CCommInterface& comm, int channel)
{
    comm.SelectGroup(channel + 1);
    UploadOutputMonitor(comm, channel);
}
