#pragma once

#include "parameters/ParTempSensor.h"

// Parameter set of the type T device: a thermocouple input with cold
// junction compensation, two outputs and a display.
class CParTypeT : public CParTempSensor
{
public:
    // The cold junction compensation and the temperature it takes while
    // it is on.
    static constexpr int kCjcModeItem = 254;
    static constexpr int kCjmTempItem = 255;

    CParTypeT();

    std::unique_ptr<CParBase> Clone() const override;
    std::span<const CTypeVItem> Items() const override;
    LIVEREADING GetLiveReading(int item) const override;

    int m_nCjcMode;
    // Ten-thousandths of a degree in the unit of m_nTempUnit; DownloadItem converts it to Celsius.
    int m_nCjmTemp;
    // Shown once kLiveCjm is marked.
    int m_nCjmValue;
    // Shown once kLiveTcVoltage is marked, independently of the reading above.
    int m_nTcVoltage;

protected:
    // Protected, so that outside code has to use Clone and can't slice a derived set.
    CParTypeT(const CParTypeT&) = default;

    const CTemperatureRange* RangeTable(int unit) const override { return ThermocoupleRanges(unit); }
    int SensorCount() const override { return kThermocoupleTypes; }
    void ResetSensorDependant() override;
    void UploadDeviceInfo(CCommInterface& comm) override;
    void UploadSensorReadings(CCommInterface& comm) override;

private:
    void CjmTempLimits(int, int* minimum, int* maximum) const;
};
