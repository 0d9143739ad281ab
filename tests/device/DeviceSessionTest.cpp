#include "device/DeviceSession.h"
#include "device/DownloadJob.h"
#include "devsim/DeviceSimulator.h"
#include "parameters/ParTypeV.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// A session on a simulated transmitter's port, driven as the window drives
// it: jobs posted, results taken as they are told.
class SessionOnSim : public CObserver
{
public:
    explicit SessionOnSim(CSimOptions options = {})
    {
        options.m_strLink = m_dir.filePath(QStringLiteral("port"));
        m_pSim = std::make_unique<CDeviceSimulator>(options);
        QString error;
        if (!m_pSim->Start(&error))
            ADD_FAILURE() << error.toStdString();
        m_session.AddObserver(this);
        m_session.Start();
    }
    ~SessionOnSim() override
    {
        m_session.Stop();
        m_pSim->Stop();
    }

    void Update(CObservable*) override
    {
        std::lock_guard lock(m_mutex);
        ++m_nNotified;
        m_cv.notify_all();
    }

    // Opens the simulator's port (or path) and waits for the job's end;
    // returns whether it opened.
    bool Open(const QString& path = {})
    {
        CComSettings settings;
        settings.m_strCOMPortName = path.isEmpty() ? m_pSim->PortPath() : path;
        bool done = false;
        bool opened = false;
        m_session.Open(settings, &m_requester, [&](std::exception_ptr failure) {
            done = true;
            opened = !failure;
        });
        EXPECT_TRUE(Pump([&] { return done; }));
        return opened;
    }

    static bool Pump(const std::function<bool()>& done)
    {
        // A guard against a hang, not a measure of speed.
        QDeadlineTimer deadline(30000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // The next result, waited for.
    DEVICERESULT Next()
    {
        {
            std::unique_lock lock(m_mutex);
            EXPECT_TRUE(m_cv.wait_for(lock, 30s, [&] { return m_nNotified > m_nTaken; }));
            ++m_nTaken;
        }
        std::optional<DEVICERESULT> result = m_session.TakeResult();
        EXPECT_TRUE(result);
        return result ? std::move(*result) : DEVICERESULT{};
    }

    void Post(EDeviceCommand command, std::shared_ptr<const CParBase> set = nullptr)
    {
        DEVICEJOB job;
        job.eCommand = command;
        job.nSelection = 0x0F00;
        job.pSet = std::move(set);
        m_session.Post(std::move(job));
    }

    // Waits on this thread until pred holds (the worker goes on meanwhile).
    static bool WaitUntil(const std::function<bool()>& pred)
    {
        QDeadlineTimer deadline(30000);
        while (!pred()) {
            if (deadline.hasExpired())
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CDeviceSimulator> m_pSim;
    CDeviceSession m_session;
    QObject m_requester;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_nNotified = 0;
    int m_nTaken = 0;
};

std::shared_ptr<const CParBase> EditedSet()
{
    auto set = std::make_shared<CParTypeV>();
    set->SetItemString(58, QStringLiteral("21"), true);
    return set;
}
} // namespace

// A poll posted before the port is open waits for it, and its first command
// is the first thing on the wire once it is open.
TEST(DeviceSession, APollBeforeTheConnectWaitsForThePortAndGoesFirst)
{
    SessionOnSim s;
    s.Post(EDeviceCommand::Poll);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(s.m_pSim->CommandCount(), 0u);
    ASSERT_TRUE(s.Open());
    const DEVICERESULT poll = s.Next();
    EXPECT_EQ(poll.eCommand, EDeviceCommand::Poll);
    EXPECT_TRUE(poll.bOnline);
    EXPECT_EQ(poll.nLink, 1);
    const std::vector<QByteArray> commands = s.m_pSim->Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), QByteArray("G05"));
}

// What each operation hands back when it runs through, and when it is
// cancelled at each phase: nothing of the cancelled one is left half done,
// and the jobs after it go on as usual.
TEST(DeviceSession, OperationsAndTheirCancelAtEachPhase)
{
    struct CASE
    {
        const char* name;
        EDeviceCommand command;
        bool withSet;
        // 0 not cancelled, 1 before it begins, 2 once its reading has begun,
        // 3 once the writing has begun.
        int cancelAt;
    };
    const CASE cases[] = {
        {"upload", EDeviceCommand::ReadParameters, false, 0},
        {"upload cancelled before it begins", EDeviceCommand::ReadParameters, false, 1},
        {"upload cancelled while reading", EDeviceCommand::ReadParameters, false, 2},
        {"as-found read cancelled while reading", EDeviceCommand::ReadAsFound, true, 2},
        {"download", EDeviceCommand::WriteParameters, true, 0},
        {"download cancelled while writing", EDeviceCommand::WriteParameters, true, 3},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CSimOptions options;
        // Paced, so a cancel finds the operation still running.
        options.m_nBaud = 38400;
        SessionOnSim s(options);
        ASSERT_TRUE(s.Open());
        std::atomic<bool> release{false};
        if (c.cancelAt == 1)
            s.m_session.PostJob(nullptr, {[&](CCommInterface&) {
                                              while (!release)
                                                  std::this_thread::sleep_for(1ms);
                                          },
                                          {}});
        DEVICEJOB job;
        job.eCommand = c.command;
        job.nSelection = 0x0F00;
        if (c.withSet)
            job.pSet = EditedSet();
        if (c.command == EDeviceCommand::ReadAsFound)
            job.pBackup = std::make_unique<CAsFoundBackup>();
        job.bSaveBackup = false;
        const quint64 before = s.m_pSim->CommandCount();
        s.m_session.Post(std::move(job));
        if (c.cancelAt == 1) {
            s.m_session.CancelOperation();
            release = true;
        } else if (c.cancelAt == 2) {
            ASSERT_TRUE(SessionOnSim::WaitUntil([&] { return s.m_pSim->CommandCount() > before + 20; }));
            s.m_session.CancelOperation();
        } else if (c.cancelAt == 3) {
            ASSERT_TRUE(SessionOnSim::WaitUntil([&] { return s.m_pSim->OperatingMode() == 3; }));
            s.m_session.CancelOperation();
        }
        const DEVICERESULT result = s.Next();
        EXPECT_EQ(result.eCommand, c.command);
        EXPECT_EQ(result.bCancelled, c.cancelAt != 0);
        EXPECT_EQ(result.bFailed, c.cancelAt != 0);
        if (c.cancelAt == 1) {
            EXPECT_EQ(s.m_pSim->CommandCount(), before) << "nothing sent for a cancelled operation";
        }
        if (c.cancelAt == 0 && c.command == EDeviceCommand::ReadParameters) {
            EXPECT_NE(result.pSet, nullptr);
        }
        if (c.cancelAt == 3) {
            EXPECT_EQ(result.nDownloadPhase, 2);
        }
        if (c.command == EDeviceCommand::WriteParameters) {
            // Back in normal operation, whether it ran through or not.
            EXPECT_EQ(s.m_pSim->OperatingMode(), 0);
        } else {
            // A read never leaves normal operation.
            EXPECT_TRUE(s.m_pSim->ModeHistory().empty());
        }
        // The reads of the jobs after it are not cut.
        s.Post(EDeviceCommand::Poll);
        EXPECT_TRUE(s.Next().bOnline);
    }
}

// Opening another port while a poll of a silent device runs returns at once
// and is done when that poll has ended; the polls after it are the new
// link's.
TEST(DeviceSession, AReconnectWhileASilentDeviceIsPolledComesAfterThePoll)
{
    CSimOptions options;
    // Answers until its faults are switched on, then nothing.
    options.m_nNoAnswerAfter = 0;
    SessionOnSim s(options);
    s.m_pSim->SetFaults(false);
    ASSERT_TRUE(s.Open());
    s.m_pSim->SetFaults(true);
    s.Post(EDeviceCommand::Poll);
    ASSERT_TRUE(SessionOnSim::WaitUntil([&] { return s.m_session.PollProgress().bRunning; }));
    bool done = false;
    CComSettings settings;
    settings.m_strCOMPortName = s.m_pSim->PortPath();
    s.m_session.Open(settings, &s.m_requester, [&](std::exception_ptr failure) {
        EXPECT_FALSE(failure);
        done = true;
    });
    // Back at once: the poll still runs.
    EXPECT_FALSE(done);
    EXPECT_TRUE(s.m_session.PollProgress().bRunning);
    const DEVICERESULT silent = s.Next();
    EXPECT_FALSE(silent.bOnline);
    EXPECT_EQ(silent.nLink, 1);
    ASSERT_TRUE(SessionOnSim::Pump([&] { return done; }));
    s.m_pSim->SetFaults(false);
    s.Post(EDeviceCommand::Poll);
    const DEVICERESULT after = s.Next();
    EXPECT_TRUE(after.bOnline);
    EXPECT_EQ(after.nLink, 2);
}

// A port pulled out and put back is found again by the polls; a close
// meant for a link opened again since is dropped.
TEST(DeviceSession, APortPulledAndBackIsFoundAgainAndAStaleCloseIsDropped)
{
    SessionOnSim s;
    ASSERT_TRUE(s.Open());
    s.Post(EDeviceCommand::Poll);
    ASSERT_TRUE(s.Next().bOnline);
    s.m_pSim->HangUp();
    s.Post(EDeviceCommand::Poll);
    EXPECT_FALSE(s.Next().bOnline);
    s.m_pSim->ComeBack();
    bool online = false;
    for (int i = 0; i < 10 && !online; ++i) {
        s.Post(EDeviceCommand::Poll);
        online = s.Next().bOnline;
    }
    EXPECT_TRUE(online);

    bool closed = false;
    s.m_session.Close(&s.m_requester, [&](std::exception_ptr) { closed = true; });
    ASSERT_TRUE(s.Open());
    ASSERT_TRUE(SessionOnSim::Pump([&] { return closed; }));
    EXPECT_TRUE(s.m_session.IsOpen());
    s.m_session.Close(&s.m_requester, [&](std::exception_ptr) { closed = false; });
    ASSERT_TRUE(SessionOnSim::Pump([&] { return !closed; }));
    EXPECT_FALSE(s.m_session.IsOpen());
}

// A port that cannot be opened says why, to the one that asked.
TEST(DeviceSession, AFailedOpenTellsItsFailure)
{
    SessionOnSim s;
    EXPECT_FALSE(s.Open(s.m_dir.filePath(QStringLiteral("no-such-port"))));
    EXPECT_FALSE(s.m_session.IsOpen());
}

namespace
{
// A type V file that differs from a fresh device in two settings.
std::shared_ptr<const CParBase> TwoChanges()
{
    auto set = std::make_shared<CParTypeV>();
    set->SetItemString(58, QStringLiteral("7"), true);
    set->SetItemString(30009, QStringLiteral("45"), true);
    return set;
}

DOWNLOADOPTIONS PreviewAndVerify()
{
    DOWNLOADOPTIONS options;
    options.bBackup = false;
    return options;
}
} // namespace

// The download as one session job: its progress and its preview reach the
// requester on the requester's own thread, the worker waiting for the
// preview's answer; no writes nothing, yes writes and verifies.
TEST(DeviceSession, ADownloadJobAsksItsPreviewOnTheRequestersThread)
{
    SessionOnSim sim;
    ASSERT_TRUE(sim.Open());
    const auto mainThread = std::this_thread::get_id();
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        std::vector<EDownloadStep> steps;
        bool offThread = false;
        int asked = 0;
        std::optional<DOWNLOADOUTCOME> ended;
        CDownloadJob::LISTENER listener;
        listener.progress = [&](EDownloadStep step, int percent) {
            offThread |= std::this_thread::get_id() != mainThread;
            if (percent < 0)
                steps.push_back(step);
        };
        listener.preview = [&](const DOWNLOADOUTCOME& found) {
            offThread |= std::this_thread::get_id() != mainThread;
            ++asked;
            EXPECT_TRUE(found.pFound);
            EXPECT_EQ(found.changes.nDiffering, 2);
            return yes;
        };
        listener.done = [&](DOWNLOADOUTCOME outcome) {
            offThread |= std::this_thread::get_id() != mainThread;
            ended = std::move(outcome);
        };
        CDownloadJob::Post(sim.m_session, &sim.m_requester, TwoChanges(), 0x0F00, PreviewAndVerify(),
                           std::move(listener));
        ASSERT_TRUE(SessionOnSim::Pump([&] { return ended.has_value(); }));
        EXPECT_FALSE(offThread);
        EXPECT_EQ(asked, 1);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.front(), EDownloadStep::Identifying);
        if (!yes) {
            EXPECT_EQ(ended->eEnd, EDownloadEnd::Declined);
            EXPECT_TRUE(ended->NothingWritten());
            EXPECT_EQ(steps.back(), EDownloadStep::Previewing);
        } else {
            EXPECT_EQ(ended->eEnd, EDownloadEnd::Written);
            EXPECT_EQ(ended->nDiffering, 0);
            EXPECT_EQ(steps.back(), EDownloadStep::ReadingBack);
        }
    }
}

// A cancel before the job runs ends it before anything is asked; a requester
// gone before its preview was asked leaves no worker waiting for an answer:
// the job after it runs.
TEST(DeviceSession, ADownloadJobCancelledOrOrphanedLeavesTheWorkerFree)
{
    SessionOnSim sim;
    ASSERT_TRUE(sim.Open());
    {
        int asked = 0;
        std::optional<DOWNLOADOUTCOME> ended;
        CDownloadJob::LISTENER listener;
        listener.preview = [&](const DOWNLOADOUTCOME&) { return ++asked, true; };
        listener.done = [&](DOWNLOADOUTCOME outcome) { ended = std::move(outcome); };
        CDownloadJob::Post(sim.m_session, &sim.m_requester, TwoChanges(), 0x0F00, PreviewAndVerify(),
                           std::move(listener))
            ->Cancel();
        ASSERT_TRUE(SessionOnSim::Pump([&] { return ended.has_value(); }));
        // The worker may have begun its reading before the cancel came: it
        // ends at the next command, before anything was asked or written.
        EXPECT_EQ(ended->eEnd, EDownloadEnd::Cancelled);
        EXPECT_TRUE(ended->NothingWritten());
        EXPECT_EQ(asked, 0);
    }
    {
        int asked = 0;
        bool told = false;
        auto gone = std::make_unique<QObject>();
        CDownloadJob::LISTENER listener;
        listener.preview = [&](const DOWNLOADOUTCOME&) { return ++asked, true; };
        listener.done = [&](DOWNLOADOUTCOME) { told = true; };
        CDownloadJob::Post(sim.m_session, gone.get(), TwoChanges(), 0x0F00, PreviewAndVerify(), std::move(listener));
        gone.reset();
        bool after = false;
        sim.m_session.PostJob(&sim.m_requester, {[](CCommInterface&) {}, [&](std::exception_ptr) { after = true; }});
        ASSERT_TRUE(SessionOnSim::Pump([&] { return after; }));
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(told);
    }
}
