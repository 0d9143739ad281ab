/*
 * Checks the order in which a subject calls its observers. The observers append their ids to one
 * shared log, so a single comparison shows both order and repetition.
 */
#include "platform/Observer.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
struct RecordingObserver : CObserver
{
    // Owned by the test, and must outlive the observer.
    std::vector<int>* log;
    int id;
    CObservable* seen = nullptr;
    RecordingObserver(std::vector<int>* l, int i) : log(l), id(i) {}
    void Update(CObservable* subject) override
    {
        seen = subject;
        log->push_back(id);
    }
};
} // namespace

TEST(Observable, CallsObserversInAttachOrderAndTwiceWhenAttachedTwice)
{
    std::vector<int> log;
    RecordingObserver a(&log, 1), b(&log, 2);
    CObservable subject;
    subject.NotifyObservers(); // no observers: nothing happens
    subject.AddObserver(&a);
    subject.AddObserver(&b);
    subject.AddObserver(&a);
    subject.NotifyObservers();
    // The second attachment of a adds the closing 1.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(a.seen, &subject);
}
