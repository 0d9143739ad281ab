/*
 * Passes a message to the installed handler or, without one, prints it to stderr and picks a
 * default answer.
 */
#include "platform/MessageBox.h"

#include <QMutex>
#include <cstdio>

namespace
{
QMutex g_mutex;
MessageBoxHandler g_handler;
} // namespace

int ShowMessageBox(const QString& text, MessageIcon icon, MessageButtons buttons, const QString& caption)
{
    MessageBoxHandler handler;
    {
        // The handler is copied under the lock and called after its release, so it may itself call
        // SetMessageBoxHandler without deadlocking.
        QMutexLocker lock(&g_mutex);
        handler = g_handler;
    }
    if (handler)
        return handler(text, caption, icon, buttons);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    switch (buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return IDYES;
    default:
        return IDOK;
    }
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    QMutexLocker lock(&g_mutex);
    std::swap(g_handler, handler);
    return handler;
}
