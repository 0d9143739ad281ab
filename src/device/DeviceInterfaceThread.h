#pragma once

#include "device/AsFoundBackup.h"
#include "device/DeviceInterface.h"
#include "device/LinkJob.h"
#include "platform/Exception.h"
#include "platform/Observer.h"

#include <QEvent>
#include <QMutex>
#include <QThread>
#include <cstdint>
#include <memory>

class CCommandReceiver;

// A worker thread with its own event loop that runs one device operation
// per posted command ("wm_device_interface_command") and then tells its
// observers. Codes: 0 quit, 1 status poll, 2 send fine adjustment, 3 read
// parameters, 4 write parameters, 5 read the device's settings as found
// before a download (the preview's read); any other code is only recorded.
class CDeviceInterfaceThread : public QThread, public CObservable
{
public:
    // The command codes.
    enum ECommand : int {
        kQuit = 0,
        kPoll = 1,
        kSendAdjustment = 2,
        kReadParameters = 3,
        kWriteParameters = 4,
        kReadAsFound = 5,
    };

    explicit CDeviceInterfaceThread(CCommInterface* comm = nullptr);
    ~CDeviceInterfaceThread() override;

    static QEvent::Type CommandEventType();

    // Posts a command; commands run in posting order once the thread runs.
    void PostCommand(int code);
    // Posts a job: it runs after the commands posted before it; its done
    // runs on requester's thread (requester outlives the thread).
    void PostJob(QObject* requester, LINKJOB job);
    // Hands over the values command 2 sends, stamped now, and posts it.
    void RequestAdjustment(const CAdjustInfo& request);
    // Posts quit and waits up to waitMs for the thread to end. A thread still
    // inside a command then has the link's pending reads aborted, so its
    // sequence fails fast, and is waited for until it has ended: the object
    // is never destroyed under a running command.
    void Stop(int waitMs = 3000);

    // State the observers read after a notification.
    int m_nCommand = -1;
    int m_nSelection = 0;
    // The set command 4 writes: a copy handed over by the window, owned here.
    std::unique_ptr<CParBase> m_pDownloadSet;
    // When set, command 4 first saves the device's settings as found (the
    // window sets it when CAsFoundBackup::IsEnabled()); afterwards its
    // m_strLastPath names the backup file. Owned here.
    std::unique_ptr<CAsFoundBackup> m_pBackup;
    // Command 5 reads into m_pBackup (its m_pFoundSet), for a device of
    // m_pDownloadSet's type; it also saves the backup file when this is set.
    bool m_bSaveBackup = true;
    std::unique_ptr<CPrivateException> m_pException;
    CDeviceInterface m_device;

    // Fine-adjustment request, guarded by m_requestMutex.
    QMutex m_requestMutex;
    CAdjustInfo m_adjustRequest;
    uint32_t m_dwRequestTime = 0;
    uint32_t m_dwSendTime = 0;

    // Number of fine-adjustment sends started (for tests and diagnostics).
    int SendCount() const { return m_nSendCount; }

protected:
    void run() override;

private:
    friend class CCommandReceiver;
    void OnCommand(int code);
    void RunJob(QObject* requester, LINKJOB& job);
    void RunStored(void (CDeviceInterfaceThread::*operation)());
    void Upload();
    void Download();
    void ReadAsFound();
    void SendIfDue();

    std::unique_ptr<CCommandReceiver> m_pReceiver;
    std::atomic<int> m_nSendCount{0};
    // Set by Stop when the thread does not end in time: ends its reads.
    std::atomic<bool> m_bAbortReads{false};
};
