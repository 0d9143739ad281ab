/*
 * Finds the enabled linearization tables whose X stops rising and turns each into a line of
 * message text, keeping the search apart from the wording.
 */
#include "parameters/NonRisingTables.h"

#include "language/ResourceDatabase.h"
#include "parameters/ParTypeV.h"
#include "parameters/TableFile.h"
#include "parameters/ValueConversion.h"
#include "platform/MessageFormat.h"

#include <algorithm>

std::vector<NONRISINGTABLE> FindNonRisingTables(const CParBase& set)
{
    std::vector<NONRISINGTABLE> tables;
    // Type V is the type whose download writes its tables.
    const auto* v = dynamic_cast<const CParTypeV*>(&set);
    // The cast also succeeds for classes derived from CParTypeV, so the type number has to be 0 as
    // well.
    if (!v || set.m_nType != 0)
        return tables;
    for (int t = 0; t < CParTypeV::kTables; ++t) {
        if (v->m_anTableEnable[t] != 1)
            continue;
        // Clamped so that a stored count out of range cannot make the copy run past the array.
        const int count = std::clamp(v->m_anTableSize[t], 0, CParTypeV::kPoints);
        const std::vector<double> x(v->m_anTableX[t], v->m_anTableX[t] + count);
        const int point = CTableFile::FirstNonRisingPoint(x);
        if (point > 0)
            tables.push_back({t, point, v->m_anTableX[t][point], v->m_anTableX[t][point - 1]});
    }
    return tables;
}

QString NonRisingTableText(const NONRISINGTABLE& table)
{
    // Table 0 is titled by IDS_SEC7. Points are named from 1, so an nPoint of 3 gives point 4 and,
    // before it, point 3.
    return FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_TABLE_NOT_RISING")),
                             {LangText(QStringLiteral("IDS_SEC%1").arg(7 + table.nTable)), table.nPoint + 1,
                              FormatScaled(table.nX, 2), table.nPoint, FormatScaled(table.nPreviousX, 2)});
}

QStringList NonRisingTables(const CParBase& set)
{
    QStringList lines;
    for (const NONRISINGTABLE& table : FindNonRisingTables(set))
        lines << NonRisingTableText(table);
    return lines;
}
