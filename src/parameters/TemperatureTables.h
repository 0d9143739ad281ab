#pragma once

// One sensor's input range in a temperature unit (ten-thousandths).
struct CTemperatureRange
{
    int nMin;
    int nMax;
    int nMinSpan;
    int nDefault0;
    int nDefault100;
};

constexpr int kThermocoupleTypes = 13;
constexpr int kRtdTypes = 8;

extern const CTemperatureRange g_aThermocoupleC[kThermocoupleTypes];
extern const CTemperatureRange g_aThermocoupleF[kThermocoupleTypes];
extern const CTemperatureRange g_aThermocoupleK[kThermocoupleTypes];
extern const CTemperatureRange g_aRtdC[kRtdTypes];
extern const CTemperatureRange g_aRtdF[kRtdTypes];
extern const CTemperatureRange g_aRtdK[kRtdTypes];

// The table of a unit (0 degC, 1 degF, 2 K); null for any other unit.
const CTemperatureRange* ThermocoupleRanges(int unit);
const CTemperatureRange* RtdRanges(int unit);
