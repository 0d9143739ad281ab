#pragma once

#include "parameters/ParTwoOutput.h"
#include "parameters/TemperatureTables.h"

#include <map>

// What the two temperature types (T thermocouple, R resistance thermometer)
// share: an input range in a selectable unit (0 degC, 1 degF, 2 K) bounded
// by the selected sensor's limits, the decimal point that cuts the range,
// the burnout type, and the scale pair sent to the device in degC.
class CParTempSensor : public CParTwoOutput
{
public:
    // The unit the temperatures show in (0 degC, 1 degF, 2 K) and the
    // burnout type.
    static constexpr int kTempUnitItem = 250;
    static constexpr int kBurnoutItem = 251;

    int GetItemCount(int section) const override;
    // Types T and R read the error word as type V does.
    bool IsLiveRowRead(int) const override { return true; }
    LIVEREADING GetLiveReading(int item) const override;
    QString GetAdjustUnitText(int channel) const override;
    QString GetInputUnitText() const override;
    int GetInputDecimals(int index) const override;
    void GetAdjustLimits(int channel, int* zeroMin, int* zeroMax, int* spanMin, int* spanMax) const override;
    void CheckTestOutput(int value, int channel) const override;
    void LoadFile(const QString& path) override;

    // Fills the range maps for a unit (any other unit leaves them); with
    // reset, a set that does not mirror the device also gets the sensor's
    // default range (ResetInputRange).
    void LoadRangeTables(int unit, bool reset);
    void ResetInputRange();

    int m_nBurnoutType;
    int m_nTempUnit;
    std::map<int, int> m_mapRangeMin, m_mapRangeMax, m_mapMinSpan, m_mapDefaultZero, m_mapDefaultSpan;

protected:
    CParTempSensor(const PARITEM* catalogue, const QString& model, int type);
    CParTempSensor(const CParTempSensor&) = default;

    int LastSettingSection() const override { return 2; }

    // What a new set of the type holds: the sensor given with its default
    // range in degC and one decimal, no adjustment. Called by the type's
    // constructor, once its own tables answer.
    void StartWithSensor(int sensor);

    // The live selections of the two temperature types, from the live reads
    // they inherit from type V: unit and decimal point, the live input with
    // the input type and scale, the type's own readings, the identity texts
    // and the status and error words; each output by the output monitor.
    void UploadLiveReadings(CCommInterface& comm) override;
    void UploadLiveOutput(CCommInterface& comm, int channel) override;
    // The type's own live readings in group 1 (selected).
    virtual void UploadSensorReadings(CCommInterface& comm) = 0;

    // The sensor table of a unit, and how many sensors it has.
    virtual const CTemperatureRange* RangeTable(int unit) const = 0;
    virtual int SensorCount() const = 0;
    // Step 2 of ResetInputRange: the type's own dependant (CJM temperature
    // or wire resistance).
    virtual void ResetSensorDependant() = 0;

    // The rows both temperature types share, with what sets them apart: the
    // sensor list and its length, the list entry each display setting value
    // shows, and whether the input span adjustment shows its sign.
    static std::vector<CTypeVItem> SensorRows(const char* sensorList, int sensors, const int* displayEntries,
                                              bool signedSpan);
    // A temperature of the set's unit as the device takes it (degC).
    int CelsiusOf(int value) const;

    // Text of the current unit (a unit outside the table reads as degC).
    QString UnitText() const;
    bool IsBurnout() const;
    bool IsSensorBroken() const override { return IsBurnout(); }
    // The scale limits at the current sensor, cut for kelvin.
    void ScaleLimits(int* low, int* span, int* high) const;
    // Step of the decimal point: 10000, 1000 or 100.
    int DecimalStep() const;

private:
    // The limits of the scale ends (index 0 and 1) and what storing the
    // sensor, the decimal point and the unit changes besides them.
    void ScaleRowLimits(int end, int* minimum, int* maximum) const;
    void OnSensorStore(int, int value, bool);
    void OnDecimalPointStore(int, int value, bool);
    void OnTempUnitStore(int, int value, bool check);
};
