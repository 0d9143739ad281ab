#include "device/DownloadJob.h"

#include "device/DeviceSession.h"
#include "link/SerialIO.h"
#include "parameters/ParBase.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
// The preview's answer, handed from the requester's thread to the worker.
struct ANSWER
{
    std::mutex mutex;
    std::condition_variable cv;
    bool bGiven = false;
    bool bYes = false;
    // The requester has begun to ask: the worker waits for its answer, as
    // the question refers to the worker's outcome.
    bool bTaken = false;

    // Whether the question is still to be asked (then it is, from now on).
    bool Take()
    {
        std::lock_guard lock(mutex);
        if (bGiven)
            return false;
        bTaken = true;
        return true;
    }

    void Give(bool yes)
    {
        std::lock_guard lock(mutex);
        if (bGiven)
            return;
        bGiven = true;
        bYes = yes;
        cv.notify_all();
    }
};

// Answers no when dropped unasked: a requester gone before it could be
// asked (its queued call is destroyed with it) must not leave the worker
// waiting.
struct ASKER
{
    std::shared_ptr<ANSWER> answer;
    ~ASKER()
    {
        if (answer)
            answer->Give(false);
    }
};
// A call for the requester's thread, posted as an event of its own: the
// order of a posted event is the one Qt guarantees (and the one a thread
// checker is told of). Dropped undelivered, the call goes with it.
class CTellEvent : public QEvent
{
public:
    explicit CTellEvent(std::function<void()> call) : QEvent(Kind()), m_call(std::move(call)) {}
    static QEvent::Type Kind()
    {
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }
    std::function<void()> m_call;
};

class CTellReceiver : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() != CTellEvent::Kind())
            return QObject::event(e);
        static_cast<CTellEvent*>(e)->m_call();
        return true;
    }
};
} // namespace

std::shared_ptr<CDownloadJob> CDownloadJob::Post(CDeviceSession& session, QObject* requester,
                                                 std::shared_ptr<const CParBase> file, int selection,
                                                 DOWNLOADOPTIONS options, LISTENER listener, QString backupRoot)
{
    std::shared_ptr<CDownloadJob> job(new CDownloadJob(requester));
    job->m_listener = std::move(listener);
    LINKJOB link;
    link.work = [job, file, selection, options, backupRoot](CCommInterface& comm) {
        CDownloadProcedure::HOOKS hooks;
        hooks.cancelled = [job] { return job->IsCancelled() || CSerialIO::AbortRequested(); };
        if (job->m_listener.progress)
            hooks.progress = [job](EDownloadStep step, int percent) {
                job->Tell([job, step, percent] { job->m_listener.progress(step, percent); });
            };
        if (job->m_listener.preview)
            hooks.preview = [job](const DOWNLOADOUTCOME& found) { return job->AskPreview(found); };
        job->m_outcome = CDownloadProcedure(comm, options, std::move(hooks), backupRoot).Run(*file, selection);
        job->m_bRan = true;
    };
    link.done = [job](std::exception_ptr) {
        if (job->m_listener.done)
            job->m_listener.done(std::move(job->m_outcome));
    };
    session.PostJob(requester, std::move(link));
    return job;
}

CDownloadJob::CDownloadJob(QObject* requester) : m_pContext(new CTellReceiver), m_pRequester(requester)
{
}

void CDownloadJob::Tell(std::function<void()> call)
{
    QCoreApplication::postEvent(m_pContext.get(), new CTellEvent([requester = m_pRequester, call = std::move(call)] {
                                    if (requester)
                                        call();
                                }));
}

bool CDownloadJob::AskPreview(const DOWNLOADOUTCOME& outcome)
{
    using namespace std::chrono_literals;
    auto answer = std::make_shared<ANSWER>();
    // outcome lives on the worker, which waits below until answered; a call
    // never run (its requester gone) answers no as it is dropped.
    auto asker = std::make_shared<ASKER>();
    asker->answer = answer;
    Tell([this, asker = std::move(asker), &outcome] {
        if (!asker->answer->Take())
            return;
        asker->answer->Give(!IsCancelled() && m_listener.preview(outcome) && !IsCancelled());
    });
    std::unique_lock lock(answer->mutex);
    // A cancel or the worker's stop ends the wait while the question is not
    // yet being asked; once it is, the answer ends it (the preview closes).
    while (!answer->cv.wait_for(lock, 20ms, [&] { return answer->bGiven; }))
        if (!answer->bTaken && (IsCancelled() || CSerialIO::AbortRequested())) {
            answer->bGiven = true;
            return false;
        }
    return answer->bYes;
}

std::optional<DOWNLOADOUTCOME> CDownloadJob::TakeOutcomeAfterStop()
{
    if (!m_bRan)
        return std::nullopt;
    m_bRan = false;
    return std::move(m_outcome);
}
