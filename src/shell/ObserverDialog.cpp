/*
 * Carries a subject's notification from whichever thread calls Update into the dialog's event loop
 * as a custom event, which event() unpacks. The mutex and back pointer in Target order posting
 * against destruction.
 */
#include "shell/ObserverDialog.h"

#include "platform/EventTypes.h"

#include <QCoreApplication>
#include <QMutex>

namespace
{
class CObserverEvent : public QEvent
{
public:
    // Holds the bare pointer, so a handler that follows it sees the subject as it is at delivery,
    // not at posting.
    explicit CObserverEvent(CObservable* subject) : QEvent(CObserverDialog::UpdateEventType()), m_subject(subject) {}
    CObservable* m_subject;
};
} // namespace

// Shared between the dialog and nothing else; Update reads it under the
// mutex, so a worker never posts to a dialog being destroyed.
struct CObserverDialog::Target
{
    QMutex mutex;
    CObserverDialog* dialog = nullptr;
};

CObserverDialog::CObserverDialog(QWidget* parent) : QDialog(parent), m_target(std::make_shared<Target>())
{
    m_target->dialog = this;
}

CObserverDialog::~CObserverDialog()
{
    QMutexLocker lock(&m_target->mutex);
    m_target->dialog = nullptr;
}

QEvent::Type CObserverDialog::UpdateEventType()
{
    static const QEvent::Type type = RegisteredEventType("nvx_wm_update_observer");
    return type;
}

void CObserverDialog::Update(CObservable* subject)
{
    QMutexLocker lock(&m_target->mutex);
    // The lock covers the post as well as the test, so the destructor cannot clear the pointer
    // between them. Qt owns the posted event.
    if (m_target->dialog)
        QCoreApplication::postEvent(m_target->dialog, new CObserverEvent(subject));
}

bool CObserverDialog::event(QEvent* e)
{
    if (e->type() == UpdateEventType()) {
        OnObserverUpdate(static_cast<CObserverEvent*>(e)->m_subject);
        return true;
    }
    return QDialog::event(e);
}
