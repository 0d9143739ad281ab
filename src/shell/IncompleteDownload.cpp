/*
 * Keeps the state of a failed download and words its warnings: Failed and Clear change flag and
 * path together, and both public texts put their own opening before the shared MixText.
 */
#include "shell/IncompleteDownload.h"

#include "language/ResourceDatabase.h"
#include "platform/MessageFormat.h"

#include <QDir>

void CIncompleteDownload::Failed(const QString& backupPath)
{
    m_bOutstanding = true;
    m_strBackupPath = backupPath;
}

void CIncompleteDownload::Clear()
{
    m_bOutstanding = false;
    m_strBackupPath.clear();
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

QString CIncompleteDownload::ReminderText() const
{
    return LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_INCOMPLETE_EARLIER")) + QStringLiteral("\n\n") + MixText();
}
