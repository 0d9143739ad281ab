#pragma once

#include "parameters/ParTwoOutput.h"

// Parameter set of the type S device: an angle input given by two positions
// and a rotating direction, display scaling, two outputs with over-range
// limits, a display and the rows of two linearization tables.
class CParTypeS : public CParTwoOutput
{
public:
    CParTypeS();

    std::unique_ptr<CParBase> Clone() const override;
    QString FormatItemValue(int item, int value, bool withUnit) const override;
    QString GetItemString(int item) const override;
    QString FormatNumber(int item, int value) const override;
    int GetItemValue(int item) const override;
    void SetItemValue(int item, int value, bool check) override;
    void SetItemString(int item, const QString& text, bool check) override;
    QString GetInputUnitText() const override;
    QString GetAdjustUnitText(int channel) const override;
    int GetInputDecimals(int index) const override;
    void GetAdjustLimits(int channel, int* zeroMin, int* zeroMax, int* spanMin, int* spanMax) const override;
    void CheckTestOutput(int value, int channel) const override;
    void DownloadItem(CCommInterface& comm, int item, bool single) override;
    void UploadItem(CCommInterface& comm, int item) override;
    void LoadFile(const QString& path) override;
    // The input range is the two positions, which only an upload reads.
    void GetInputRangeItems(int* low, int* high) const override;

    int m_nPosition0;
    int m_nPosition100;
    int m_nRotation;
    int m_anOverrangeLow[2];
    int m_anOverrangeHigh[2];

protected:
    CParTypeS(const CParTypeS&) = default;

    int LastSettingSection() const override { return 4; }
    void UploadDeviceInfo(CCommInterface& comm) override;

private:
    static bool IsScaledItem(int item);
};
