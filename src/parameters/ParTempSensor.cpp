/*
 * Gives the temperature types their shared behaviour on top of the two-output set: sensor, unit,
 * decimal point, input scale and burnout type. The range table of the current unit fills maps by
 * sensor, from which the scale limits and defaults are taken. Storing a sensor, unit or decimal
 * point runs a hook that can change the scale ends, so the order of stores matters. SensorRows
 * ties the items to their fields, hooks and limits. Scale values are in ten-thousandths of the
 * unit.
 */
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
    // With step 1000, 31500 becomes 31000 and -31500 becomes -31000.
    return x - x % step;
}
} // namespace

CParTempSensor::CParTempSensor(const PARITEM* catalogue, const QString& model, int type)
    : CParTwoOutput(catalogue, model, type), m_nBurnoutType(2), m_nTempUnit(0)
{
}

void CParTempSensor::StartWithSensor(int sensor)
{
    // The tables of unit 0 come first, as the default scale ends are looked up in them. No reset
    // is needed, because the fields are set below.
    LoadRangeTables(0, false);
    m_nInType = sensor;
    m_nTempUnit = 0;
    m_nInScale0 = MapValue(m_mapDefaultZero, sensor);
    m_nInScale100 = MapValue(m_mapDefaultSpan, sensor);
    m_nDecimalPoint = 1;
    m_nInZero = 0;
    m_nInSpan = 0;
    m_nBurnoutType = 2;
    m_nProgressTotal = CountWalkedRows();
}

int CParTempSensor::GetItemCount(int section) const
{
    // An empty section 3 ends the base's walk, so at most sections 0 to 2 are visited and counted.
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
    // A device's set keeps its scale here, because it mirrors what the device gave.
    if (reset && !m_bDeviceSide)
        ResetInputRange();
}

int CParTempSensor::DecimalStep() const
{
    // One step of the last shown digit in ten-thousandths: 10000 without decimals, 1000 for one,
    // 100 for two.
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
        // A minimum of 31500 becomes 30000 without decimals and 31000 with one.
        const int step = m_nDecimalPoint == 0 ? 10000 : 1000;
        *low = CutTo(*low, step);
        *span = CutTo(*span, step);
        *high = CutTo(*high, step);
    }
}

void CParTempSensor::ScaleRowLimits(int end, int* minimum, int* maximum) const
{
    // Each end is limited by the other, which keeps them the minimum span apart: with a span of
    // 200000 and ends at 0 and 1000000, the low end may go up to 800000 and the high end down to
    // 200000.
    int low = 0, span = 0, high = 0;
    ScaleLimits(&low, &span, &high);
    *minimum = end == 0 ? low : m_nInScale0 + span;
    *maximum = end == 0 ? m_nInScale100 - span : high;
}

void CParTempSensor::OnSensorStore(int, int value, bool)
{
    // Storing the same sensor again leaves the scale alone; only a change replaces it by the new
    // sensor's defaults, and not in a device's set.
    const bool changed = value != m_nInType;
    m_nInType = value;
    if (!m_bDeviceSide && changed) {
        m_nInScale0 = MapValue(m_mapDefaultZero, value);
        m_nInScale100 = MapValue(m_mapDefaultSpan, value);
        ResetInputRange();
    }
}

void CParTempSensor::OnDecimalPointStore(int, int value, bool)
{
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
    // In kelvin the cut can take the low end below the range minimum: 31500 becomes 31000 with one
    // decimal. It is then set to the minimum cut the same way, which is also the limit ScaleLimits
    // gives for one decimal.
    const int rangeMin = MapValue(m_mapRangeMin, m_nInType);
    if (rangeMin <= m_nInScale0)
        return;
    m_nInScale0 = rangeMin - rangeMin % step;
    // Raising the low end can leave less than the minimum span, so the high end moves up if
    // needed: a low end of 31000 with a span of 200000 needs 231000.
    const int minSpan = MapValue(m_mapMinSpan, m_nInType);
    if (m_nInScale100 < m_nInScale0 + (minSpan - minSpan % step))
        m_nInScale100 = m_nInScale0 + (minSpan - minSpan % step);
}

void CParTempSensor::OnTempUnitStore(int, int value, bool check)
{
    const bool changed = value != m_nTempUnit;
    m_nTempUnit = value;
    // The check flag doubles as the reset flag: a checked change of unit replaces the scale by the
    // new unit's defaults instead of converting it, while an unchecked one only loads the tables.
    if (changed)
        LoadRangeTables(value, check);
}

int CParTempSensor::CelsiusOf(int value) const
{
    return CelsiusFromUnit(value, m_nTempUnit);
}

std::vector<CTypeVItem> CParTempSensor::SensorRows(const char* sensorList, int sensors, const int* displayEntries,
                                                   bool signedSpan)
{
    using F = CTypeVItem::EForm;
    using W = CTypeVItem::EWire;
    // Apart from unit and burnout type, each row starts as the TypeVRow of its item and changes
    // only what differs here. The casts in the field lambdas require the set to be a
    // CParTempSensor, so these rows cannot serve other classes.
    std::vector<CTypeVItem> rows;
    // Unit and burnout type, written on their own in group 1.
    CTypeVItem unit = InputListRow(
        kTempUnitItem, [](CParTypeV& s, int, int) { return &static_cast<CParTempSensor&>(s).m_nTempUnit; }, 9,
        "TEMPSENSOR", "UNIT", 2);
    unit.pOnStore = StoreHook(&CParTempSensor::OnTempUnitStore);
    rows.push_back(unit);
    rows.push_back(InputListRow(
        kBurnoutItem, [](CParTypeV& s, int, int) { return &static_cast<CParTempSensor&>(s).m_nBurnoutType; }, 74,
        "TEMPSENSOR", "BOTYPE", 2));

    // The sensor: a type change alone needs no adjustment mode here, as
    // none of the output types does.
    CTypeVItem sensor = TypeVRow(kInputTypeItem);
    sensor.pszList = sensorList;
    sensor.nListLast = sensors - 1;
    sensor.pOnStore = StoreHook(&CParTempSensor::OnSensorStore);
    sensor.eWire = W::Line;
    rows.push_back(sensor);
    CTypeVItem outputType = TypeVRow(OutputTypeItem(0));
    outputType.nCount = 2;
    outputType.eWire = W::Line;
    rows.push_back(outputType);

    // The scale ends in the unit shown, with the decimals of the decimal
    // point; the device takes them in degC.
    for (int end = 0; end < 2; ++end) {
        CTypeVItem scale = TypeVRow(kInputScaleLowItem + end);
        scale.nBase = end;
        scale.eForm = F::PointScaled;
        scale.eLimit = CTypeVItem::ELimit::Own;
        scale.eCheck = CTypeVItem::ECheck::WhenAsked;
        scale.pLimits = Limits(&CParTempSensor::ScaleRowLimits);
        scale.pToDevice = ToDevice(&CParTempSensor::CelsiusOf);
        rows.push_back(scale);
    }
    CTypeVItem point = TypeVRow(kDecimalPointItem);
    point.pszListGroup = "TEMPSENSOR";
    point.nListLast = 2;
    point.pOnStore = StoreHook(&CParTempSensor::OnDecimalPointStore);
    rows.push_back(point);

    // The input adjustment in the temperature unit, with two decimals.
    for (int end = 0; end < 2; ++end) {
        CTypeVItem adjust = TypeVRow(kInputZeroItem + end);
        adjust.eForm = F::Fixed2;
        adjust.nUnit = CTypeVItem::kInputUnit;
        // The zero adjustment takes a sign in every case, the span only when the caller asks for
        // it.
        adjust.bSigned = end == 0 || signedSpan;
        rows.push_back(adjust);
    }

    // The one display part: its values show entries of their own.
    for (int low = 0; low < 2; ++low) {
        CTypeVItem display = TypeVRow(DisplayItem(0, low == 1));
        display.nListLast = 7 + low;
        display.pnListEntries = displayEntries;
        rows.push_back(display);
    }

    CTypeVItem live = TypeVRow(kLiveInputItem);
    live.eForm = F::LivePoint;
    rows.push_back(live);
    return rows;
}

QString CParTempSensor::UnitText() const
{
    const int unit = m_nTempUnit >= 0 && m_nTempUnit <= 2 ? m_nTempUnit : 0;
    return ListText("UNIT", unit, 2);
}

bool CParTempSensor::IsBurnout() const
{
    // Either of bits 22 and 23 of status word 0 is enough, but neither counts until a read has
    // marked the status.
    return HasLive(kLiveStatus) && ((m_anStatus[0] & 0x00400000) || (m_anStatus[0] & 0x00800000));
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
    // The limit is 18.00 for unit 1 and 10.00 otherwise, the same difference in temperature, as 10
    // Celsius degrees are 18 Fahrenheit degrees.
    const int limit = m_nTempUnit == 1 ? 180000 : 100000;
    *zeroMin = *spanMin = -limit;
    *zeroMax = *spanMax = limit;
}

void CParTempSensor::CheckTestOutput(int value, int channel) const
{
    if (value >= -100000 && value <= 1100000)
        return;
    throw CPrivateException(
        FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_OVER_RANGE")),
                          {GetItemCaption(OutputValueItem(channel == 0 ? 0 : 1)), "-10.00", "110.00"}));
}

void CParTempSensor::LoadFile(const QString& path)
{
    // Storing the sensor, the decimal point or the unit can change the scale ends, so a scale
    // loaded before them could be lost. The high end is opened to the sensor's range maximum
    // because the low end is limited by the high end less the minimum span, and an old high end
    // could refuse a valid low end.
    LoadFileInOrder(path, {kInputTypeItem, kDecimalPointItem, kTempUnitItem}, {},
                    [this] { m_nInScale100 = MapValue(m_mapRangeMax, m_nInType); });
}

void CParTempSensor::UploadLiveReadings(CCommInterface& comm)
{
    // Unit and decimal point first: the scale pair the device gives is in
    // that unit.
    UploadItem(comm, kTempUnitItem);
    UploadItem(comm, kDecimalPointItem);
    UploadLiveInput(comm);
    UploadSensorReadings(comm);
    UploadIdentityTexts(comm, 5, 0, true);
    UploadStatusWords(comm);
}

void CParTempSensor::UploadLiveOutput(CCommInterface& comm, int channel)
{
    // Groups count from 1, so output 0 is read with group 1 selected.
    comm.SelectGroup(channel + 1);
    UploadOutputMonitor(comm, channel);
}
