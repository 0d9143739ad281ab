#pragma once

#include "device/AsFoundBackup.h"
#include "device/DeviceInterface.h"
#include "device/DeviceJob.h"
#include "device/LinkJob.h"
#include "platform/Exception.h"
#include "platform/Observer.h"

#include <QEvent>
#include <QMutex>
#include <QThread>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CCommandReceiver;

// A worker thread with its own event loop that runs one device operation
// per posted command ("wm_device_interface_command") and then tells its
// observers. Codes: 0 quit, 1 status poll, 2 send fine adjustment, 3 read
// parameters, 4 write parameters, 5 read the device's settings as found
// before a download (the preview's read); any other code is only recorded.
//
// A command comes with its inputs as one DEVICEJOB; polls, reads and writes
// hand back one DEVICERESULT each, queued before their notification, which
// the observer takes with TakeResult. Nothing else of the thread is read or
// written from outside while it runs.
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

    // Posts a command with its inputs; commands run in posting order once
    // the thread runs.
    void Post(DEVICEJOB job);
    // Posts a command that needs no inputs beyond the defaults.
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
    // Ends the reads of the command running now and of every later one at
    // once, so its sequence fails at its next answer (a program that has
    // been told to end cuts a download short). Nothing but Stop is to
    // follow.
    void CutShort() { m_bAbortReads = true; }

    // The result of the oldest command whose notification has been sent and
    // whose result nobody took yet; none when there is no such command.
    // Results nobody takes are dropped after kKeptResults newer ones.
    std::optional<DEVICERESULT> TakeResult();
    static constexpr size_t kKeptResults = 16;

    // The running upload's or download's progress and where a download is
    // (CDeviceInterface::m_nDownloadPhase); readable from any thread.
    int ProgressPercent() const { return m_device.m_progress.Percent(); }
    int DownloadPhase() const { return m_device.m_nDownloadPhase; }
    // The status poll under way (CDeviceInterface::PollProgress); readable
    // from any thread.
    CDeviceInterface::POLLPROGRESS PollProgress() const { return m_device.PollProgress(); }

    // The command being run or run last; for observers, inside their
    // Update (which runs on this thread).
    int m_nCommand = -1;

    // Fine-adjustment request, guarded by m_requestMutex (RequestAdjustment).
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
    void OnCommand(DEVICEJOB& job);
    void RunJob(QObject* requester, LINKJOB& job);
    // Runs operation, turning every failure into result's readable text,
    // and tells whether the port went away meanwhile.
    void RunStored(DEVICERESULT& result, const std::function<void()>& operation);
    void Poll(const DEVICEJOB& job, DEVICERESULT& result);
    void Download(DEVICEJOB& job);
    void ReadAsFound(DEVICEJOB& job);
    void SendIfDue();
    // Queues result and tells the observers.
    void Deliver(DEVICERESULT result);

    // The thread's own device: its set, what the polls found.
    CDeviceInterface m_device;

    std::unique_ptr<CCommandReceiver> m_pReceiver;
    std::atomic<int> m_nSendCount{0};
    // Set by Stop when the thread does not end in time: ends its reads.
    std::atomic<bool> m_bAbortReads{false};

    // Results not yet taken, oldest first.
    std::mutex m_resultMutex;
    std::deque<DEVICERESULT> m_results;
};
