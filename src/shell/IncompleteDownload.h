#pragma once

#include <QString>

// What the window knows of a download that failed part-way: the device may
// hold a mix of old and new settings until a download or an upload of a
// device of that model has succeeded, and the as-found backup taken before
// it (if any) restores it. It may also still be in setting mode, as the
// writing left it. The record is kept in the profile ("Settings",
// "IncompleteDownloadModel" and "IncompleteDownloadBackup"), so a later run
// knows it too; the device names no serial number, so the model is all
// that ties the record to a device.
class CIncompleteDownload
{
public:
    // The record a run before this one left in the profile, if any.
    void Load();
    // A download to a device of model failed after its writing began;
    // backupPath is the as-found backup it saved first ("" when none was
    // taken). Kept in the profile.
    void Failed(const QString& model, const QString& backupPath);
    // A download or an upload of a device of model went through: that
    // device holds one set again. The record of another model stays.
    void Resolved(const QString& model);
    // Forgets the record, in the profile too.
    void Clear();
    bool IsOutstanding() const { return !m_strModel.isEmpty(); }
    // The record is for a device of model.
    bool IsFor(const QString& model) const { return IsOutstanding() && model == m_strModel; }
    const QString& BackupPath() const { return m_strBackupPath; }
    const QString& Model() const { return m_strModel; }

    // The warning at the failure itself, with its reason.
    QString FailureText(const QString& reason) const;
    // The warning when the device is reached again later, after the return
    // to normal operation, which the device took (returned) or not (then
    // port names how to return it without this window).
    QString ReminderText(bool returned, const QString& port) const;
    // What the device may hold now and where its backup is.
    QString MixText() const;
    // That the device may still be in setting mode or hold its outputs
    // fixed, and how to return it from port.
    static QString NotReturnedText(const QString& port);

private:
    QString m_strModel;
    QString m_strBackupPath;
};
