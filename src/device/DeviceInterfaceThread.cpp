#include "device/DeviceInterfaceThread.h"

#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "platform/EventTypes.h"
#include "platform/TickCount.h"

#include <QCoreApplication>
#include <mutex>

namespace
{
class CCommandEvent : public QEvent
{
public:
    explicit CCommandEvent(int code) : QEvent(CDeviceInterfaceThread::CommandEventType()), m_nCode(code) {}
    int m_nCode;
};

class CJobEvent : public QEvent
{
public:
    CJobEvent(QObject* requester, LINKJOB job)
        : QEvent(CDeviceInterfaceThread::CommandEventType()), m_pRequester(requester), m_job(std::move(job))
    {
    }
    QObject* m_pRequester;
    LINKJOB m_job;
};
} // namespace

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
                m_pThread->OnCommand(static_cast<CCommandEvent*>(e)->m_nCode);
            return true;
        }
        return QObject::event(e);
    }

private:
    CDeviceInterfaceThread* m_pThread;
};

CDeviceInterfaceThread::CDeviceInterfaceThread(CCommInterface* comm)
    : m_pReceiver(std::make_unique<CCommandReceiver>(this))
{
    m_device.m_pComm = comm;
    m_pReceiver->moveToThread(this);
}

CDeviceInterfaceThread::~CDeviceInterfaceThread()
{
    Stop();
    // Events still queued for the receiver are dropped with it.
    m_pReceiver.reset();
}

QEvent::Type CDeviceInterfaceThread::CommandEventType()
{
    static const QEvent::Type type = RegisteredEventType("wm_device_interface_command");
    return type;
}

void CDeviceInterfaceThread::PostCommand(int code)
{
    QCoreApplication::postEvent(m_pReceiver.get(), new CCommandEvent(code));
}

void CDeviceInterfaceThread::PostJob(QObject* requester, LINKJOB job)
{
    QCoreApplication::postEvent(m_pReceiver.get(), new CJobEvent(requester, std::move(job)));
}

void CDeviceInterfaceThread::RunJob(QObject* requester, LINKJOB& job)
{
    std::exception_ptr failure;
    try {
        if (!m_device.m_pComm)
            throw CPrivateException(LangMessage(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE")));
        std::scoped_lock lock(m_device.m_pComm->m_mutex);
        job.work(*m_device.m_pComm);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!job.done || !requester)
        return;
    // Queued to the requester: dropped with it, should it go first.
    QMetaObject::invokeMethod(
        requester, [done = std::move(job.done), failure] { done(failure); }, Qt::QueuedConnection);
}

void CDeviceInterfaceThread::RequestAdjustment(const CAdjustInfo& request)
{
    {
        QMutexLocker lock(&m_requestMutex);
        m_adjustRequest = request;
        m_dwRequestTime = GetTickCount();
    }
    PostCommand(kSendAdjustment);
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
    {
        QMutexLocker lock(&m_requestMutex);
        m_dwRequestTime = m_dwSendTime = GetTickCount();
    }
    CSerialIO::SetThreadAbortFlag(&m_bAbortReads);
    exec();
    CSerialIO::SetThreadAbortFlag(nullptr);
}

void CDeviceInterfaceThread::OnCommand(int code)
{
    m_nCommand = code;
    switch (code) {
    case kQuit:
        quit();
        return;
    case kPoll:
        try {
            m_device.PollDevice();
        } catch (...) {
            // A failed poll only shows as the device being offline.
        }
        NotifyObservers();
        return;
    case kSendAdjustment:
        SendIfDue();
        return;
    case kReadParameters:
        RunStored(&CDeviceInterfaceThread::Upload);
        NotifyObservers();
        return;
    case kWriteParameters:
        RunStored(&CDeviceInterfaceThread::Download);
        NotifyObservers();
        return;
    case kReadAsFound:
        RunStored(&CDeviceInterfaceThread::ReadAsFound);
        NotifyObservers();
        return;
    default:
        return;
    }
}

void CDeviceInterfaceThread::RunStored(void (CDeviceInterfaceThread::*operation)())
{
    // Every failure reaches the window as a readable text; nothing ends the
    // thread silently.
    try {
        (this->*operation)();
    } catch (const CException& e) {
        m_pException = std::make_unique<CPrivateException>(e.GetErrorText());
    } catch (const std::exception& e) {
        m_pException = std::make_unique<CPrivateException>(LangMessage(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE")) +
                                                           QStringLiteral("\n") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        m_pException = std::make_unique<CPrivateException>(LangMessage(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE")));
    }
}

void CDeviceInterfaceThread::Upload()
{
    m_device.UploadSettings(m_nSelection);
}

void CDeviceInterfaceThread::Download()
{
    // Nothing to write is a failure of the caller, not a finished download.
    if (!m_pDownloadSet)
        throw CPrivateException(LangMessage(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE")));
    m_device.DownloadSettings(*m_pDownloadSet, m_nSelection, m_pBackup.get());
}

void CDeviceInterfaceThread::ReadAsFound()
{
    if (!m_pDownloadSet || !m_pBackup)
        throw CPrivateException(LangMessage(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE")));
    m_device.ReadSettingsAsFound(m_pDownloadSet->m_nType, *m_pBackup, m_bSaveBackup);
}

void CDeviceInterfaceThread::SendIfDue()
{
    CAdjustInfo request;
    {
        QMutexLocker lock(&m_requestMutex);
        // Nothing asked for since the last send began.
        if (m_dwSendTime > m_dwRequestTime)
            return;
        m_dwSendTime = GetTickCount();
        request = m_adjustRequest;
    }
    ++m_nSendCount;
    try {
        m_device.SendAdjustment(request);
    } catch (...) {
        // A failed send is not repeated; the next change sends again.
    }
}
