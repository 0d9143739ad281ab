#include "device/DeviceInterface.h"

#include "device/AsFoundBackup.h"
#include "link/CommInterface.h"
#include "parameters/ValueConversion.h"
#include "platform/WaitTimes.h"

#include <mutex>
#include <thread>
#include <vector>

namespace
{
void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(CWaitTimes::Current().nPollPauseMs));
}
} // namespace

CDeviceInterface::CDeviceInterface()
{
    // A set exists from construction on, so the other methods use m_pParSet without a null check.
    ReplaceSet(m_deviceType.SelectType(0)->Clone());
}

CDeviceInterface::~CDeviceInterface() = default;

void CDeviceInterface::ReplaceSet(std::unique_ptr<CParBase> set)
{
    m_pParSet = std::move(set);
    // A clone has to be tied to this object's progress here, or transfers through the new set
    // would not show in m_progress.
    m_pParSet->SetProgressSink(&m_progress);
}

QString CDeviceInterface::ReadIdentityText(CCommInterface& comm, QString* answer)
{
    // The request is a write of 2; its answer is checked as a read's is, so
    // a garbled one is asked again instead of taken for an unknown model.
    comm.SelectGroup(5);
    comm.SelectItem(0);
    const QString identity = comm.ReadSelected(QStringLiteral("D2\r"));
    if (answer)
        *answer = identity;
    qsizetype start = 0;
    while (start < identity.size() && identity.at(start).isSpace())
        ++start;
    return identity.mid(start);
}

bool CDeviceInterface::ReadIdentity(QString* identity)
{
    const QString text = ReadIdentityText(*m_pComm, &m_strIdentityAnswer);
    if (identity)
        *identity = text;
    const CParBase* prototype = m_deviceType.Find(text);
    if (!prototype)
        return false;
    if (prototype->m_nType != m_pParSet->m_nType)
        ReplaceSet(prototype->Clone());
    return true;
}

CDeviceInterface::POLLPROGRESS CDeviceInterface::PollProgress() const
{
    POLLPROGRESS progress;
    progress.bRunning = m_bPollRunning;
    if (!progress.bRunning || !m_pComm)
        return progress;
    progress.bFullRead = m_bPollFull;
    progress.bIdentified = m_bPollIdentified;
    const unsigned long first = m_nPollFirstAnswer;
    const unsigned long now = m_pComm->AnswerCount();
    progress.nAnswers = now >= first ? now - first : 0;
    progress.nPercent = m_pollProgress.Percent();
    return progress;
}

void CDeviceInterface::PollDevice()
{
    m_nPollAnswers = 0;
    m_nPollLive = 0;
    m_strPolledIdentity.clear();
    if (!m_pComm || !m_pComm->IsOpen()) {
        Pause();
        m_bOnline = false;
        m_bUnknownIdentity = false;
        m_strUnknownIdentity.clear();
        return;
    }
    const bool wasOnline = m_bOnline;
    // Counted under the link's lock: no other sequence answers meanwhile.
    struct CRun
    {
        CDeviceInterface& d;
        ~CRun()
        {
            const unsigned long now = d.m_pComm->AnswerCount();
            const unsigned long first = d.m_nPollFirstAnswer;
            d.m_nPollAnswers = now >= first ? now - first : 0;
            d.m_bPollRunning = false;
        }
    };
    try {
        std::scoped_lock lock(m_pComm->m_mutex);
        m_nPollFirstAnswer = m_pComm->AnswerCount();
        m_bPollFull = !wasOnline;
        m_bPollIdentified = false;
        m_pollProgress.Set(0, 0);
        m_bPollRunning = true;
        const CRun run{*this};
        QString identity;
        const bool known = ReadIdentity(&identity);
        m_strPolledIdentity = identity;
        m_bUnknownIdentity = !known;
        m_strUnknownIdentity = known ? QString() : identity;
        if (!known) {
            m_bOnline = false;
            m_pComm->Reopen();
            return;
        }
        // Everything is read anew when the device comes (back) online and
        // when another device answers in its place; until then nothing
        // read before counts.
        const bool full = !wasOnline || identity != m_strLastIdentity;
        m_strLastIdentity = identity;
        m_bPollFull = full;
        m_bPollIdentified = true;
        ReadLiveValues(full);
        m_bOnline = true;
    } catch (...) {
        m_bOnline = false;
        m_bUnknownIdentity = false;
        m_strUnknownIdentity.clear();
        Pause();
        // The reopen takes the mutex, so it never replaces the handle under
        // another thread's sequence. Its own failure replaces the first.
        m_pComm->Reopen();
        throw;
    }
}

void CDeviceInterface::ReadLiveValues(bool full)
{
    CParBase& set = *m_pParSet;
    set.m_bDeviceSide = true;
    if (full)
        set.ForgetLiveValues();
    // The marks of what this poll reads, apart from those of earlier polls
    // (which stay for the values shown between two reads of them).
    const unsigned earlier = set.LiveMarks();
    set.KeepLiveOnly(0);
    struct CKeepEarlier
    {
        CParBase& set;
        unsigned earlier;
        unsigned* read;
        ~CKeepEarlier()
        {
            *read = set.LiveMarks();
            set.MarkLive(earlier);
        }
    } keep{set, earlier, &m_nPollLive};

    // What only a change on the link alters is read by the first poll of a
    // connection, after any write and when another device answers.
    const unsigned long changes = m_pComm->ChangeCount();
    set.m_pollKnown = {!full && changes == m_nSteadyReadAt, m_strIdentityAnswer};
    struct CForget
    {
        CParBase& set;
        ~CForget() { set.m_pollKnown = {}; }
    } forget{set};

    const int channel = m_nDisplayChannel;
    const int page = m_nDevicePage;
    std::vector<int> outputs;
    for (int k = 0; k < set.LiveOutputCount(); ++k)
        if (full || m_bAllOutputs || channel == k || PageShowsOutput(set, page, k))
            outputs.push_back(k);
    const bool adjustment = page == 4 || full;
    // The identity, each output, the input, the fine adjustment.
    const int steps = 2 + static_cast<int>(outputs.size()) + (adjustment ? 1 : 0);
    int done = 1;
    m_pollProgress.Set(done, steps);
    for (int k : outputs) {
        set.Upload(*m_pComm, CParBase::kLiveOutputSection + k);
        m_pollProgress.Set(++done, steps);
    }
    set.Upload(*m_pComm, CParBase::kLiveInputSection);
    m_nSteadyReadAt = changes;
    m_pollProgress.Set(++done, steps);
    if (adjustment) {
        ReadAdjustment();
        m_pollProgress.Set(++done, steps);
    }
}

bool CDeviceInterface::PageShowsOutput(const CParBase& set, int page, int channel)
{
    // Type V has a page per channel; the two-output types show both
    // outputs on each of their two channel pages (their one device
    // information section).
    if (set.LiveOutputCount() > 2)
        return page == channel;
    return page == 0 || page == 1;
}

void CDeviceInterface::ReadAdjustment()
{
    m_adjust.m_nInputCount = 1;
    m_adjust.m_nOutputCount = 4;
    for (int ch = 0; ch < m_adjust.m_nInputCount; ++ch) {
        m_pComm->SelectGroup(ch + 1);
        int32_t pair[2] = {0, 0};
        // An answer without two integers leaves the channel's earlier values, and m_bValid, as
        // they were.
        if (ScanIntegers(m_pComm->ReadItem(81), 2, pair) == 2) {
            m_pParSet->GetAdjustLimits(ch, &m_adjust.m_anInputZeroMin[ch], &m_adjust.m_anInputZeroMax[ch],
                                       &m_adjust.m_anInputSpanMin[ch], &m_adjust.m_anInputSpanMax[ch]);
            m_adjust.m_anInputZero[ch] = pair[0];
            m_adjust.m_anInputSpan[ch] = pair[1];
            m_adjust.m_astrInputUnit[ch] = m_pParSet->GetAdjustUnitText(ch);
            m_adjust.m_nDeviceType = m_pParSet->m_nType;
            m_adjust.m_bValid = true;
        }
    }
    for (int ch = 0; ch < m_adjust.m_nOutputCount; ++ch) {
        m_pComm->SelectGroup(ch + 1);
        // The number starts at the second character after the "D".
        const QString zero = m_pComm->ReadItem(91).mid(1);
        const QString span = m_pComm->ReadItem(92).mid(1);
        int32_t z = 0, s = 0;
        // Zero and span are stored only when both parse, so a new value is never paired with an
        // old one.
        if (ScanIntegers(zero, 1, &z) == 1 && ScanIntegers(span, 1, &s) == 1) {
            m_adjust.m_anOutputZero[ch] = z;
            m_adjust.m_anOutputSpan[ch] = s;
            m_adjust.m_astrOutputUnit[ch] = m_pParSet->GetPercentUnitText();
        }
    }
}

void CDeviceInterface::SendAdjustment(const CAdjustInfo& request)
{
    if (!m_pComm)
        return;
    std::scoped_lock lock(m_pComm->m_mutex);
    try {
        m_pComm->SelectGroup(0);
        m_pComm->WriteItem(0, QStringLiteral("1"));
        // At most four channels are sent, whatever count the request carries; channel 0 goes to
        // group 1.
        for (int ch = 0; ch < request.m_nInputCount && ch < 4; ++ch) {
            m_pComm->SelectGroup(ch + 1);
            // An input's zero and span travel as one item: -3 and 12 are sent as "-3 12". Outputs
            // use two separate items.
            m_pComm->WriteItem(81,
                               QStringLiteral("%1 %2").arg(request.m_anInputZero[ch]).arg(request.m_anInputSpan[ch]));
        }
        for (int ch = 0; ch < request.m_nOutputCount && ch < 4; ++ch) {
            m_pComm->SelectGroup(ch + 1);
            m_pComm->WriteItem(91, QString::number(request.m_anOutputZero[ch]));
            m_pComm->WriteItem(92, QString::number(request.m_anOutputSpan[ch]));
        }
        // The loops left a channel group selected, so group 0 must be chosen again before the mode
        // is ended.
        m_pComm->SelectGroup(0);
        m_pComm->WriteItem(0, QStringLiteral("0"));
    } catch (...) {
        // The adjustment mode is not left on behind a failed send.
        m_pComm->RestoreNormalMode();
        throw;
    }
}

void CDeviceInterface::UploadSettings(int selection)
{
    std::scoped_lock lock(m_pComm->m_mutex);
    m_progress.EndParts();
    // An unknown identity leaves the set's class as it is.
    ReadIdentity();
    // The total is counted after ReadIdentity, because the set it is counted on may have just been
    // replaced.
    m_pParSet->ResetProgress();
    m_pParSet->SetProgressTotal(selection);
    m_pParSet->Upload(*m_pComm, selection);
    m_pParSet->SetItemString(CParBase::kModelItem, QString(), false);
}

void CDeviceInterface::DownloadSettings(const CParBase& source, int selection, CAsFoundBackup* backup,
                                        const BeforeWrite& beforeWrite)
{
    std::scoped_lock lock(m_pComm->m_mutex);
    m_progress.EndParts();
    ReplaceSet(source.Clone());
    if (!backup) {
        m_nDownloadPhase = 2;
        m_pParSet->ResetProgress();
        m_pParSet->SetProgressTotal(selection);
        m_pParSet->Download(*m_pComm, selection);
        return;
    }
    // The download's step count, learnt without showing it yet.
    CTransferProgress probe;
    // The probe is local to this call, so the set must get m_progress back before the transfer
    // starts.
    m_pParSet->SetProgressSink(&probe);
    m_pParSet->ResetProgress();
    m_pParSet->SetProgressTotal(selection);
    const int downloadSteps = probe.Total();
    m_pParSet->SetProgressSink(&m_progress);
    // If the download takes 40 steps, they are announced here as still to come, and passed again
    // as this part's own size when writing starts.
    m_progress.StartPart(0, 0, downloadSteps);
    m_nDownloadPhase = 1;
    // A throw here leaves the phase at 1, which tells the caller that the failure came before any
    // writing.
    backup->Save(*m_pComm, m_pParSet->m_nType, &m_progress);
    // A refusal also leaves the phase at 1. Without a callback or a found set the download goes on
    // unasked.
    if (beforeWrite && backup->m_pFoundSet && !beforeWrite(*backup->m_pFoundSet)) {
        m_progress.EndParts();
        return;
    }
    m_nDownloadPhase = 2;
    // Total() is read here while it still describes the backup's read, before ResetProgress starts
    // the second part.
    m_progress.StartPart(m_progress.Total(), downloadSteps, 0);
    m_pParSet->ResetProgress();
    m_pParSet->Download(*m_pComm, selection);
    // A failure above leaves the bar where it stopped; a finished
    // download is one whole transfer again.
    m_progress.EndParts();
}

void CDeviceInterface::ReadSettingsAsFound(int expectedType, CAsFoundBackup& found, bool save)
{
    std::scoped_lock lock(m_pComm->m_mutex);
    m_progress.EndParts();
    // Stays at 1 afterwards, since this operation has no writing half; m_pParSet is left untouched
    // and the settings go into found.
    m_nDownloadPhase = 1;
    if (save)
        found.Save(*m_pComm, expectedType, &m_progress);
    else
        found.Read(*m_pComm, expectedType, &m_progress);
}
