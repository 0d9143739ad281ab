#pragma once

#include <list>

class CObservable;

// An observer asks the subject itself what happened; the notification only
// names the subject.
class CObserver
{
public:
    virtual ~CObserver();
    virtual void Update(CObservable* subject) = 0;
};

// A subject: calls its observers, in attach order, on the calling thread.
// Observers are attached while the objects are built and never detached;
// the list does not own them and accepts the same observer twice.
class CObservable
{
public:
    CObservable();
    CObservable(const CObservable&) = delete;
    CObservable& operator=(const CObservable&) = delete;
    virtual ~CObservable();

    void AddObserver(CObserver* observer);
    void NotifyObservers();

private:
    std::list<CObserver*> m_observers;
};
