#include "parameters/ParTypeR.h"

#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ValueConversion.h"

CParTypeR::CParTypeR()
    : CParTempSensor(g_catalogueR, QStringLiteral("ZN4KR-1"), 2), m_nWireMode(1), m_nWireResistance(0),
      m_nRtdResistance(0)
{
    LoadRangeTables(0, false);
    m_nInType = 2;
    m_nTempUnit = 0;
    m_nInScale0 = MapValue(m_mapDefaultZero, 2);
    m_nInScale100 = MapValue(m_mapDefaultSpan, 2);
    m_nDecimalPoint = 1;
    m_nInZero = 0;
    m_nInSpan = 0;
    m_nBurnoutType = 2;
    m_nProgressTotal = CountWalkedRows();
}

std::unique_ptr<CParBase> CParTypeR::Clone() const
{
    return std::unique_ptr<CParBase>(new CParTypeR(*this));
}

int CParTypeR::DisplayEntry(int value) const
{
    return value == 1 ? 9 : value == 5 ? 10 : value;
}

void CParTypeR::ResetSensorDependant()
{
    m_nWireResistance = 0;
}

QString CParTypeR::FormatNumber(int item, int value) const
{
    switch (item) {
    case 253:
        return QString::number(value);
    case 252:
        return FormatScaled(value, 3);
    case 60005:
        return FormatScaled(value, 2);
    default:
        return CParTempSensor::FormatNumber(item, value);
    }
}

QString CParTypeR::FormatItemValue(int item, int value, bool withUnit) const
{
    switch (item) {
    case 50:
        return value >= 0 && value < kRtdTypes
                   ? LangParameterListText(QStringLiteral("ITYPE"), QStringLiteral("RTD"), value)
                   : QString();
    case 253:
        return value >= 0 && value <= 1
                   ? LangParameterListText(QStringLiteral("TEMPSENSOR"), QStringLiteral("WIRES"), value)
                   : QString();
    case 252:
    case 60005: {
        const QString text = CParTempSensor::FormatItemValue(item, value, false);
        // The resistance shows no unit while the device flags it (bit 15).
        if (!withUnit || text.isEmpty() || (item == 60005 && (m_anStatus[0] & 0x8000)))
            return text;
        return text + Suffix(UnitEntry(8));
    }
    default:
        break;
    }
    QString text = CParTempSensor::FormatItemValue(item, value, withUnit);
    if (withUnit && (item == 10000 || item == 10001) && !text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char('+'));
    return text;
}

QString CParTypeR::GetItemString(int item) const
{
    switch (item) {
    case 252:
    case 253:
        return FormatNumber(item, GetItemValue(item));
    case 60005:
        if (!HasLive(kLiveRtd))
            return {};
        if (IsBurnout())
            return LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_RTD_BO"));
        return FormatNumber(60005, m_nRtdResistance);
    default:
        return CParTempSensor::GetItemString(item);
    }
}

LIVEREADING CParTypeR::GetLiveReading(int item) const
{
    // A burnout leaves no measured resistance.
    if (item == kRtdResistanceItem)
        return {HasLive(kLiveRtd) && !IsBurnout(), m_nRtdResistance, 2, false, 0, UnitEntry(8)};
    return CParTempSensor::GetLiveReading(item);
}

int CParTypeR::GetItemValue(int item) const
{
    if (item == 252)
        return m_nWireResistance;
    if (item == 253)
        return m_nWireMode;
    return CParTempSensor::GetItemValue(item);
}

int CParTypeR::GetEditKind(int item) const
{
    if (item == 252 && m_nWireMode != 0)
        return PARKIND_DISPLAY;
    return CParTempSensor::GetEditKind(item);
}

void CParTypeR::SetItemValue(int item, int value, bool check)
{
    if (item == 253) {
        m_nWireMode = value;
    } else if (item == 252) {
        if (check)
            CheckRange(252, value, 0, m_nInType == 7 ? 200000 : 500000);
        m_nWireResistance = value;
    } else {
        CParTempSensor::SetItemValue(item, value, check);
    }
}

void CParTypeR::SetItemString(int item, const QString& text, bool check)
{
    if (item == 253)
        SetItemValue(item, ParseInteger(text, check), check);
    else if (item == 252)
        SetItemValue(item, ParseFixedTimes(text, 3, 10, check), check);
    else
        CParTempSensor::SetItemString(item, text, check);
}

void CParTypeR::DownloadItem(CCommInterface& comm, int item, bool single)
{
    if (item == 253) {
        comm.SelectGroup(1);
        comm.WriteItem(75, GetItemString(253));
    } else if (item == 252) {
        comm.SelectGroup(1);
        WriteOne(comm, 76, m_nWireResistance);
    } else {
        CParTempSensor::DownloadItem(comm, item, single);
    }
}

void CParTypeR::UploadItem(CCommInterface& comm, int item)
{
    if (item == 253) {
        comm.SelectGroup(1);
        SetItemString(253, comm.ReadItem(75), false);
    } else if (item == 252) {
        comm.SelectGroup(1);
        comm.SelectItem(76);
        ReadOne(comm, QStringLiteral("D\r"), 1, &m_nWireResistance);
    } else {
        CParTempSensor::UploadItem(comm, item);
    }
}

void CParTypeR::UploadDeviceInfo(CCommInterface& comm)
{
    CParTypeV::Upload(comm, 10);
    comm.SelectGroup(1);
    UploadSensorReadings(comm);
}

void CParTypeR::UploadSensorReadings(CCommInterface& comm)
{
    if (ReadLiveNumber(comm.ReadItem(87).trimmed(), &m_nRtdResistance))
        MarkLive(kLiveRtd);
}
