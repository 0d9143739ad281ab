// ThreadSanitizer builds only. Qt is not built with ThreadSanitizer, so the
// synchronisation inside it is invisible: an event posted to an object of
// another thread, or the end of a thread that QThread::wait() waited for,
// looks like no ordering at all, and every access on either side becomes a
// race report. These wrappers tell ThreadSanitizer about exactly the orders
// Qt guarantees, so the reports that remain are ones in our own code.
//
// The link step (tests/CMakeLists.txt) redirects our calls of
// QCoreApplication::postEvent, QThread::exec and QThread::wait here
// (-Wl,--wrap); TestMain's application acquires in notify(), which Qt calls in
// the receiving thread before the receiver sees the event.
#if defined(__SANITIZE_THREAD__)

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <sanitizer/tsan_interface.h>

extern "C" {
// QCoreApplication::postEvent(QObject*, QEvent*, int)
void __real__ZN16QCoreApplication9postEventEP7QObjectP6QEventi(QObject* receiver, QEvent* event, int priority);
void __wrap__ZN16QCoreApplication9postEventEP7QObjectP6QEventi(QObject* receiver, QEvent* event, int priority)
{
    // Everything the poster did before posting is seen by the handler.
    __tsan_release(event);
    __real__ZN16QCoreApplication9postEventEP7QObjectP6QEventi(receiver, event, priority);
}

// int QThread::exec()
int __real__ZN7QThread4execEv(QThread* thread);
int __wrap__ZN7QThread4execEv(QThread* thread)
{
    const int code = __real__ZN7QThread4execEv(thread);
    // The event loop of the thread is over: what it did is seen by wait().
    __tsan_release(thread);
    return code;
}

// bool QThread::wait(QDeadlineTimer)
bool __real__ZN7QThread4waitE14QDeadlineTimer(QThread* thread, QDeadlineTimer deadline);
bool __wrap__ZN7QThread4waitE14QDeadlineTimer(QThread* thread, QDeadlineTimer deadline)
{
    const bool ended = __real__ZN7QThread4waitE14QDeadlineTimer(thread, deadline);
    if (ended)
        __tsan_acquire(thread);
    return ended;
}
}

namespace TestSupport
{
void AcquirePostedEvent(QEvent* event)
{
    __tsan_acquire(event);
}
} // namespace TestSupport

#endif
