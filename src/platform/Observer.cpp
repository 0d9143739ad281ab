/*
 * Stores plain observer pointers and calls them in turn, so an observer must stay alive while
 * notifications can still come.
 */
#include "platform/Observer.h"

CObserver::~CObserver() = default;

CObservable::CObservable() = default;
CObservable::~CObservable() = default;

void CObservable::AddObserver(CObserver* observer)
{
    m_observers.push_back(observer);
}

void CObservable::NotifyObservers()
{
    for (CObserver* observer : m_observers)
        observer->Update(this);
}
