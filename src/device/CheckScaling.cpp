/*
 * Converts between percent of range, input values and expected outputs, and expresses deviations
 * as percent of span. FromSet copies the ranges, units, decimals and linearization tables out of
 * an uploaded parameter set; after that the scaling no longer needs the set or the device.
 * ExpectedOutput chains the input range, the input table, the output's table and the output range.
 * ToJson and FromJson store the same data with a run, so its numbers can be understood later.
 * Output arguments are positions in the list given to FromSet, not channel numbers.
 */
#include "device/CheckScaling.h"

#include "parameters/ParBase.h"
#include "parameters/ParTypeV.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace
{
// The set keeps its numbers in ten-thousandths of their unit.
constexpr double kScale = 10000.0;

double Number(const CParBase& set, int item)
{
    // Dividing by a double keeps the fraction: a stored 80100 becomes 8.01.
    return set.GetItemValue(item) / kScale;
}

// Table t of a type V set, as the set holds it after its upload.
CHECKTABLE TableOf(const CParBase& set, int t)
{
    CHECKTABLE table;
    // Other types, and a set that holds no enable for this table, get a default-constructed table.
    if (set.m_nType != 0 || !set.HoldsValue(CParTypeV::TableEnableItem(t)))
        return table;
    table.bOn = set.GetItemValue(CParTypeV::TableEnableItem(t)) != 0;
    if (!table.bOn)
        return table;
    // The size comes from the device, so it is held between 0 and kPoints before it is used to
    // form item numbers.
    const int points = std::clamp(set.GetItemValue(CParTypeV::TableSizeItem(t)), 0, CParTypeV::kPoints);
    for (int p = 0; p < points; ++p) {
        table.vecX.push_back(Number(set, CParTypeV::TablePointItem(t, p, false)));
        table.vecY.push_back(Number(set, CParTypeV::TablePointItem(t, p, true)));
    }
    return table;
}

QJsonObject TableJson(const CHECKTABLE& table)
{
    QJsonObject object;
    object.insert(QStringLiteral("on"), table.bOn);
    QJsonArray x, y;
    // Points are written as pairs; a surplus x or y without a partner is dropped, and
    // TableFromJson reads by the same rule.
    for (size_t p = 0; p < table.vecX.size() && p < table.vecY.size(); ++p) {
        x.append(table.vecX[p]);
        y.append(table.vecY[p]);
    }
    object.insert(QStringLiteral("x"), x);
    object.insert(QStringLiteral("y"), y);
    return object;
}

CHECKTABLE TableFromJson(const QJsonObject& object)
{
    CHECKTABLE table;
    table.bOn = object.value(QStringLiteral("on")).toBool();
    const QJsonArray x = object.value(QStringLiteral("x")).toArray();
    const QJsonArray y = object.value(QStringLiteral("y")).toArray();
    for (qsizetype p = 0; p < x.size() && p < y.size(); ++p) {
        table.vecX.push_back(x.at(p).toDouble());
        table.vecY.push_back(y.at(p).toDouble());
    }
    return table;
}
} // namespace

// Interpolates linearly, expecting x in ascending order. With points (0, 0), (50, 60), (100, 100),
// 25 maps to 30. Beyond the ends the end segment is extended, not cut off: 110 gives 60 + 40 * 60
// / 50 = 108. A table that is off or has fewer than two points returns x unchanged.
double CHECKTABLE::Map(double x) const
{
    const size_t n = std::min(vecX.size(), vecY.size());
    if (!bOn || n < 2)
        return x;
    // The segment that holds x, or the end segment x lies beyond.
    size_t i = 1;
    while (i + 1 < n && x > vecX[i])
        ++i;
    const double dx = vecX[i] - vecX[i - 1];
    // Two points with the same x would divide by zero; the y of the later one is taken.
    if (dx == 0)
        return vecY[i];
    return vecY[i - 1] + (vecY[i] - vecY[i - 1]) * (x - vecX[i - 1]) / dx;
}

// Reads only what the set holds, so the input, output and table sections must have been uploaded
// before. The outputs keep the order of channels.
CCheckScaling CCheckScaling::FromSet(const CParBase& set, const std::vector<int>& channels)
{
    CCheckScaling scaling;
    int low = 0, high = 0;
    set.GetInputRangeItems(&low, &high);
    scaling.m_dInputLow = Number(set, low);
    scaling.m_dInputHigh = Number(set, high);
    scaling.m_strInputUnit = set.GetInputUnitText();
    scaling.m_nInputDecimals = set.GetInputDecimals(0);
    scaling.m_inputTable = TableOf(set, 0);
    for (int k : channels) {
        OUTPUT output;
        output.nChannel = k;
        output.dLow = Number(set, CParBase::OutputRangeLowItem(k));
        output.dHigh = Number(set, CParBase::OutputRangeHighItem(k));
        output.strUnit = set.GetOutputUnitText(k);
        output.nDecimals = set.GetOutputDecimals();
        output.table = TableOf(set, k + 1);
        scaling.m_vecOutputs.push_back(output);
    }
    return scaling;
}

double CCheckScaling::NominalInput(double percent) const
{
    // With a low end of 4 and a span of 16, 25 % gives 4 + 16 * 25 / 100 = 8.
    return m_dInputLow + InputSpan() * percent / 100.0;
}

// An applied 8 on an input from 4 with span 16 is 25 %; if the input table makes that 30 % and the
// output's table is off, an output of 0 to 10 should give 3. The tables work in percent, so they
// sit between the two range conversions. A position out of range throws from at().
double CCheckScaling::ExpectedOutput(size_t output, double applied) const
{
    const OUTPUT& o = m_vecOutputs.at(output);
    const double span = InputSpan();
    double percent = span == 0 ? 0 : (applied - m_dInputLow) / span * 100.0;
    percent = m_inputTable.Map(percent);
    percent = o.table.Map(percent);
    return o.dLow + (o.dHigh - o.dLow) * percent / 100.0;
}

double CCheckScaling::InputError(double reading, double applied) const
{
    const double span = InputSpan();
    // Signed, positive when the device reads high: 8.04 for an applied 8 over a span of 16 is 0.25
    // %. A zero span gives 0 instead of a division by zero.
    return span == 0 ? 0 : (reading - applied) / span * 100.0;
}

double CCheckScaling::OutputError(size_t output, double measured, double expected) const
{
    const OUTPUT& o = m_vecOutputs.at(output);
    // The error is relative to this output's own span: 4.98 where 5 is expected on 0 to 10 is -0.2
    // %.
    const double span = o.dHigh - o.dLow;
    return span == 0 ? 0 : (measured - expected) / span * 100.0;
}

QString CCheckScaling::NumberText(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 6);
    // Anything that would round to zero is made plain zero, so that -0.0004 with three decimals
    // prints "0.000" and not "-0.000".
    const double half = std::pow(10.0, -decimals) / 2;
    return QString::number(std::abs(value) < half ? 0.0 : value, 'f', decimals);
}

QString CCheckScaling::ValueText(double value, int decimals, const QString& unit)
{
    const QString number = NumberText(value, decimals);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

QJsonObject CCheckScaling::ToJson() const
{
    QJsonObject input;
    input.insert(QStringLiteral("low"), m_dInputLow);
    input.insert(QStringLiteral("high"), m_dInputHigh);
    input.insert(QStringLiteral("unit"), m_strInputUnit);
    input.insert(QStringLiteral("decimals"), m_nInputDecimals);
    input.insert(QStringLiteral("table"), TableJson(m_inputTable));
    QJsonArray outputs;
    for (const OUTPUT& o : m_vecOutputs) {
        QJsonObject output;
        output.insert(QStringLiteral("output"), o.nChannel + 1);
        output.insert(QStringLiteral("low"), o.dLow);
        output.insert(QStringLiteral("high"), o.dHigh);
        output.insert(QStringLiteral("unit"), o.strUnit);
        output.insert(QStringLiteral("decimals"), o.nDecimals);
        output.insert(QStringLiteral("table"), TableJson(o.table));
        outputs.append(output);
    }
    QJsonObject object;
    object.insert(QStringLiteral("input"), input);
    object.insert(QStringLiteral("outputs"), outputs);
    return object;
}

// Only the input limits and the output numbers decide *ok; other missing fields take defaults,
// such as three decimals. The scaling is returned even when *ok is false.
CCheckScaling CCheckScaling::FromJson(const QJsonObject& object, bool* ok)
{
    CCheckScaling scaling;
    const QJsonObject input = object.value(QStringLiteral("input")).toObject();
    bool good = input.value(QStringLiteral("low")).isDouble() && input.value(QStringLiteral("high")).isDouble();
    scaling.m_dInputLow = input.value(QStringLiteral("low")).toDouble();
    scaling.m_dInputHigh = input.value(QStringLiteral("high")).toDouble();
    scaling.m_strInputUnit = input.value(QStringLiteral("unit")).toString();
    scaling.m_nInputDecimals = input.value(QStringLiteral("decimals")).toInt(3);
    scaling.m_inputTable = TableFromJson(input.value(QStringLiteral("table")).toObject());
    for (const QJsonValue& value : object.value(QStringLiteral("outputs")).toArray()) {
        const QJsonObject output = value.toObject();
        OUTPUT o;
        o.nChannel = output.value(QStringLiteral("output")).toInt(0) - 1;
        // A missing output number becomes -1 and fails here; the file's 1 to 4 map to 0 to 3. Once
        // false, good stays false for the outputs that follow.
        good = good && o.nChannel >= 0 && o.nChannel < 4;
        o.dLow = output.value(QStringLiteral("low")).toDouble();
        o.dHigh = output.value(QStringLiteral("high")).toDouble();
        o.strUnit = output.value(QStringLiteral("unit")).toString();
        o.nDecimals = output.value(QStringLiteral("decimals")).toInt(3);
        o.table = TableFromJson(output.value(QStringLiteral("table")).toObject());
        scaling.m_vecOutputs.push_back(o);
    }
    if (ok)
        *ok = good;
    return scaling;
}
