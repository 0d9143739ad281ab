/*
 * Guards a download: a set without such tables passes unasked; otherwise a warning lists what was
 * found, and any answer but Yes stops it.
 */
#include "views/TableCheck.h"

#include "language/ResourceDatabase.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"

bool ConfirmTablesBeforeDownload(const CParBase& set)
{
    const QStringList lines = NonRisingTables(set);
    if (lines.isEmpty())
        return true;
    const QString question = FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_TABLES_NOT_RISING")),
                                               {lines.join(QLatin1Char('\n'))});
    return ShowMessageBox(question, MessageIcon::Warning, MessageButtons::YesNo) == IDYES;
}
