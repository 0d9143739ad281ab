/*
 * Keeps the list in numbered profile entries; Add loads it, reorders it in memory and rewrites
 * every slot.
 */
#include "shell/RecentFiles.h"

#include "platform/AppProfile.h"

#include <QFileInfo>

namespace
{
QString Key(int i)
{
    return QStringLiteral("RecentFile%1").arg(i + 1);
}
} // namespace

QStringList CRecentFiles::Load()
{
    QStringList paths;
    for (int i = 0; i < kMaxFiles; ++i) {
        const QString path = AppProfile::GetString(QStringLiteral("Settings"), Key(i));
        // Empty slots and repeats are skipped, so a profile with gaps still gives a compact list.
        if (!path.isEmpty() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

void CRecentFiles::Add(const QString& path)
{
    // Entries are compared as text, so a relative path must become absolute to match its earlier
    // entry.
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList paths = Load();
    paths.removeAll(full);
    paths.prepend(full);
    while (paths.size() > kMaxFiles)
        paths.removeLast();
    // Slots past the end are removed, or old entries would return at the next Load.
    for (int i = 0; i < kMaxFiles; ++i) {
        if (i < paths.size())
            AppProfile::WriteString(QStringLiteral("Settings"), Key(i), paths.at(i));
        else
            AppProfile::Remove(QStringLiteral("Settings"), Key(i));
    }
}
