#include "shell/IncompleteDownload.h"

#include "language/ResourceDatabase.h"
#include "platform/AppProfile.h"
#include "platform/MessageFormat.h"

#include <QDir>

namespace
{
const QString kSection = QStringLiteral("Settings");
const QString kModelKey = QStringLiteral("IncompleteDownloadModel");
const QString kBackupKey = QStringLiteral("IncompleteDownloadBackup");
} // namespace

void CIncompleteDownload::Load()
{
    m_strModel = AppProfile::GetString(kSection, kModelKey);
    m_strBackupPath = IsOutstanding() ? AppProfile::GetString(kSection, kBackupKey) : QString();
}

void CIncompleteDownload::Failed(const QString& model, const QString& backupPath)
{
    m_strModel = model;
    m_strBackupPath = backupPath;
    AppProfile::WriteString(kSection, kModelKey, m_strModel);
    AppProfile::WriteString(kSection, kBackupKey, m_strBackupPath);
}

void CIncompleteDownload::Resolved(const QString& model)
{
    if (IsFor(model))
        Clear();
}

void CIncompleteDownload::Clear()
{
    m_strModel.clear();
    m_strBackupPath.clear();
    AppProfile::Remove(kSection, kModelKey);
    AppProfile::Remove(kSection, kBackupKey);
}

QString CIncompleteDownload::MixText() const
{
    // An empty path means there is no backup to name, so this text is returned without filling in
    // a path.
    if (m_strBackupPath.isEmpty())
        return LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_MIXED_NO_BACKUP"));
    return FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_MIXED")),
                             {QDir::toNativeSeparators(m_strBackupPath)});
}

QString CIncompleteDownload::FailureText(const QString& reason) const
{
    return FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_INCOMPLETE")), {reason}) +
           QStringLiteral("\n\n") + MixText();
}

QString CIncompleteDownload::ReminderText(bool returned, const QString& port) const
{
    const QString normal = returned ? LangMessage(QStringLiteral("IDS_MSG_RETURNED_TO_NORMAL")) : NotReturnedText(port);
    return LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_INCOMPLETE_EARLIER")) + QLatin1Char('\n') + normal +
           QStringLiteral("\n\n") + MixText();
}

QString CIncompleteDownload::NotReturnedText(const QString& port)
{
    return FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_NORMAL_NOT_RESTORED")),
                             {QDir::toNativeSeparators(port)});
}
