#pragma once

#include "parameters/ParTempSensor.h"

// Parameter set of the type R device: a resistance thermometer input with
// selectable wiring and lead-wire resistance, two outputs and a display.
class CParTypeR : public CParTempSensor
{
public:
    // The lead-wire resistance (edited only with two wires) and the wiring.
    static constexpr int kWireResistanceItem = 252;
    static constexpr int kWiringItem = 253;

    CParTypeR();

    std::unique_ptr<CParBase> Clone() const override;
    std::span<const CTypeVItem> Items() const override;
    LIVEREADING GetLiveReading(int item) const override;

    int m_nWireMode;
    // Held in ten-thousandths; it can be edited while m_nWireMode is 0.
    int m_nWireResistance;
    // Not meaningful until kLiveRtd is marked.
    int m_nRtdResistance;

protected:
    // Protected so that outside code copies through Clone, which keeps the derived type instead of
    // slicing it.
    CParTypeR(const CParTypeR&) = default;

    const CTemperatureRange* RangeTable(int unit) const override { return RtdRanges(unit); }
    int SensorCount() const override { return kRtdTypes; }
    void ResetSensorDependant() override;
    void UploadDeviceInfo(CCommInterface& comm) override;
    void UploadSensorReadings(CCommInterface& comm) override;

private:
    void WireResistanceLimits(int, int* minimum, int* maximum) const;
};
