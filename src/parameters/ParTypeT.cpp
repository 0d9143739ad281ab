#include "parameters/ParTypeT.h"

#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ValueConversion.h"

CParTypeT::CParTypeT()
    : CParTempSensor(g_catalogueT, QStringLiteral("ZN4KT-1"), 1), m_nCjcMode(0), m_nCjmTemp(0), m_nCjmValue(0),
      m_nTcVoltage(0)
{
    StartWithSensor(1);
}

std::unique_ptr<CParBase> CParTypeT::Clone() const
{
    return std::unique_ptr<CParBase>(new CParTypeT(*this));
}

void CParTypeT::ResetSensorDependant()
{
    // The setting is held in the current unit, so 0 degrees Celsius is converted instead of
    // storing a plain 0.
    m_nCjmTemp = UnitFromCelsius(0, m_nTempUnit);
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

void CParTypeT::UploadDeviceInfo(CCommInterface& comm)
{
    // CParTypeV's Upload is named outright, which passes over any override in between. The group
    // is chosen here because UploadSensorReadings relies on its caller for that.
    CParTypeV::Upload(comm, 10);
    comm.SelectGroup(1);
    UploadSensorReadings(comm);
}

void CParTypeT::UploadSensorReadings(CCommInterface& comm)
{
    // The two reads are independent: a failure of the first doesn't keep the second from being
    // stored and marked.
    if (ReadLiveNumber(comm.ReadItem(26).trimmed(), &m_nCjmValue))
        MarkLive(kLiveCjm);
    if (ReadLiveNumber(comm.ReadItem(25).trimmed(), &m_nTcVoltage))
        MarkLive(kLiveTcVoltage);
}

void CParTypeT::CjmTempLimits(int, int* minimum, int* maximum) const
{
    *minimum = UnitFromCelsius(-500000, m_nTempUnit);
    *maximum = UnitFromCelsius(1000000, m_nTempUnit);
}

std::span<const CTypeVItem> CParTypeT::Items() const
{
    using F = CTypeVItem::EForm;
    using W = CTypeVItem::EWire;
    // Display setting values 1 and 5 show the input in millivolts and the
    // cold junction.
    static const int kDisplayEntries[] = {0, 11, 2, 3, 4, 12, 6, 7, 8};
    static const CTypeVItem kOwn[] = {
        InputListRow(
            kCjcModeItem, [](CParTypeV& s, int, int) { return &static_cast<CParTypeT&>(s).m_nCjcMode; }, 77,
            "TEMPSENSOR", "CJC", 1),
        // The device takes the temperature in degC.
        {.nFirst = kCjmTempItem,
         .pField = [](CParTypeV& s, int, int) { return &static_cast<CParTypeT&>(s).m_nCjmTemp; },
         .eForm = F::Fixed2,
         .eLimit = CTypeVItem::ELimit::Own,
         .pLimits = Limits(&CParTypeT::CjmTempLimits),
         .eWire = W::One,
         .nDeviceItem = 78,
         .pToDevice = ToDevice(&CParTypeT::CelsiusOf),
         .nUnit = CTypeVItem::kInputUnit,
         .bRoundedText = true,
         .eEdit = CTypeVItem::EEdit::UnlessItemIs,
         .nEditItem = kCjcModeItem,
         .nEditValue = 0},
        {.nFirst = kColdJunctionItem,
         .eForm = F::Sensor,
         .nUnit = CTypeVItem::kInputUnit,
         .pReading = [](const CParTypeV& s) { return &static_cast<const CParTypeT&>(s).m_nCjmValue; },
         .nLiveMark = kLiveCjm,
         .nDecimals = 2},
        {.nFirst = kTcVoltageItem,
         .eForm = F::Sensor,
         .nUnit = 5,
         .pReading = [](const CParTypeV& s) { return &static_cast<const CParTypeT&>(s).m_nTcVoltage; },
         .nLiveMark = kLiveTcVoltage,
         .nDecimals = 3},
    };
    static const std::vector<CTypeVItem> rows =
        WithTypeVRows({kOwn, SensorRows("TC", kThermocoupleTypes, kDisplayEntries, false)});
    return rows;
}
