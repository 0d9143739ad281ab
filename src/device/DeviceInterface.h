#pragma once

#include "device/AdjustInfo.h"
#include "device/DeviceType.h"
#include "parameters/TransferProgress.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class CAsFoundBackup;
class CCommInterface;

// The four device operations, each one sequence of commands under the
// link's mutex (released on every path out): the status poll, the send of
// fine-adjustment values, the upload of settings and their download. Runs
// on worker threads; owns the device-side parameter set it fills.
class CDeviceInterface
{
public:
    CDeviceInterface();
    CDeviceInterface(const CDeviceInterface&) = delete;
    CDeviceInterface& operator=(const CDeviceInterface&) = delete;
    virtual ~CDeviceInterface();

    void PollDevice();
    void SendAdjustment(const CAdjustInfo& request);
    void UploadSettings(int selection);
    // Writes a copy of source. With a backup, first saves what the device
    // holds now (CAsFoundBackup::Save) inside the same locked sequence; a
    // failed backup throws before anything is written. m_progress then
    // covers both halves, each weighted by its step count.
    //
    // beforeWrite, when given with a backup, is called inside the same
    // sequence once the device has been read (backup->m_pFoundSet holds what
    // it found) and before anything is written: false ends the download
    // with nothing written.
    using BeforeWrite = std::function<bool(const CParBase& found)>;
    void DownloadSettings(const CParBase& source, int selection, CAsFoundBackup* backup = nullptr,
                          const BeforeWrite& beforeWrite = {});
    // The first half of a download that is previewed: reads every setting
    // the device holds into found.m_pFoundSet, saving it as a backup file
    // when save is set (CAsFoundBackup::Save) and only reading otherwise.
    // Nothing is written; m_progress shows the read.
    void ReadSettingsAsFound(int expectedType, CAsFoundBackup& found, bool save);
    // The second half is DownloadSettings without a backup.

    // Asks group 5 for the model code and, when it names another type than
    // the set's, replaces the set by a set of that type. The caller holds
    // the mutex. Returns whether the code is a known model; the text the
    // device answered goes to identity when given.
    bool ReadIdentity(QString* identity = nullptr);

    // Whether device page page (0 to 3 the channel pages) shows the live
    // output of channel of a set of this kind.
    static bool PageShowsOutput(const CParBase& set, int page, int channel);

    // The identity text the device gives in group 5, leading white space
    // removed (option suffixes after the code stay). The caller holds the
    // link's mutex.
    // answer, when given, receives the answer as it came.
    static QString ReadIdentityText(CCommInterface& comm, QString* answer = nullptr);

    CCommInterface* m_pComm = nullptr;
    std::unique_ptr<CParBase> m_pParSet;
    CAdjustInfo m_adjust;
    bool m_bOnline = false;
    CDeviceType m_deviceType;
    int m_nDisplayChannel = 0;
    int m_nDevicePage = 0;
    // Every output is read on every poll (a recording of them all), not
    // only those the page and the channel box show.
    bool m_bAllOutputs = false;

    // The last poll found a device that answers with an identity of no
    // known model (that identity in m_strUnknownIdentity). Read by the
    // window after the poll's notification, before it posts the next poll.
    bool m_bUnknownIdentity = false;
    QString m_strUnknownIdentity;

    // The status poll under way, readable from any thread while it runs:
    // whether one is running, whether it reads everything (a device seen
    // for the first time, or again), whether the device has answered it as
    // a known model, the answers it has got so far and how far it is, its
    // steps (the identity, each output read, the input, the fine
    // adjustment) done of all. A window tells a slow device being read from
    // a silent one by it.
    struct POLLPROGRESS
    {
        bool bRunning = false;
        bool bFullRead = false;
        bool bIdentified = false;
        unsigned long nAnswers = 0;
        int nPercent = 0;
    };
    POLLPROGRESS PollProgress() const;

    // What the last poll got, for its result (read on the polling thread):
    // the answers, the identity the device gave (empty when none came) and
    // the live values that poll read itself (CParBase::ELiveValue marks).
    unsigned long m_nPollAnswers = 0;
    QString m_strPolledIdentity;
    unsigned m_nPollLive = 0;

    // Where a download is: 0 not begun, 1 reading the settings as found for
    // its backup (nothing written yet), 2 writing. Readable from any thread.
    std::atomic<int> m_nDownloadPhase{0};

    // Progress of a running upload or download, safe to read from any thread
    // (the set itself may be replaced meanwhile).
    CTransferProgress m_progress;

private:
    void ReplaceSet(std::unique_ptr<CParBase> set);
    // The reads of a poll once the device has answered as a known model.
    void ReadLiveValues(bool full);
    std::atomic<bool> m_bPollRunning{false};
    std::atomic<bool> m_bPollFull{false};
    std::atomic<bool> m_bPollIdentified{false};
    std::atomic<unsigned long> m_nPollFirstAnswer{0};
    CTransferProgress m_pollProgress;
    // The identity the last poll read: another one means another device.
    QString m_strLastIdentity;
    // The identity answer of the poll under way, and the link's change count
    // when the last poll read the model text and the enables (a later poll
    // reads them again only once it has changed).
    QString m_strIdentityAnswer;
    unsigned long m_nSteadyReadAt = 0;
    void ReadAdjustment();
};
