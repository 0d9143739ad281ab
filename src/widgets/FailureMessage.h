#pragma once

#include "platform/MessageBox.h"

#include <QString>
#include <exception>

// The text a failure is shown with: the program's own failures carry their
// text; anything else is an unexpected failure with what it says.
QString FailureText(const std::exception& e);

// Shows a failure in a message box.
void ShowFailure(const std::exception& e, MessageIcon icon = MessageIcon::Error);
// The same for a failure handed over from another thread (null: nothing).
void ShowFailure(const std::exception_ptr& failure, MessageIcon icon = MessageIcon::Error);

// Runs an action of the user's; its failure is shown, never passed on to the
// event loop. Returns whether it succeeded.
template <class F> bool Guarded(F&& action, MessageIcon icon = MessageIcon::Error)
{
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e, icon);
        return false;
    }
}
