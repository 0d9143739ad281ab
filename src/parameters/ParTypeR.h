#pragma once

#include "parameters/ParTempSensor.h"

// Parameter set of the type R device: a resistance thermometer input with
// selectable wiring and lead-wire resistance, two outputs and a display.
class CParTypeR : public CParTempSensor
{
public:
    CParTypeR();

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

    int m_nWireMode;
    int m_nWireResistance;
    int m_nRtdResistance;

protected:
    CParTypeR(const CParTypeR&) = default;

    const CTemperatureRange* RangeTable(int unit) const override { return RtdRanges(unit); }
    int SensorCount() const override { return kRtdTypes; }
    int DisplayEntry(int value) const override;
    void ResetSensorDependant() override;
    void UploadDeviceInfo(CCommInterface& comm) override;
    void UploadSensorReadings(CCommInterface& comm) override;
};
