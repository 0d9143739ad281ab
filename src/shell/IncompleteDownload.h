#pragma once

#include <QString>

// What the window knows of a download that failed part-way: the device may
// hold a mix of old and new settings until a download or an upload has
// succeeded, and the as-found backup taken before it (if any) restores it.
// The warning is shown when the download fails and again each time the
// device is reached on a new connection while it stands.
class CIncompleteDownload
{
public:
    // A download failed; backupPath is the as-found backup it saved first
    // ("" when none was taken).
    void Failed(const QString& backupPath);
    // A download or an upload went through: the device holds one set again.
    void Clear();
    bool IsOutstanding() const { return m_bOutstanding; }
    const QString& BackupPath() const { return m_strBackupPath; }

    // The warning at the failure itself, with its reason.
    QString FailureText(const QString& reason) const;
    // The warning when the device is reached again later.
    QString ReminderText() const;

private:
    QString MixText() const;

    bool m_bOutstanding = false;
    QString m_strBackupPath;
};
