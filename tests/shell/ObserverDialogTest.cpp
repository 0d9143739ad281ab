/*
 * Sends notifications from a worker thread to a dialog owned by the test thread and checks when,
 * where and in what order they arrive. Delivery waits for the test thread's event loop, so each
 * test joins the worker first and then calls processEvents.
 */
#include "shell/ObserverDialog.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
class RecordingDialog : public CObserverDialog
{
public:
    explicit RecordingDialog(std::vector<CObservable*>* log) : m_log(log) {}
    Qt::HANDLE m_thread = nullptr;

protected:
    void OnObserverUpdate(CObservable* subject) override
    {
        m_thread = QThread::currentThreadId();
        m_log->push_back(subject);
    }

private:
    std::vector<CObservable*>* m_log;
};
} // namespace

TEST(ObserverDialog, CrossThreadNotificationsRunOnTheWindowThreadInPostingOrder)
{
    std::vector<CObservable*> log;
    RecordingDialog dialog(&log);
    CObservable subjects[3];
    for (CObservable& s : subjects)
        s.AddObserver(&dialog);
    std::thread worker([&] {
        for (int round = 0; round < 200; ++round)
            for (CObservable& s : subjects)
                s.NotifyObservers();
    });
    worker.join();
    EXPECT_TRUE(log.empty()); // nothing runs inside the worker's call
    QCoreApplication::processEvents();
    // 200 rounds over 3 subjects give 600 entries; entry 4, for example, must be subjects[1],
    // since 4 % 3 is 1.
    ASSERT_EQ(log.size(), 600u);
    for (size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i], &subjects[i % 3]) << i;
    EXPECT_EQ(dialog.m_thread, QThread::currentThreadId());
}

TEST(ObserverDialog, NotificationsPendingWhenTheWindowGoesAreDropped)
{
    std::vector<CObservable*> log;
    auto* dialog = new RecordingDialog(&log);
    CObservable subject;
    subject.AddObserver(dialog);
    std::thread worker([&] { subject.NotifyObservers(); });
    worker.join();
    // Deleted while the notification is still queued; the log outlives the dialog, so a late
    // delivery would show up in it.
    delete dialog;
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.empty());
}
