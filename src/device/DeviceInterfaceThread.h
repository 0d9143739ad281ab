#pragma once

#include "device/AsFoundBackup.h"
#include "device/DeviceInterface.h"
#include "device/DeviceJob.h"
#include "device/LinkJob.h"
#include "platform/Exception.h"
#include "platform/Observer.h"

#include <QEvent>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CCommandReceiver;
class CJobDoneReceiver;

// A worker thread with its own event loop that runs one device operation
// per posted command ("wm_device_interface_command") and then tells its
// observers (EDeviceCommand: quit, status poll, send fine adjustment, read
// parameters, write parameters, read the device's settings as found).
//
// A command comes with its inputs as one DEVICEJOB; polls, reads and writes
// hand back one DEVICERESULT each, queued before their notification, which
// the observer takes with TakeResult. Nothing else of the thread is read or
// written from outside while it runs.
//
// Polls are paced: one starts at the earliest kPollSpacingMs after the last
// one started (the jobs posted meanwhile run first). A poll posted while the
// link is closed is kept until a job has opened it, then runs at once.
class CDeviceInterfaceThread : public QThread, public CObservable
{
public:
    using ECommand = EDeviceCommand;
    static constexpr ECommand kQuit = EDeviceCommand::Quit;
    static constexpr ECommand kPoll = EDeviceCommand::Poll;
    static constexpr ECommand kSendAdjustment = EDeviceCommand::SendAdjustment;
    static constexpr ECommand kReadParameters = EDeviceCommand::ReadParameters;
    static constexpr ECommand kWriteParameters = EDeviceCommand::WriteParameters;
    static constexpr ECommand kReadAsFound = EDeviceCommand::ReadAsFound;

    // At 38400 bit/s every type's poll takes longer than this, so none is
    // slowed; against a device that answers at once the thread does not
    // spin.
    static constexpr int kPollSpacingMs = 50;

    explicit CDeviceInterfaceThread(CCommInterface* comm = nullptr);
    ~CDeviceInterfaceThread() override;

    static QEvent::Type CommandEventType();

    // Posts a command with its inputs; commands run in posting order once
    // the thread runs.
    void Post(DEVICEJOB job);
    // Posts a command that needs no inputs beyond the defaults.
    void PostCommand(ECommand code);
    // Posts a job: it runs after the commands posted before it; its done
    // runs on the thread that made this one, which is requester's, unless
    // requester is gone by then.
    void PostJob(QObject* requester, LINKJOB job);
    // Posts a send of the fine adjustment's values. Requests queued behind
    // a newer one are not sent (the newest holds every change); the one sent
    // hands back its result (a failure as the link words it).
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
    void CutShort()
    {
        m_bCutShort = true;
        m_bAbortReads = true;
    }
    // Ends the upload, compare read or download running now, or the next
    // one posted before this call, at its next answer; a download that has
    // begun writing is returned to normal operation. Its result says it was
    // cancelled. Polls and jobs are not touched.
    void CancelOperation();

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
    ECommand m_eCommand = EDeviceCommand::None;

    // A job has opened the port (called on this thread): the polls after it
    // say so in their results.
    void NoteLinkOpened() { ++m_nLinksOpened; }

    // Number of fine-adjustment sends started (for tests and diagnostics).
    int SendCount() const { return m_nSendCount; }

protected:
    void run() override;

private:
    friend class CCommandReceiver;
    // due: a poll whose time has come.
    void OnCommand(DEVICEJOB& job, bool due = false);
    void RunJob(const QPointer<QObject>& requester, LINKJOB& job);
    // Runs operation, turning every failure into result's readable text,
    // and tells whether the port went away meanwhile.
    void RunStored(DEVICERESULT& result, const std::function<void()>& operation);
    void Poll(const DEVICEJOB& job, DEVICERESULT& result);
    void Download(DEVICEJOB& job);
    void ReadAsFound(DEVICEJOB& job);
    // Sends job's values unless a newer request is queued; returns whether
    // it sent them (result tells how that went).
    bool SendIfNewest(const DEVICEJOB& job, DEVICERESULT& result);
    // Runs the transfer of job, unless it was cancelled before it began.
    void RunOperation(DEVICEJOB& job, DEVICERESULT& result);
    // Whether job's poll is to run now; otherwise it is kept (the link is
    // closed) or put off (the last poll began too recently).
    // waited: job comes from the waiting polls (and goes back to their
    // front when it must wait on).
    bool PollDue(DEVICEJOB& job, bool waited);
    // The poll kept or put off, when it may run now.
    void RunWaitingPoll();
    // Queues result and tells the observers.
    void Deliver(DEVICERESULT result);

    // The thread's own device: its set, what the polls found.
    CDeviceInterface m_device;

    std::unique_ptr<CCommandReceiver> m_pReceiver;
    // The jobs' ends go there (the thread that made this one), see PostJob.
    std::unique_ptr<CJobDoneReceiver> m_pDoneReceiver;
    std::atomic<int> m_nSendCount{0};
    std::atomic<long> m_nAdjustmentsPosted{0};
    // Set by Stop when the thread does not end in time: ends its reads.
    std::atomic<bool> m_bAbortReads{false};
    // CutShort: the reads stay ended.
    std::atomic<bool> m_bCutShort{false};

    // Operations are numbered as they are posted; a cancel names the last
    // one posted, and ends it when it runs or before it begins.
    std::mutex m_operationMutex;
    std::atomic<long> m_nOperationsPosted{0};
    long m_nCancelledUpTo = 0;
    long m_nRunningOperation = 0;

    // The polls waiting for the link to be opened or for their time, oldest
    // first; the timer that runs them (this thread's own, while it runs).
    std::deque<DEVICEJOB> m_waitingPolls;
    QTimer* m_pPollTimer = nullptr;
    std::chrono::steady_clock::time_point m_lastPollStart;
    bool m_bPolledBefore = false;
    int m_nLinksOpened = 0;

    // Results not yet taken, oldest first.
    std::mutex m_resultMutex;
    std::deque<DEVICERESULT> m_results;
};
