/*
 * Checks the enabled tables of a set for a point whose X does not rise and turns the findings into
 * a question for the user. ConfirmTablesBeforeDownload shows its box only when NonRisingTables
 * returns lines, so a set without findings goes on unasked. Any answer but Yes returns false.
 */
#include "views/TableCheck.h"

#include "language/ResourceDatabase.h"
#include "parameters/ParTypeV.h"
#include "parameters/TableFile.h"
#include "parameters/ValueConversion.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"

#include <algorithm>
#include <vector>

QStringList NonRisingTables(const CParBase& set)
{
    QStringList lines;
    // Type V is the type whose download writes its tables.
    const auto* v = dynamic_cast<const CParTypeV*>(&set);
    if (!v || set.m_nType != 0)
        return lines;
    for (int t = 0; t < CParTypeV::kTables; ++t) {
        if (v->m_anTableEnable[t] != 1)
            continue;
        // The size comes from the set, so it is held to 0..kPoints before it bounds the copy:
        // kPoints + 5 copies kPoints values, a negative size none.
        const int count = std::clamp(v->m_anTableSize[t], 0, CParTypeV::kPoints);
        const std::vector<double> x(v->m_anTableX[t], v->m_anTableX[t] + count);
        const int point = CTableFile::FirstNonRisingPoint(x);
        if (point <= 0)
            continue;
        // The message counts points from 1: index 3 is told as point 4, compared with point 3.
        lines << FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_TABLE_NOT_RISING")),
                                   {LangText(QStringLiteral("IDS_SEC%1").arg(7 + t)), point + 1,
                                    FormatScaled(v->m_anTableX[t][point], 2), point,
                                    FormatScaled(v->m_anTableX[t][point - 1], 2)});
    }
    return lines;
}

bool ConfirmTablesBeforeDownload(const CParBase& set)
{
    const QStringList lines = NonRisingTables(set);
    if (lines.isEmpty())
        return true;
    const QString question = FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_TABLES_NOT_RISING")),
                                               {lines.join(QLatin1Char('\n'))});
    return ShowMessageBox(question, MessageIcon::Warning, MessageButtons::YesNo) == IDYES;
}
