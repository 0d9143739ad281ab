#pragma once

#include "parameters/ParTwoOutput.h"

// Parameter set of the type M device: one input whose range is given in
// percent of the signal, display scaling, two outputs, a display and the
// rows of two linearization tables.
class CParTypeM : public CParTwoOutput
{
public:
    CParTypeM();

    std::unique_ptr<CParBase> Clone() const override;
    std::span<const CTypeVItem> Items() const override;
    QString GetInputUnitText() const override;
    int GetInputDecimals(int index) const override;
    void LoadFile(const QString& path) override;

protected:
    CParTypeM(const CParTypeM&) = default;

    int LastSettingSection() const override { return 4; }
    void UploadDeviceInfo(CCommInterface& comm) override;
    bool ReadsInputScale() const override { return true; }

private:
    // The limits of the input range's ends (0 and 1): one range, whatever
    // the (hidden) input type holds.
    void SingleRangeLimits(int end, int* minimum, int* maximum) const;
};

// Fills the input-range maps with the single range (key 0) of types M and S.
void SetSingleInputRange(CParTypeV& set, int minimum, int maximum, int minSpan, int default0, int default100);
