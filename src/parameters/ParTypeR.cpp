#include "parameters/ParTypeR.h"

#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ValueConversion.h"

CParTypeR::CParTypeR()
    : CParTempSensor(g_catalogueR, QStringLiteral("ZN4KR-1"), 2), m_nWireMode(1), m_nWireResistance(0),
      m_nRtdResistance(0)
{
    StartWithSensor(2);
}

std::unique_ptr<CParBase> CParTypeR::Clone() const
{
    return std::unique_ptr<CParBase>(new CParTypeR(*this));
}

void CParTypeR::ResetSensorDependant()
{
    // Zero lies within both limits that SetItemValue knows for item 252, so it fits whichever
    // sensor type is chosen.
    m_nWireResistance = 0;
}

LIVEREADING CParTypeR::GetLiveReading(int item) const
{
    // A burnout leaves no measured resistance.
    if (item == kRtdResistanceItem)
        return {HasLive(kLiveRtd) && !IsBurnout(), m_nRtdResistance, 2, false, 0, UnitEntry(8)};
    return CParTempSensor::GetLiveReading(item);
}

void CParTypeR::UploadDeviceInfo(CCommInterface& comm)
{
    // The qualified call runs CParTypeV's own Upload even if a class in between overrides it.
    // Group 1 is selected afterwards because UploadSensorReadings reads without choosing a group
    // itself.
    CParTypeV::Upload(comm, 10);
    comm.SelectGroup(1);
    UploadSensorReadings(comm);
}

void CParTypeR::UploadSensorReadings(CCommInterface& comm)
{
    // The mark is set after a successful read, so GetItemString doesn't present the initial 0 as a
    // measurement.
    if (ReadLiveNumber(comm.ReadItem(87).trimmed(), &m_nRtdResistance))
        MarkLive(kLiveRtd);
}

void CParTypeR::WireResistanceLimits(int, int* minimum, int* maximum) const
{
    *minimum = 0;
    *maximum = m_nInType == 7 ? 200000 : 500000;
}

std::span<const CTypeVItem> CParTypeR::Items() const
{
    using W = CTypeVItem::EWire;
    // Display setting values 1 and 5 show the input in ohms and degrees.
    static const int kDisplayEntries[] = {0, 9, 2, 3, 4, 10, 6, 7, 8};
    static const CTypeVItem kOwn[] = {
        InputListRow(
            kWiringItem, [](CParTypeV& s, int, int) { return &static_cast<CParTypeR&>(s).m_nWireMode; }, 75,
            "TEMPSENSOR", "WIRES", 1),
        {.nFirst = kWireResistanceItem,
         .pField = [](CParTypeV& s, int, int) { return &static_cast<CParTypeR&>(s).m_nWireResistance; },
         .eForm = CTypeVItem::EForm::Fixed3,
         .eLimit = CTypeVItem::ELimit::Own,
         .pLimits = Limits(&CParTypeR::WireResistanceLimits),
         .eWire = W::One,
         .nDeviceItem = 76,
         .nUnit = 8,
         .eEdit = CTypeVItem::EEdit::WhileItemIs,
         .nEditItem = kWiringItem,
         .nEditValue = 0},
        // The resistance shows no unit while the device flags it (bit 15).
        {.nFirst = kRtdResistanceItem,
         .eForm = CTypeVItem::EForm::Sensor,
         .nUnit = 8,
         .nUnitHiddenBits = 0x8000,
         .pReading = [](const CParTypeV& s) { return &static_cast<const CParTypeR&>(s).m_nRtdResistance; },
         .nLiveMark = kLiveRtd,
         .nDecimals = 2},
    };
    static const std::vector<CTypeVItem> rows =
        WithTypeVRows({kOwn, SensorRows("RTD", kRtdTypes, kDisplayEntries, true)});
    return rows;
}
