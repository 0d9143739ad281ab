#include "device/DeviceInterfaceThread.h"

#include "link/CommInterface.h"
#include "platform/EventTypes.h"
#include "platform/KeyedException.h"
#include "platform/TickCount.h"
#include "platform/WaitTimes.h"

#include <QCoreApplication>
#include <QPointer>
#include <atomic>
#include <mutex>

namespace
{
class CCommandEvent : public QEvent
{
public:
    explicit CCommandEvent(DEVICEJOB job) : QEvent(CDeviceInterfaceThread::CommandEventType()), m_job(std::move(job)) {}
    DEVICEJOB m_job;
};

// A job's end on its way to the requester's thread; dropped unrun when the
// requester has gone.
class CJobDoneEvent : public QEvent
{
public:
    CJobDoneEvent(QPointer<QObject> requester, std::function<void(std::exception_ptr)> done,
                  std::exception_ptr failure)
        : QEvent(Type()), m_pRequester(std::move(requester)), m_done(std::move(done)), m_failure(std::move(failure))
    {
    }
    static QEvent::Type Type()
    {
        static const QEvent::Type type = RegisteredEventType("wm_device_job_done");
        return type;
    }
    void Run()
    {
        if (m_pRequester)
            m_done(std::exchange(m_failure, nullptr));
    }

private:
    QPointer<QObject> m_pRequester;
    std::function<void(std::exception_ptr)> m_done;
    std::exception_ptr m_failure;
};

class CJobEvent : public QEvent
{
public:
    CJobEvent(QObject* requester, LINKJOB job)
        : QEvent(CDeviceInterfaceThread::CommandEventType()), m_pRequester(requester), m_job(std::move(job))
    {
    }
    // Taken on the requester's thread as it posts: a requester gone before
    // the job ends is never looked at through its address.
    QPointer<QObject> m_pRequester;
    LINKJOB m_job;
};
} // namespace

// Lives on the thread that made the worker (the requesters' own): a job's
// end is posted to it, so everything the job did is seen by its done, and
// an end still queued when the worker goes is dropped with it.
class CJobDoneReceiver : public QObject
{
protected:
    bool event(QEvent* e) override
    {
        if (e->type() != CJobDoneEvent::Type())
            return QObject::event(e);
        static_cast<CJobDoneEvent*>(e)->Run();
        return true;
    }
};

// Lives in the worker thread, so the events posted to it are handled there.
class CCommandReceiver : public QObject
{
public:
    explicit CCommandReceiver(CDeviceInterfaceThread* thread) : m_pThread(thread) {}

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == CDeviceInterfaceThread::CommandEventType()) {
            if (auto* job = dynamic_cast<CJobEvent*>(e))
                m_pThread->RunJob(job->m_pRequester, job->m_job);
            else
                m_pThread->OnCommand(static_cast<CCommandEvent*>(e)->m_job);
            return true;
        }
        return QObject::event(e);
    }

private:
    CDeviceInterfaceThread* m_pThread;
};

CDeviceInterfaceThread::CDeviceInterfaceThread(CCommInterface* comm)
    : m_pReceiver(std::make_unique<CCommandReceiver>(this)), m_pDoneReceiver(std::make_unique<CJobDoneReceiver>())
{
    m_device.m_pComm = comm;
    m_pReceiver->moveToThread(this);
}

CDeviceInterfaceThread::~CDeviceInterfaceThread()
{
    Stop();
    // Events still queued for the receivers are dropped with them.
    m_pReceiver.reset();
    m_pDoneReceiver.reset();
}

QEvent::Type CDeviceInterfaceThread::CommandEventType()
{
    static const QEvent::Type type = RegisteredEventType("wm_device_interface_command");
    return type;
}

void CDeviceInterfaceThread::Post(DEVICEJOB job)
{
    if (job.eCommand == kReadParameters || job.eCommand == kWriteParameters || job.eCommand == kReadAsFound)
        job.nOperation = ++m_nOperationsPosted;
    QCoreApplication::postEvent(m_pReceiver.get(), new CCommandEvent(std::move(job)));
}

void CDeviceInterfaceThread::PostCommand(ECommand code)
{
    DEVICEJOB job;
    job.eCommand = code;
    Post(std::move(job));
}

std::optional<DEVICERESULT> CDeviceInterfaceThread::TakeResult()
{
    std::scoped_lock lock(m_resultMutex);
    if (m_results.empty())
        return std::nullopt;
    DEVICERESULT result = std::move(m_results.front());
    m_results.pop_front();
    return result;
}

void CDeviceInterfaceThread::Deliver(DEVICERESULT result)
{
    {
        std::scoped_lock lock(m_resultMutex);
        m_results.push_back(std::move(result));
        while (m_results.size() > kKeptResults)
            m_results.pop_front();
    }
    NotifyObservers();
}

void CDeviceInterfaceThread::PostJob(QObject* requester, LINKJOB job)
{
    QCoreApplication::postEvent(m_pReceiver.get(), new CJobEvent(requester, std::move(job)));
}

void CDeviceInterfaceThread::RunJob(const QPointer<QObject>& requester, LINKJOB& job)
{
    std::exception_ptr failure;
    try {
        if (!m_device.m_pComm)
            throw CKeyedException(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE"));
        std::scoped_lock lock(m_device.m_pComm->m_mutex);
        job.work(*m_device.m_pComm);
    } catch (...) {
        failure = std::current_exception();
    }
    // A poll that waited for the link may go now (it was opened).
    RunWaitingPoll();
    if (!job.done)
        return;
    // Queued to the requester's thread and looked at there only: dropped
    // should the requester go first (or be none).
    QCoreApplication::postEvent(m_pDoneReceiver.get(),
                                new CJobDoneEvent(requester, std::move(job.done), std::move(failure)));
}

void CDeviceInterfaceThread::RequestAdjustment(const CAdjustInfo& request)
{
    DEVICEJOB job;
    job.eCommand = kSendAdjustment;
    job.adjust = request;
    job.nOperation = ++m_nAdjustmentsPosted;
    QCoreApplication::postEvent(m_pReceiver.get(), new CCommandEvent(std::move(job)));
}

void CDeviceInterfaceThread::Stop(int waitMs)
{
    if (!isRunning()) {
        // Ended already (told to quit before): waiting for that end orders
        // everything the thread did before whatever comes next here.
        wait();
        return;
    }
    PostCommand(kQuit);
    if (wait(QDeadlineTimer(waitMs)))
        return;
    // Only this thread's reads end early: a sequence of another thread on the
    // same link goes on undisturbed.
    m_bAbortReads = true;
    wait();
    m_bAbortReads = false;
}

void CDeviceInterfaceThread::run()
{
    QTimer pollTimer;
    pollTimer.setSingleShot(true);
    QObject::connect(&pollTimer, &QTimer::timeout, [this] { RunWaitingPoll(); });
    m_pPollTimer = &pollTimer;
    CSerialIO::SetThreadAbortFlag(&m_bAbortReads);
    exec();
    CSerialIO::SetThreadAbortFlag(nullptr);
}

void CDeviceInterfaceThread::OnCommand(DEVICEJOB& job, bool due)
{
    const ECommand code = job.eCommand;
    if (code == kPoll && !due && !PollDue(job, false))
        return;
    m_eCommand = code;
    DEVICERESULT result;
    result.eCommand = code;
    switch (code) {
    case kQuit:
        // The polls waiting are dropped; nothing of the thread is touched
        // once its event loop is over.
        m_waitingPolls.clear();
        if (m_pPollTimer)
            m_pPollTimer->stop();
        m_pPollTimer = nullptr;
        quit();
        return;
    case kPoll:
        Poll(job, result);
        break;
    case kSendAdjustment:
        if (!SendIfNewest(job, result))
            return;
        break;
    case kReadParameters:
    case kWriteParameters:
    case kReadAsFound:
        RunOperation(job, result);
        break;
    default:
        return;
    }
    Deliver(std::move(result));
}

void CDeviceInterfaceThread::RunOperation(DEVICEJOB& job, DEVICERESULT& result)
{
    {
        std::scoped_lock lock(m_operationMutex);
        if (job.nOperation != 0 && job.nOperation <= m_nCancelledUpTo) {
            // Cancelled before it began: nothing was sent.
            result.bFailed = result.bCancelled = true;
            result.pBackup = std::move(job.pBackup);
            return;
        }
        m_nRunningOperation = job.nOperation;
    }
    // Where this download is; not where the step before it ended.
    m_device.m_nDownloadPhase = 0;
    switch (job.eCommand) {
    case kReadParameters:
        RunStored(result, [&] {
            m_device.UploadSettings(job.nSelection);
            result.pSet = m_device.m_pParSet->Clone();
        });
        break;
    case kWriteParameters:
        RunStored(result, [&] { Download(job); });
        result.nDownloadPhase = m_device.m_nDownloadPhase;
        break;
    default:
        RunStored(result, [&] { ReadAsFound(job); });
        break;
    }
    result.pBackup = std::move(job.pBackup);
    bool cancelled = false;
    {
        std::scoped_lock lock(m_operationMutex);
        m_nRunningOperation = 0;
        cancelled = job.nOperation != 0 && job.nOperation <= m_nCancelledUpTo;
        if (cancelled && !m_bCutShort)
            m_bAbortReads = false;
    }
    if (!cancelled || !result.bFailed)
        return;
    result.bCancelled = true;
    if (!m_device.m_pComm || m_bCutShort)
        return;
    CCommInterface& comm = *m_device.m_pComm;
    std::scoped_lock lock(comm.m_mutex);
    if (result.nDownloadPhase == 2) {
        // A download cancelled while writing leaves the setting mode (past
        // the answer of the command it was cut at).
        comm.RestoreNormalMode();
    } else {
        // The answer of the command it was cut at is let pass, so the next
        // job's first command gets its own.
        comm.m_serial.WaitForQuietLine(CWaitTimes::Current().nLateAnswerQuietMs, comm.m_serial.m_nReadTimeout);
    }
}

void CDeviceInterfaceThread::CancelOperation()
{
    std::scoped_lock lock(m_operationMutex);
    m_nCancelledUpTo = m_nOperationsPosted;
    if (m_nRunningOperation != 0 && m_nRunningOperation <= m_nCancelledUpTo)
        m_bAbortReads = true;
}

bool CDeviceInterfaceThread::PollDue(DEVICEJOB& job, bool waited)
{
    // Polls go out in the order they were posted.
    if (!waited && !m_waitingPolls.empty()) {
        m_waitingPolls.push_back(std::move(job));
        return false;
    }
    // A thread without a link polls as ever (and finds nothing).
    const bool open = !m_device.m_pComm || m_device.m_pComm->IsOpen();
    const auto now = std::chrono::steady_clock::now();
    const auto due = m_lastPollStart + std::chrono::milliseconds(kPollSpacingMs);
    if (open && (!m_bPolledBefore || now >= due)) {
        m_lastPollStart = now;
        m_bPolledBefore = true;
        return true;
    }
    if (waited)
        m_waitingPolls.push_front(std::move(job));
    else
        m_waitingPolls.push_back(std::move(job));
    if (open && m_pPollTimer)
        m_pPollTimer->start(int(std::chrono::ceil<std::chrono::milliseconds>(due - now).count()));
    return false;
}

void CDeviceInterfaceThread::RunWaitingPoll()
{
    if (m_waitingPolls.empty() || (m_pPollTimer && m_pPollTimer->isActive()))
        return;
    DEVICEJOB job = std::move(m_waitingPolls.front());
    m_waitingPolls.pop_front();
    if (!PollDue(job, true))
        return;
    OnCommand(job, true);
    // The next one waits for its time.
    RunWaitingPoll();
}

void CDeviceInterfaceThread::Poll(const DEVICEJOB& job, DEVICERESULT& result)
{
    m_device.m_nDevicePage = job.nPage;
    m_device.m_nDisplayChannel = job.nChannel;
    m_device.m_bAllOutputs = job.bAllOutputs;
    if (job.bFullRead) {
        // A value on the device side changed: nothing read before counts.
        m_device.m_bOnline = false;
        m_device.m_adjust.m_bValid = false;
    }
    try {
        m_device.PollDevice();
    } catch (...) {
        // A failed poll only shows as the device being offline.
    }
    result.bOnline = m_device.m_bOnline;
    result.bUnknownIdentity = !m_device.m_bOnline && m_device.m_bUnknownIdentity;
    result.strIdentity = m_device.m_strPolledIdentity;
    result.nAnswers = m_device.m_nPollAnswers;
    result.nLiveRead = m_device.m_nPollLive;
    result.nPage = job.nPage;
    result.nPolledChannel = job.nChannel;
    result.nLink = m_nLinksOpened;
    if (result.bOnline) {
        result.pSet = m_device.m_pParSet->Clone();
        result.adjust = m_device.m_adjust;
    }
}

void CDeviceInterfaceThread::RunStored(DEVICERESULT& result, const std::function<void()>& operation)
{
    // Every failure reaches the window; nothing ends the thread silently. Whether the port went away is read under the
    // link's lock, before another sequence can open it again.
    std::unique_lock<std::recursive_mutex> lock;
    if (m_device.m_pComm)
        lock = std::unique_lock(m_device.m_pComm->m_mutex);
    try {
        operation();
        return;
    } catch (...) {
        // Worded where it is shown, in that thread's language.
        result.pFailure = std::current_exception();
    }
    result.bFailed = true;
    result.bPortLost = m_device.m_pComm && m_device.m_pComm->m_serial.PortLost();
}

void CDeviceInterfaceThread::Download(DEVICEJOB& job)
{
    // Nothing to write is a failure of the caller, not a finished download.
    if (!job.pSet)
        throw CKeyedException(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE"));
    m_device.DownloadSettings(*job.pSet, job.nSelection, job.pBackup.get());
}

void CDeviceInterfaceThread::ReadAsFound(DEVICEJOB& job)
{
    if (!job.pSet || !job.pBackup)
        throw CKeyedException(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE"));
    m_device.ReadSettingsAsFound(job.pSet->m_nType, *job.pBackup, job.bSaveBackup);
}

bool CDeviceInterfaceThread::SendIfNewest(const DEVICEJOB& job, DEVICERESULT& result)
{
    // Nothing asked for, or a newer request follows: that one is sent.
    if (job.nOperation == 0 || job.nOperation < m_nAdjustmentsPosted)
        return false;
    ++m_nSendCount;
    // A failed send is not repeated; the next change sends again.
    RunStored(result, [&] { m_device.SendAdjustment(job.adjust); });
    return true;
}
