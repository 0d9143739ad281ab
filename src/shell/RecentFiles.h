#pragma once

#include <QStringList>

// The parameter files opened or saved last, newest first, at most five;
// kept in the profile ("Settings"/"RecentFile1" to "RecentFile5").
class CRecentFiles
{
public:
    static constexpr int kMaxFiles = 5;

    static QStringList Load();
    // Puts path first (once), drops the oldest beyond five and writes the
    // list back.
    static void Add(const QString& path);
};
