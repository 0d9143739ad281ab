#pragma once

#include "platform/Observer.h"

#include <QDialog>
#include <QEvent>
#include <memory>

// A dialog that observes subjects on other threads: Update only posts an
// event ("nvx_wm_update_observer") carrying the subject to the dialog, and
// OnObserverUpdate runs later on the user-interface thread, in posting
// order. An Update that comes after the dialog is gone posts nothing.
class CObserverDialog : public QDialog, public CObserver
{
    Q_OBJECT
public:
    explicit CObserverDialog(QWidget* parent = nullptr);
    ~CObserverDialog() override;

    void Update(CObservable* subject) override;

    static QEvent::Type UpdateEventType();

protected:
    bool event(QEvent* e) override;
    virtual void OnObserverUpdate(CObservable* subject) = 0;

private:
    struct Target;
    std::shared_ptr<Target> m_target;
};
