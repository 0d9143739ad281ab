/*
 * Passes file dialog requests to one installed handler, kept under a mutex, and turns the language
 * files' filter text into Qt name filters.
 */
#include "platform/FileDialog.h"

#include <QMutex>

namespace
{
QMutex g_mutex;
FileDialogHandler g_handler;
} // namespace

bool ShowFileDialog(const FILEDIALOGREQUEST& request, QString* path)
{
    FileDialogHandler handler;
    {
        QMutexLocker lock(&g_mutex);
        // The handler is copied and runs after the lock is released, so an open dialog blocks no
        // other caller and the handler may itself call SetFileDialogHandler.
        handler = g_handler;
    }
    path->clear();
    return handler && handler(request, path) && !path->isEmpty();
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    QMutexLocker lock(&g_mutex);
    std::swap(g_handler, handler);
    return handler;
}

QStringList FileDialogNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Steps over whole pairs: "Text|*.txt||" splits into "Text", "*.txt" and two empty parts, and
    // the empty second pair is skipped below.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QStringList patterns;
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            if (!pattern.isEmpty())
                patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (description.isEmpty() || patterns.isEmpty())
            continue;
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}
