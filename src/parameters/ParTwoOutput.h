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
    // Besides the setting sections and section 10: the live selections of a
    // status poll, 20 (input, status, identity texts) and 21 and 22 (the live
    // output of output 1 and 2). They never read a table.
    void Upload(CCommInterface& comm, int selection) override;
    void SetProgressTotal(int selection) override;
    // Section 10 is the device information: its catalogue rows only (type
    // V's section 10, a table, would add table points under them).
    int GetItemCount(int section) const override;
    int GetItemId(int section, int index) const override;
    int LiveOutputCount() const override { return 2; }
    QString GetSectionTitle(int section) const override;
    bool IsOutputShown(int channel) const override { return CParBase::IsOutputShown(channel); }
    // Only the input and output sections (0 and 1) travel: the display and
    // linearizer rows after them have no device command of their own, so
    // their section transfers send nothing but the group selection.
    bool IsTransferred(int item) const override;
    // Types M and S read no error word: their error rows stay unread.
    bool IsLiveRowRead(int item) const override;

protected:
    CParTwoOutput(const PARITEM* catalogue, const QString& model, int type);
    CParTwoOutput(const CParTwoOutput&) = default;

    int GroupOfSection(int section) const override;

    // Highest setting section: 2 for T and R, 4 for M and S.
    virtual int LastSettingSection() const = 0;
    // The first setting section that no command reads or writes (the
    // display); all setting sections after it are the same.
    static constexpr int kFirstUntransferredSection = 2;
    // The device-information reads of section 10.
    virtual void UploadDeviceInfo(CCommInterface& comm) = 0;

    static bool IsChannelSelection(int selection);

    // Live reads of the outputs (groups 1 and 2) and of the input that types
    // M and S make for section 10.
    void UploadOutputsAndInput(CCommInterface& comm, bool readInputScale);

    // The live selections of types M and S, from the reads of their
    // section 10: input, status word (group 1, item 0), the input scale
    // where the type reads it, and the identity texts of device item 90.
    virtual void UploadLiveReadings(CCommInterface& comm);
    // Output k: value, percent, type and scale pair; output 2 also its own
    // status word (output 1's is the status word of the live readings).
    virtual void UploadLiveOutput(CCommInterface& comm, int channel);
    // Whether section 10 reads the input scale pair (type M, not type S).
    virtual bool ReadsInputScale() const { return false; }

    // Reads the model code and throws unless it is the set's, then loads
    // firstItems and every walked row except the skipped ones, calling
    // beforeScale0 (when given) just before row 51.
    void LoadFileInOrder(const QString& path, std::initializer_list<int> firstItems, std::initializer_list<int> skipped,
                         const std::function<void()>& beforeScale0);

private:
    // Output k's value and percent (items 2 and 3) and its type and scale
    // pair (items 18 and 19); the input's value and percent (items 4 and 5).
    // The group is selected.
    void ReadOutputValue(CCommInterface& comm, int k);
    void ReadOutputRange(CCommInterface& comm, int k);
    void ReadInputValue(CCommInterface& comm);
};
