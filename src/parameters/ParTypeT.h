#pragma once

#include "parameters/ParTempSensor.h"

// Parameter set of the type T device: a thermocouple input with cold
// junction compensation, two outputs and a display.
class CParTypeT : public CParTempSensor
{
public:
    CParTypeT();

    std::unique_ptr<CParBase> Clone() const override;
    QString FormatItemValue(int item, int value, bool withUnit) const override;
    QString GetItemString(int item) const override;
    LIVEREADING GetLiveReading(int item) const override;
    QString FormatNumber(int item, int value) const override;
    int GetItemValue(int item) const override;
    int GetEditKind(int item) const override;
    void SetItemValue(int item, int value, bool check) override;
    void SetItemString(int item, const QString& text, bool check) override;
    void DownloadItem(CCommInterface& comm, int item, bool single) override;
    void UploadItem(CCommInterface& comm, int item) override;

    int m_nCjcMode;
    int m_nCjmTemp;
    int m_nCjmValue;
    int m_nTcVoltage;

protected:
    CParTypeT(const CParTypeT&) = default;

    const CTemperatureRange* RangeTable(int unit) const override { return ThermocoupleRanges(unit); }
    int SensorCount() const override { return kThermocoupleTypes; }
    int DisplayEntry(int value) const override;
    void ResetSensorDependant() override;
    void UploadDeviceInfo(CCommInterface& comm) override;
    void UploadSensorReadings(CCommInterface& comm) override;
};
