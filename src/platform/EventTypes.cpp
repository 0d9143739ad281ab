/*
 * Hands out Qt event types from one process-wide table, locked so that threads asking at once for
 * a new name share one type.
 */
#include "platform/EventTypes.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

QEvent::Type RegisteredEventType(const char* name)
{
    static QMutex mutex;
    static QHash<QByteArray, int> types;
    QMutexLocker lock(&mutex);
    const QByteArray key(name);
    auto it = types.find(key);
    if (it == types.end())
        it = types.insert(key, QEvent::registerEventType());
    return static_cast<QEvent::Type>(*it);
}
