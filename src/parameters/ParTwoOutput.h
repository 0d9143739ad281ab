#pragma once

#include "parameters/ParTypeV.h"

// What the one-input, two-output types (T, R, M, S) share on top of type V:
// their setting sections 0 to LastSettingSection() are transferred one by
// one, each bracketed by the setting mode, and output 2 (section 1) lives in
// group 2 of the device. A selection of channel bits covers all setting
// sections (without the live reads of section 10).
class CParTwoOutput : public CParTypeV
{
public:
    void Download(CCommInterface& comm, int selection) override;
    void Upload(CCommInterface& comm, int selection) override;
    void SetProgressTotal(int selection) override;

protected:
    CParTwoOutput(const PARITEM* catalogue, const QString& model, int type);
    CParTwoOutput(const CParTwoOutput&) = default;

    int GroupOfSection(int section) const override;

    // Highest setting section: 2 for T and R, 4 for M and S.
    virtual int LastSettingSection() const = 0;
    // The device-information reads of section 10.
    virtual void UploadDeviceInfo(CCommInterface& comm) = 0;

    static bool IsChannelSelection(int selection);

    // Live reads of the outputs (groups 1 and 2) and of the input that types
    // M and S make for section 10.
    void UploadOutputsAndInput(CCommInterface& comm, bool readInputScale);

    // Reads the model code and throws unless it is the set's, then loads
    // firstItems and every walked row except the skipped ones, calling
    // beforeScale0 (when given) just before row 51.
    void LoadFileInOrder(const QString& path, std::initializer_list<int> firstItems, std::initializer_list<int> skipped,
                         const std::function<void()>& beforeScale0);
};
