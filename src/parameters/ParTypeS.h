#pragma once

#include "parameters/ParTwoOutput.h"

// Parameter set of the type S device: an angle input given by two positions
// and a rotating direction, display scaling, two outputs with over-range
// limits, a display and the rows of two linearization tables.
class CParTypeS : public CParTwoOutput
{
public:
    // The positions of the input's two ends, the rotating direction, and the
    // lowest and highest value output k (0 or 1) may reach.
    static constexpr int kPosition0Item = 300;
    static constexpr int kPosition100Item = 301;
    static constexpr int kRotationItem = 304;
    static constexpr int OverRangeLowItem(int k) { return 305 + k; }
    static constexpr int OverRangeHighItem(int k) { return 309 + k; }

    CParTypeS();

    std::unique_ptr<CParBase> Clone() const override;
    std::span<const CTypeVItem> Items() const override;
    QString GetInputUnitText() const override;
    QString GetAdjustUnitText(int channel) const override;
    int GetInputDecimals(int index) const override;
    void GetAdjustLimits(int channel, int* zeroMin, int* zeroMax, int* spanMin, int* spanMax) const override;
    void CheckTestOutput(int value, int channel) const override;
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
    // The limits of the two positions (end 0 and 1).
    void PositionLimits(int end, int* minimum, int* maximum) const;
};
