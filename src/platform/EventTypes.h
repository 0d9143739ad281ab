#pragma once

#include <QEvent>

// An event type registered once per process under a name, the counterpart
// of a registered window message: the same name always gives the same type.
QEvent::Type RegisteredEventType(const char* name);
