#pragma once

#include "device/DownloadProcedure.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CDeviceSession;
class CParBase;

// A download through CDownloadProcedure as one job of a device session: the
// procedure runs on the session's worker, and whoever posted it hears of it
// on its own thread: the progress pushed as it goes, the preview asked while
// the worker waits for the answer, the outcome at the end. Nothing on the
// requester's thread waits for the line.
class CDownloadJob
{
public:
    struct LISTENER
    {
        // A step begins (percent -1) or a transfer went on; queued, so a
        // step may be told after the worker went past it.
        std::function<void(EDownloadStep step, int percent)> progress;
        // The preview's question (see CDownloadProcedure::Preview); the
        // worker waits until it returns. Unset: nothing is previewed.
        std::function<bool(const DOWNLOADOUTCOME& outcome)> preview;
        // The download ended (not told when the requester went first).
        std::function<void(DOWNLOADOUTCOME outcome)> done;
    };

    // Posts the download of file into selection's sections, options read
    // by the caller once, behind the session's jobs before it.
    static std::shared_ptr<CDownloadJob> Post(CDeviceSession& session, QObject* requester,
                                              std::shared_ptr<const CParBase> file, int selection,
                                              DOWNLOADOPTIONS options, LISTENER listener, QString backupRoot = {});

    // The download stops at its next step (a preview waiting for its answer
    // is answered no); any thread.
    void Cancel() { m_bCancelled = true; }
    bool IsCancelled() const { return m_bCancelled; }
    // Once the worker has ended (its done may never be told then): the
    // outcome of a download that ran, to learn what it left.
    std::optional<DOWNLOADOUTCOME> TakeOutcomeAfterStop();

private:
    explicit CDownloadJob(QObject* requester);
    // Queues call to the requester's thread, run there while the requester
    // is still there (any thread).
    void Tell(std::function<void()> call);
    // On the worker: asks the requester and waits for the answer, a cancel
    // or the worker's own stop.
    bool AskPreview(const DOWNLOADOUTCOME& outcome);

    struct DELETELATER
    {
        void operator()(QObject* object) const { object->deleteLater(); }
    };
    // Made on the requester's thread: the worker's calls are queued to it,
    // and the requester is looked at only there.
    std::unique_ptr<QObject, DELETELATER> m_pContext;
    QPointer<QObject> m_pRequester;

    std::atomic<bool> m_bCancelled{false};
    std::atomic<bool> m_bRan{false};
    DOWNLOADOUTCOME m_outcome;
    LISTENER m_listener;
};
