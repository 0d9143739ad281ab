#include "parameters/ParTypeT.h"

#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ValueConversion.h"

CParTypeT::CParTypeT()
    : CParTempSensor(g_catalogueT, QStringLiteral("ZN4KT-1"), 1), m_nCjcMode(0), m_nCjmTemp(0), m_nCjmValue(0),
      m_nTcVoltage(0)
{
    LoadRangeTables(0, false);
    m_nInType = 1;
    m_nTempUnit = 0;
    m_nInScale0 = MapValue(m_mapDefaultZero, 1);
    m_nInScale100 = MapValue(m_mapDefaultSpan, 1);
    m_nDecimalPoint = 1;
    m_nInZero = 0;
    m_nInSpan = 0;
    m_nBurnoutType = 2;
    m_nProgressTotal = CountWalkedRows();
}

std::unique_ptr<CParBase> CParTypeT::Clone() const
{
    return std::unique_ptr<CParBase>(new CParTypeT(*this));
}

int CParTypeT::DisplayEntry(int value) const
{
    return value == 1 ? 11 : value == 5 ? 12 : value;
}

void CParTypeT::ResetSensorDependant()
{
    m_nCjmTemp = UnitFromCelsius(0, m_nTempUnit);
}

QString CParTypeT::FormatNumber(int item, int value) const
{
    switch (item) {
    case 254:
        return QString::number(value);
    case 255:
    case 60006:
        return FormatScaled(value, 2);
    case 60007:
        return FormatScaled(value, 3);
    default:
        return CParTempSensor::FormatNumber(item, value);
    }
}

QString CParTypeT::FormatItemValue(int item, int value, bool withUnit) const
{
    switch (item) {
    case 50:
        return value >= 0 && value < kThermocoupleTypes
                   ? LangParameterListText(QStringLiteral("ITYPE"), QStringLiteral("TC"), value)
                   : QString();
    case 254:
        return value >= 0 && value <= 1
                   ? LangParameterListText(QStringLiteral("TEMPSENSOR"), QStringLiteral("CJC"), value)
                   : QString();
    case 255: {
        QString text = QString::asprintf("%.2lf", value / 10000.0);
        return withUnit ? text + Suffix(UnitText()) : text;
    }
    case 60006:
    case 60007: {
        const QString text = CParTempSensor::FormatItemValue(item, value, false);
        if (!withUnit || text.isEmpty())
            return text;
        return text + Suffix(item == 60006 ? UnitText() : UnitEntry(5));
    }
    default:
        break;
    }
    QString text = CParTempSensor::FormatItemValue(item, value, withUnit);
    if (withUnit && item == 10000 && !text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char('+'));
    return text;
}

QString CParTypeT::GetItemString(int item) const
{
    switch (item) {
    case 254:
    case 255:
        return FormatNumber(item, GetItemValue(item));
    case 60006:
    case 60007:
        if (!HasLive(item == 60006 ? kLiveCjm : kLiveTcVoltage))
            return {};
        if (IsBurnout())
            return LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_RTD_BO"));
        return FormatNumber(item, item == 60006 ? m_nCjmValue : m_nTcVoltage);
    default:
        return CParTempSensor::GetItemString(item);
    }
}

LIVEREADING CParTypeT::GetLiveReading(int item) const
{
    // A burnout leaves no measurement of the cold junction and the voltage.
    if (item == kColdJunctionItem)
        return {HasLive(kLiveCjm) && !IsBurnout(), m_nCjmValue, 2, false, 0, UnitText()};
    if (item == kTcVoltageItem)
        return {HasLive(kLiveTcVoltage) && !IsBurnout(), m_nTcVoltage, 3, false, 0, UnitEntry(5)};
    return CParTempSensor::GetLiveReading(item);
}

int CParTypeT::GetItemValue(int item) const
{
    if (item == 254)
        return m_nCjcMode;
    if (item == 255)
        return m_nCjmTemp;
    return CParTempSensor::GetItemValue(item);
}

int CParTypeT::GetEditKind(int item) const
{
    if (item == 255 && m_nCjcMode == 0)
        return PARKIND_DISPLAY;
    return CParTempSensor::GetEditKind(item);
}

void CParTypeT::SetItemValue(int item, int value, bool check)
{
    if (item == 254) {
        m_nCjcMode = value;
    } else if (item == 255) {
        if (check)
            CheckRange(255, value, UnitFromCelsius(-500000, m_nTempUnit), UnitFromCelsius(1000000, m_nTempUnit));
        m_nCjmTemp = value;
    } else {
        CParTempSensor::SetItemValue(item, value, check);
    }
}

void CParTypeT::SetItemString(int item, const QString& text, bool check)
{
    if (item == 254)
        SetItemValue(item, ParseInteger(text, check), check);
    else if (item == 255)
        SetItemValue(item, ParseFixedTimes(text, 2, 100, check), check);
    else
        CParTempSensor::SetItemString(item, text, check);
}

void CParTypeT::DownloadItem(CCommInterface& comm, int item, bool single)
{
    if (item == 254) {
        comm.SelectGroup(1);
        comm.WriteItem(77, GetItemString(254));
    } else if (item == 255) {
        comm.SelectGroup(1);
        WriteOne(comm, 78, CelsiusFromUnit(m_nCjmTemp, m_nTempUnit));
    } else {
        CParTempSensor::DownloadItem(comm, item, single);
    }
}

void CParTypeT::UploadItem(CCommInterface& comm, int item)
{
    if (item == 254) {
        comm.SelectGroup(1);
        SetItemString(254, comm.ReadItem(77), false);
    } else if (item == 255) {
        comm.SelectGroup(1);
        comm.SelectItem(78);
        ReadOne(comm, QStringLiteral("D\r"), 1, &m_nCjmTemp);
    } else {
        CParTempSensor::UploadItem(comm, item);
    }
}

void CParTypeT::UploadDeviceInfo(CCommInterface& comm)
{
    CParTypeV::Upload(comm, 10);
    comm.SelectGroup(1);
    UploadSensorReadings(comm);
}

void CParTypeT::UploadSensorReadings(CCommInterface& comm)
{
    if (ReadLiveNumber(comm.ReadItem(26).trimmed(), &m_nCjmValue))
        MarkLive(kLiveCjm);
    if (ReadLiveNumber(comm.ReadItem(25).trimmed(), &m_nTcVoltage))
        MarkLive(kLiveTcVoltage);
}
