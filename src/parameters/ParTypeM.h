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
    QString FormatItemValue(int item, int value, bool withUnit) const override;
    QString GetItemString(int item) const override;
    QString GetInputUnitText() const override;
    int GetInputDecimals(int index) const override;
    void SetItemValue(int item, int value, bool check) override;
    void LoadFile(const QString& path) override;

protected:
    CParTypeM(const CParTypeM&) = default;

    int LastSettingSection() const override { return 4; }
    void UploadDeviceInfo(CCommInterface& comm) override;
    bool ReadsInputScale() const override { return true; }
};

// Fills the input-range maps with the single range (key 0) of types M and S.
void SetSingleInputRange(CParTypeV& set, int minimum, int maximum, int minSpan, int default0, int default100);
