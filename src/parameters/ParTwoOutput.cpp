#include "parameters/ParTwoOutput.h"

#include "link/CommInterface.h"
#include "parameters/ValueConversion.h"
#include "platform/ProfileFile.h"

#include <algorithm>
#include <thread>

CParTwoOutput::CParTwoOutput(const PARITEM* catalogue, const QString& model, int type) : CParTypeV(catalogue, model)
{
    m_nType = type;
}

bool CParTwoOutput::IsChannelSelection(int selection)
{
    return selection > 0 && (selection & 0x0F00) != 0;
}

int CParTwoOutput::GroupOfSection(int section) const
{
    // Output 2 (section 1) lives in group 2, unlike type V's channel 1.
    return section <= 1 ? section + 1 : section;
}

void CParTwoOutput::Download(CCommInterface& comm, int selection)
{
    const int last = LastSettingSection();
    if (selection == -1 || IsChannelSelection(selection)) {
        InOperatingMode(comm, 3, [&] {
            for (int section = 0; section <= last; ++section)
                CParTypeV::Download(comm, section);
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        });
    } else if (selection >= 0 && selection <= last) {
        CParTypeV::Download(comm, selection);
    }
}

void CParTwoOutput::Upload(CCommInterface& comm, int selection)
{
    const int last = LastSettingSection();
    const bool all = selection == -1;
    if (all || IsChannelSelection(selection)) {
        for (int section = 0; section <= last; ++section)
            CParTypeV::Upload(comm, section);
    } else if (selection >= 0 && selection <= last) {
        CParTypeV::Upload(comm, selection);
    }
    if (all || selection == 10)
        UploadDeviceInfo(comm);
}

void CParTwoOutput::SetProgressTotal(int selection)
{
    if (IsChannelSelection(selection)) {
        m_nProgressTotal = CountWalkedRows();
        PublishProgress();
        return;
    }
    CParTypeV::SetProgressTotal(selection);
}

void CParTwoOutput::UploadOutputsAndInput(CCommInterface& comm, bool readInputScale)
{
    for (int k = 0; k < 2; ++k) {
        comm.SelectGroup(k + 1);
        m_anOutValue[k] = ParseFixed(comm.ReadItem(2).trimmed(), 0, false);
        m_anOutPercent[k] = ParseFixed(comm.ReadItem(3).trimmed(), 0, false);
        ScanIntegers(comm.ReadItem(0).trimmed(), 1, &m_anStatus[k]);
        SetItemString(k == 0 ? 1050 : 1100, comm.ReadItem(18), false);
        comm.SelectItem(19);
        ReadPair(comm, 1, &m_anOutScale0[k], &m_anOutScale100[k]);
    }
    comm.SelectGroup(1);
    m_nInValue = ParseFixed(comm.ReadItem(4).trimmed(), 0, false);
    m_nInPercent = ParseFixed(comm.ReadItem(5).trimmed(), 0, false);
    if (readInputScale) {
        comm.SelectItem(12);
        ReadPair(comm, 1, &m_nInScale0, &m_nInScale100);
    }
    comm.SelectItem(90);
    comm.Transact(QStringLiteral("D2\r"));
    comm.Transact(QStringLiteral("D0\r"));
}

void CParTwoOutput::LoadFileInOrder(const QString& path, std::initializer_list<int> firstItems,
                                    std::initializer_list<int> skipped, const std::function<void()>& beforeScale0)
{
    CProfileFile file;
    file.Read(path);
    CheckFileModel(file);
    for (int item : firstItems)
        LoadItem(file, item);
    WalkRows([&](int item) {
        if (std::find(skipped.begin(), skipped.end(), item) != skipped.end())
            return;
        if (item == 51 && beforeScale0)
            beforeScale0();
        LoadItem(file, item);
    });
}
