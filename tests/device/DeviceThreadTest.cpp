#include "device/DeviceInterfaceThread.h"
#include "language/LanguageModule.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ParTypeV.h"
#include "support/SimLink.h"
#include "support/TestSupport.h"
#include "support/TestTimes.h"

#include <QElapsedTimer>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// Records notifications; they arrive on the worker thread.
class Notifications : public CObserver
{
public:
    void Update(CObservable* subject) override
    {
        std::lock_guard lock(m_mutex);
        auto* thread = static_cast<CDeviceInterfaceThread*>(subject);
        m_commands.push_back(int(thread->m_eCommand));
        m_cv.notify_all();
    }
    // Waits until n notifications came (false after the time-out).
    bool WaitFor(size_t n, std::chrono::milliseconds timeout = 15s)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_commands.size() >= n; });
    }
    std::vector<int> Commands()
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<int> m_commands;
};

struct Worker
{
    // Declared before the thread so that it is destroyed after it; the thread is given a pointer
    // to this observer.
    Notifications notifications;
    CDeviceInterfaceThread thread;
    explicit Worker(CCommInterface* comm) : thread(comm)
    {
        thread.AddObserver(&notifications);
        thread.start();
    }
    // The result of the oldest command not yet looked at.
    DEVICERESULT Result()
    {
        std::optional<DEVICERESULT> result = thread.TakeResult();
        // ASSERT_TRUE cannot be used in a function that returns a value, so a missing result is
        // reported and a default one returned.
        EXPECT_TRUE(result);
        return result ? std::move(*result) : DEVICERESULT{};
    }
};
} // namespace

TEST(DeviceThread, StatusPollNotifiesAndFailedPollStoresNothing)
{
    CSimOptions options;
    options.m_nNoAnswerAfter = 0;
    CSimLink link(options);
    Worker worker(&link.Comm());
    worker.thread.PostCommand(EDeviceCommand::Poll);
    ASSERT_TRUE(worker.notifications.WaitFor(1));
    EXPECT_EQ(worker.thread.m_eCommand, EDeviceCommand::Poll);
    const DEVICERESULT result = worker.Result();
    EXPECT_EQ(result.eCommand, EDeviceCommand::Poll);
    EXPECT_FALSE(result.bOnline);
    EXPECT_FALSE(result.bFailed);
    EXPECT_EQ(result.pSet, nullptr);
    // One result per notification.
    EXPECT_FALSE(worker.thread.TakeResult());
}

TEST(DeviceThread, FailedUploadStoresItsTextAndNotifies)
{
    CSimOptions options;
    options.m_nNoAnswerAfter = 40;
    CSimLink link(options);
    Worker worker(&link.Comm());
    DEVICEJOB upload;
    upload.eCommand = EDeviceCommand::ReadParameters;
    upload.nSelection = 0x0F00;
    worker.thread.Post(std::move(upload));
    ASSERT_TRUE(worker.notifications.WaitFor(1));
    const DEVICERESULT result = worker.Result();
    ASSERT_TRUE(result.bFailed);
    EXPECT_EQ(result.FailureText(), TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    EXPECT_EQ(worker.notifications.Commands(), std::vector<int>{3});

    // The failure comes back as it was thrown and is worded where it is
    // shown, in the language of that moment: the worker reads no texts.
    const QString english = result.FailureText();
    CResourceDatabase* const saved = g_pResourceDatabase;
    const int language = g_nLanguage;
    LoadLanguageModule(1);
    CResourceDatabase japanese;
    japanese.Create();
    japanese.Load(QString::fromLatin1(LanguageFileName()));
    g_pResourceDatabase = &japanese;
    const QString shown = result.FailureText();
    const QString expected = TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING");
    g_pResourceDatabase = saved;
    LoadLanguageModule(language);
    EXPECT_EQ(shown, expected);
    EXPECT_NE(shown, english);
}

TEST(DeviceThread, DownloadWritesTheHandedOverCopy)
{
    CSimLink link('V');
    Worker worker(&link.Comm());
    auto set = std::make_unique<CParTypeV>();
    set->SetItemString(58, QStringLiteral("21"), true);
    DEVICEJOB download;
    download.eCommand = EDeviceCommand::WriteParameters;
    download.pSet = std::move(set);
    download.nSelection = 0x0100;
    worker.thread.Post(std::move(download));
    ASSERT_TRUE(worker.notifications.WaitFor(1));
    const DEVICERESULT result = worker.Result();
    EXPECT_FALSE(result.bFailed) << result.FailureText().toStdString();
    EXPECT_EQ(result.nDownloadPhase, 2);
    EXPECT_EQ(link.Sim().Value(1, 71), QByteArray("21"));
}

TEST(DeviceThread, UnknownCommandIsOnlyRecordedAndQuitEndsSilently)
{
    CSimLink link('V');
    Worker worker(&link.Comm());
    worker.thread.PostCommand(static_cast<EDeviceCommand>(7));
    worker.thread.PostCommand(EDeviceCommand::Poll);
    ASSERT_TRUE(worker.notifications.WaitFor(1));
    EXPECT_EQ(worker.notifications.Commands(), std::vector<int>{1});
    link.TakeCommands();
    worker.thread.PostCommand(static_cast<EDeviceCommand>(7));
    worker.thread.PostCommand(EDeviceCommand::Quit);
    EXPECT_TRUE(worker.thread.wait(QDeadlineTimer(3000)));
    EXPECT_EQ(worker.thread.m_eCommand, EDeviceCommand::Quit);
    EXPECT_EQ(worker.notifications.Commands(), std::vector<int>{1});
    EXPECT_TRUE(link.TakeCommands().empty());
}

TEST(DeviceThread, QueuedAdjustmentRequestsSendOnlyTheNewest)
{
    CSimOptions options;
    options.m_nTurnaroundMs = 15; // a poll takes a while
    CSimLink link(options);
    Worker worker(&link.Comm());
    worker.thread.PostCommand(EDeviceCommand::Poll);
    for (int i = 1; i <= 3; ++i) {
        std::this_thread::sleep_for(5ms);
        CAdjustInfo request;
        request.m_anOutputZero[0] = 100 * i;
        worker.thread.RequestAdjustment(request);
    }
    ASSERT_TRUE(worker.notifications.WaitFor(1));
    // Only the newest send tells its result; a poll after it shows the queue
    // is done.
    worker.thread.PostCommand(EDeviceCommand::Poll);
    ASSERT_TRUE(worker.notifications.WaitFor(3));
    EXPECT_EQ(worker.thread.SendCount(), 1);
    EXPECT_EQ(link.Sim().Value(1, 91), QByteArray("300"));
    EXPECT_EQ(worker.notifications.Commands(), (std::vector<int>{1, 2, 1}));
}

// A request made after a send is sent in its turn; a send that fails says
// why, and leaves the device in normal operation.
TEST(DeviceThread, EachSendTellsItsResult)
{
    CSimOptions options;
    options.m_nNoAnswerAfter = 0;
    CSimLink link(options);
    link.Sim().SetFaults(false);
    Worker worker(&link.Comm());
    CAdjustInfo request;
    request.m_anOutputZero[0] = 1234;
    worker.thread.RequestAdjustment(request);
    ASSERT_TRUE(worker.notifications.WaitFor(1));
    DEVICERESULT sent = worker.Result();
    EXPECT_EQ(sent.eCommand, EDeviceCommand::SendAdjustment);
    EXPECT_FALSE(sent.bFailed);
    EXPECT_EQ(link.Sim().Value(1, 91), QByteArray("1234"));

    link.Sim().SetFaults(true);
    request.m_anOutputZero[0] = 4321;
    worker.thread.RequestAdjustment(request);
    ASSERT_TRUE(worker.notifications.WaitFor(2));
    const DEVICERESULT failed = worker.Result();
    EXPECT_EQ(failed.eCommand, EDeviceCommand::SendAdjustment);
    EXPECT_TRUE(failed.bFailed);
    EXPECT_EQ(failed.FailureText(), TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    EXPECT_EQ(worker.thread.SendCount(), 2);
    // A request without values sends nothing.
    worker.thread.PostCommand(EDeviceCommand::SendAdjustment);
    worker.thread.PostCommand(EDeviceCommand::Poll);
    ASSERT_TRUE(worker.notifications.WaitFor(3));
    EXPECT_EQ(worker.thread.SendCount(), 2);
}

TEST(DeviceThread, PollsFindTheDeviceAgainAfterTheAdapterReturns)
{
    CSimLink link('V');
    Worker worker(&link.Comm());
    size_t expected = 0;
    auto poll = [&] {
        worker.thread.PostCommand(EDeviceCommand::Poll);
        EXPECT_TRUE(worker.notifications.WaitFor(++expected));
        return worker.Result().bOnline;
    };
    EXPECT_TRUE(poll());
    link.Sim().HangUp();
    EXPECT_FALSE(poll());
    EXPECT_FALSE(poll()); // still gone: every poll retries and fails
    link.Sim().ComeBack();
    bool online = false;
    for (int i = 0; i < 10 && !online; ++i)
        online = poll();
    EXPECT_TRUE(online);
}

TEST(DeviceThread, StopEndsAPollStuckOnATricklingDevice)
{
    CSimOptions options;
    // Answers dribble in for seconds, each byte well within the read time-out.
    options.m_nSplitBytesMs = TestTimes::ReadTimeouts(0.4);
    CSimLink link(options);
    auto worker = std::make_unique<Worker>(&link.Comm());
    worker->thread.PostCommand(EDeviceCommand::Poll);
    std::this_thread::sleep_for(300ms);
    QElapsedTimer clock;
    clock.start();
    worker->thread.Stop(300);
    EXPECT_TRUE(worker->thread.isFinished());
    worker.reset();
}

// A poll tells while it runs how far it is and that the device answers, so
// a window can tell a slow device being read from a silent one; its result
// says what it got.
TEST(DeviceThread, APollTellsItsAnswersAndProgressWhileItRuns)
{
    CSimOptions options;
    // Byte by byte: the first read of everything takes a while.
    options.m_nSplitBytesMs = 2;
    CSimLink link(options);
    Worker worker(&link.Comm());
    EXPECT_FALSE(worker.thread.PollProgress().bRunning);
    const unsigned long before = link.Comm().AnswerCount();
    worker.thread.PostCommand(EDeviceCommand::Poll);
    bool sawAnswers = false;
    bool sawIdentified = false;
    int lastPercent = 0;
    bool percentFell = false;
    while (!worker.notifications.WaitFor(1, 1ms)) {
        const CDeviceInterface::POLLPROGRESS progress = worker.thread.PollProgress();
        if (!progress.bRunning)
            continue;
        EXPECT_TRUE(progress.bFullRead);
        sawAnswers = sawAnswers || progress.nAnswers > 0;
        sawIdentified = sawIdentified || progress.bIdentified;
        percentFell = percentFell || progress.nPercent < lastPercent;
        lastPercent = progress.nPercent;
    }
    EXPECT_TRUE(sawAnswers);
    EXPECT_TRUE(sawIdentified);
    EXPECT_FALSE(percentFell);
    EXPECT_GT(lastPercent, 0);
    EXPECT_FALSE(worker.thread.PollProgress().bRunning);
    const DEVICERESULT first = worker.Result();
    ASSERT_TRUE(first.bOnline);
    EXPECT_EQ(first.nAnswers, link.Comm().AnswerCount() - before);
    EXPECT_EQ(first.strIdentity, QStringLiteral("ZN4KV-1 Ver1.05"));
    // The first read gives every output.
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(first.nLiveRead & CParBase::LiveOutput(k)) << k;

    // A later poll of page 1 reads output 1 only: its result marks that,
    // while the set still shows what the first read gave.
    DEVICEJOB poll;
    poll.eCommand = EDeviceCommand::Poll;
    poll.nPage = 1;
    poll.nChannel = 1;
    worker.thread.Post(std::move(poll));
    ASSERT_TRUE(worker.notifications.WaitFor(2));
    const DEVICERESULT second = worker.Result();
    ASSERT_TRUE(second.bOnline);
    EXPECT_TRUE(second.nLiveRead & CParBase::LiveOutput(1));
    EXPECT_TRUE(second.nLiveRead & CParBase::kLiveInput);
    EXPECT_FALSE(second.nLiveRead & CParBase::LiveOutput(0));
    EXPECT_FALSE(second.nLiveRead & CParBase::LiveOutput(2));
    ASSERT_NE(second.pSet, nullptr);
    EXPECT_TRUE(second.pSet->HasLive(CParBase::LiveOutput(0)));
}

// A device that answers part of a poll and then falls silent has answered;
// one that answers nothing has not.
TEST(DeviceThread, AFailedPollSaysWhetherAnythingAnswered)
{
    for (const int answered : {0, 12}) {
        CSimOptions options;
        options.m_nNoAnswerAfter = answered;
        CSimLink link(options);
        Worker worker(&link.Comm());
        worker.thread.PostCommand(EDeviceCommand::Poll);
        ASSERT_TRUE(worker.notifications.WaitFor(1));
        const DEVICERESULT result = worker.Result();
        EXPECT_FALSE(result.bOnline) << answered;
        EXPECT_FALSE(result.bUnknownIdentity) << answered;
        EXPECT_EQ(result.nAnswers, static_cast<unsigned long>(answered));
        EXPECT_EQ(result.strIdentity.isEmpty(), answered == 0);
    }
}
