#pragma once

#include "device/DeviceInterfaceThread.h"
#include "link/ComSettings.h"
#include "link/CommInterface.h"

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QObject;

// A connection to one device: the link and the one worker thread that talks
// over it. Everything that reaches the device is a job in that thread's one
// queue, in posting order: opening and closing the port, the polls, the
// transfers, the lists' writes, the loop test's commands and the fine
// adjustment's sends. Whoever posts gets the result back as a value (a
// DEVICERESULT with the worker's notification, or a job's done on its own
// thread); nobody else touches the link or its lock, so no caller ever waits
// for the serial line.
//
// Polls are paced: one starts at the earliest kPollSpacingMs after the last
// one started; a poll posted while the port is closed waits for the port to
// be opened and then goes out at once.
class CDeviceSession
{
public:
    CDeviceSession();
    ~CDeviceSession();
    CDeviceSession(const CDeviceSession&) = delete;
    CDeviceSession& operator=(const CDeviceSession&) = delete;

    // Starts the worker (stop signals blocked on it: a signal that cut one
    // of its reads would end it like a silent device).
    void Start();
    // Tells observer of every result the worker hands back (on the worker's
    // thread: an observer only posts itself a note).
    void AddObserver(CObserver* observer) { m_worker.AddObserver(observer); }

    // Opens the port of settings after the job under way, closing the one
    // open before; done runs on requester's thread with the failure (null
    // when the port is open). Returns at once.
    void Open(const CComSettings& settings, QObject* requester, std::function<void(std::exception_ptr)> done);
    // Closes the port after the job under way (a close meant for a link
    // that has been opened again since is dropped); done as for Open.
    void Close(QObject* requester, std::function<void(std::exception_ptr)> done);
    // The port is open (or on its way to being closed); readable anywhere.
    bool IsOpen() const { return m_comm.IsOpen(); }
    // The path of the port opened last.
    const QString& PortPath() const { return m_strPortPath; }

    // A poll, a transfer or a download's step; its result comes with the
    // worker's notification (TakeResult).
    void Post(DEVICEJOB job) { m_worker.Post(std::move(job)); }
    std::optional<DEVICERESULT> TakeResult() { return m_worker.TakeResult(); }
    // A command sequence of a window part; see LINKJOB.
    void PostJob(QObject* requester, LINKJOB job) { m_worker.PostJob(requester, std::move(job)); }
    // The runner the window parts take.
    LinkJobRunner Runner();
    // One attempt at normal operation (operating mode 0) after the jobs
    // before: state becomes 1 when the device answered, 0 when it did not,
    // and stays -1 when the attempt was cut short; done gets it on
    // requester's thread.
    void PostReturnToNormal(QObject* requester, std::shared_ptr<std::atomic<int>> state,
                            std::function<void(int state)> done);
    // The fine adjustment's values, sent once the jobs before are done.
    void RequestAdjustment(const CAdjustInfo& request) { m_worker.RequestAdjustment(request); }

    // The transfer under way ends at its next answer; the jobs after it go
    // on as usual.
    void CancelOperation() { m_worker.CancelOperation(); }
    // Every read from now on ends at once (the program ends): nothing but
    // Stop is to follow.
    void CutShort() { m_worker.CutShort(); }
    // Ends the worker (see CDeviceInterfaceThread::Stop); the link stays as
    // it is.
    void Stop(int waitMs = 3000) { m_worker.Stop(waitMs); }
    // Tells the worker to end after the job under way, without waiting.
    void PostQuit() { m_worker.PostCommand(CDeviceInterfaceThread::kQuit); }
    bool IsRunning() const { return m_worker.isRunning(); }

    // One attempt at normal operation on the caller's thread: only once the
    // worker has ended (a stop signal's last word).
    bool RestoreNormalModeAfterStop();

    int ProgressPercent() const { return m_worker.ProgressPercent(); }
    int DownloadPhase() const { return m_worker.DownloadPhase(); }
    CDeviceInterface::POLLPROGRESS PollProgress() const { return m_worker.PollProgress(); }
    // Fine-adjustment sends started (tests and diagnostics).
    int SendCount() const { return m_worker.SendCount(); }

    // The worker, for whoever tells subjects apart by address.
    const CObservable* Subject() const { return &m_worker; }

private:
    CCommInterface m_comm;
    CDeviceInterfaceThread m_worker{&m_comm};
    QString m_strPortPath;
    // Counts opens and closes: a close job closes only the link it was
    // meant for.
    std::shared_ptr<std::atomic<int>> m_pGeneration = std::make_shared<std::atomic<int>>(0);
};
