#include "parameters/ParTwoOutput.h"

#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/TransferProgress.h"
#include "parameters/ValueConversion.h"
#include "platform/ProfileFile.h"
#include "platform/WaitTimes.h"

#include <algorithm>
#include <thread>
#include <utility>

CParTwoOutput::CParTwoOutput(const PARITEM* catalogue, const QString& model, int type) : CParTypeV(catalogue, model)
{
    m_nType = type;
}

bool CParTwoOutput::IsChannelSelection(int selection)
{
    return selection > 0 && (selection & kAllChannels) != 0;
}

int CParTwoOutput::GroupOfSection(int section) const
{
    // Output 2 (section 1) lives in group 2, unlike type V's channel 1.
    return section <= 1 ? section + 1 : section;
}

int CParTwoOutput::GetItemCount(int section) const
{
    return section == 10 ? CountSectionItems(section) : CParTypeV::GetItemCount(section);
}

int CParTwoOutput::GetItemId(int section, int index) const
{
    return section == 10 ? GetSectionItem(section, index) : CParTypeV::GetItemId(section, index);
}

QString CParTwoOutput::GetSectionTitle(int section) const
{
    // Indexed by type, so the V at index 0 only fills the place. Type 3, section 1 gives
    // IDS_SEC_M1.
    static const char kLetters[] = "VTRMS";
    if (m_nType < 1 || m_nType > 4 || section < 0 || section > LastSettingSection())
        return {};
    return LangText(QStringLiteral("IDS_SEC_%1%2").arg(QLatin1Char(kLetters[m_nType])).arg(section));
}

bool CParTwoOutput::IsTransferred(int item) const
{
    const int index = FindCatalogIndex(item);
    if (index < 0)
        return true;
    const int section = m_pCatalogue[index].nSection;
    return section < kFirstUntransferredSection || section > LastSettingSection();
}

bool CParTwoOutput::IsLiveRowRead(int item) const
{
    return item != ErrorItem(0) && item != ErrorItem(1);
}

void CParTwoOutput::Download(CCommInterface& comm, int selection)
{
    const int last = LastSettingSection();
    if (selection == -1 || IsChannelSelection(selection)) {
        InOperatingMode(comm, 3, [&] {
            for (int section = 0; section <= last; ++section)
                CParTypeV::Download(comm, section);
            std::this_thread::sleep_for(std::chrono::milliseconds(CWaitTimes::Current().nSettleMs));
        });
    } else if (selection >= 0 && selection <= last) {
        CParTypeV::Download(comm, selection);
    }
}

namespace
{
// Keeps a set's progress where it stands, told to no one, while reads run
// that step it.
class CProgressHold
{
public:
    CProgressHold(CTransferProgress*& sink, int& done)
        : m_sink(sink), m_done(done), m_pSaved(std::exchange(sink, nullptr)), m_nSaved(done)
    {
    }
    ~CProgressHold()
    {
        m_sink = m_pSaved;
        m_done = m_nSaved;
    }
    CProgressHold(const CProgressHold&) = delete;
    CProgressHold& operator=(const CProgressHold&) = delete;

private:
    CTransferProgress*& m_sink;
    int& m_done;
    CTransferProgress* const m_pSaved;
    const int m_nSaved;
};
} // namespace

void CParTwoOutput::Upload(CCommInterface& comm, int selection)
{
    // A set that reads a device mirrors it: it holds only what was read.
    m_bDeviceSide = true;
    if (selection == kLiveInputSection) {
        UploadLiveReadings(comm);
        return;
    }
    if (selection >= kLiveOutputSection && selection < kLiveOutputSection + LiveOutputCount()) {
        UploadLiveOutput(comm, selection - kLiveOutputSection);
        return;
    }
    const int last = LastSettingSection();
    const bool all = selection == -1;
    if (all || IsChannelSelection(selection)) {
        for (int section = 0; section <= last; ++section)
            CParTypeV::Upload(comm, section);
    } else if (selection >= 0 && selection <= last) {
        CParTypeV::Upload(comm, selection);
    }
    if (all || selection == 10) {
        // The device information holds none of the rows the progress total
        // counts: its reads (for T and R type V's walk of table 4 among
        // them) step none, so the upload ends at its total as the download
        // does, and a bar it is part of never runs ahead.
        const CProgressHold hold(m_pProgressSink, m_nProgressDone);
        UploadDeviceInfo(comm);
    }
}

void CParTwoOutput::SetProgressTotal(int selection)
{
    // A channel selection transfers every setting section, so its total is the count of all walked
    // rows, not that of a single section.
    if (IsChannelSelection(selection)) {
        m_nProgressTotal = CountWalkedRows();
        PublishProgress();
        return;
    }
    CParTypeV::SetProgressTotal(selection);
}

namespace
{
bool HasDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}
} // namespace

void CParTwoOutput::UploadOutputsAndInput(CCommInterface& comm, bool readInputScale)
{
    for (int k = 0; k < 2; ++k) {
        comm.SelectGroup(k + 1);
        ReadOutputValue(comm, k);
        if (ScanIntegers(comm.ReadItem(0).trimmed(), 1, &m_anStatus[k]) == 1 && k == 0)
            MarkLive(kLiveStatus);
        ReadOutputRange(comm, k);
    }
    comm.SelectGroup(1);
    ReadInputValue(comm);
    if (readInputScale) {
        comm.SelectItem(12);
        if (ReadPair(comm, 1, &m_nInScale0, &m_nInScale100))
            MarkLive(kLiveInputRange);
    }
    // Requests whose answers are not kept: sent once more only when lost.
    comm.SelectItem(90);
    comm.WriteSelected(QStringLiteral("D2\r"));
    comm.WriteSelected(QStringLiteral("D0\r"));
}

void CParTwoOutput::ReadOutputValue(CCommInterface& comm, int k)
{
    const bool value = ReadLiveNumber(comm.ReadItem(2).trimmed(), &m_anOutValue[k]);
    const bool percent = ReadLiveNumber(comm.ReadItem(3).trimmed(), &m_anOutPercent[k]);
    // Value and percent are shown as a pair, so one that fails to parse keeps the output from
    // being marked. Both items are read in either case.
    if (value && percent)
        MarkLive(LiveOutput(k));
}

void CParTwoOutput::ReadOutputRange(CCommInterface& comm, int k)
{
    const QString type = comm.ReadItem(18);
    SetItemString(OutputTypeItem(k), type, false);
    comm.SelectItem(19);
    // A type reply without a digit holds no type number, so the range is not marked live even if
    // the scale pair was read.
    if (ReadPair(comm, 1, &m_anOutScale0[k], &m_anOutScale100[k]) && HasDigit(type))
        MarkLive(LiveOutputRange(k));
}

void CParTwoOutput::ReadInputValue(CCommInterface& comm)
{
    const bool value = ReadLiveNumber(comm.ReadItem(4).trimmed(), &m_nInValue);
    const bool percent = ReadLiveNumber(comm.ReadItem(5).trimmed(), &m_nInPercent);
    if (value && percent)
        MarkLive(kLiveInput);
}

void CParTwoOutput::UploadLiveReadings(CCommInterface& comm)
{
    comm.SelectGroup(1);
    if (ScanIntegers(comm.ReadItem(0).trimmed(), 1, &m_anStatus[0]) == 1)
        MarkLive(kLiveStatus);
    ReadInputValue(comm);
    if (ReadsInputScale()) {
        comm.SelectItem(12);
        if (ReadPair(comm, 1, &m_nInScale0, &m_nInScale100))
            MarkLive(kLiveInputRange);
    }
    // Kept, unlike the section's reads: they are the identity rows.
    UploadIdentityTexts(comm, 1, 90, false);
}

void CParTwoOutput::UploadLiveOutput(CCommInterface& comm, int channel)
{
    comm.SelectGroup(channel + 1);
    ReadOutputValue(comm, channel);
    if (channel > 0)
        ScanIntegers(comm.ReadItem(0).trimmed(), 1, &m_anStatus[channel]);
    ReadOutputRange(comm, channel);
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
        if (item == kInputScaleLowItem && beforeScale0)
            beforeScale0();
        LoadItem(file, item);
    });
}
