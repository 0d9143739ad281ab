#include "parameters/SetComparison.h"

#include "language/ResourceDatabase.h"
#include "parameters/Catalogue.h"
#include "parameters/ParTypeV.h"
#include "platform/MessageFormat.h"

bool IsSectionCompared(int section, int flags)
{
    return section == 0 || section == 5 || CParTypeV::IsNamedByChannelBits(flags, section);
}

COMPARERESULT CompareParameterSets(const CParBase& first, const CParBase& second, int flags)
{
    COMPARERESULT result;
    int ordinal = 0;
    for (int section = 0;; ++section) {
        const int count = first.GetItemCount(section);
        if (count <= 0)
            break;
        if (!IsSectionCompared(section, flags))
            continue;
        // The tabs of the file pane carry the same names.
        const QString name = first.GetSectionTitle(section);
        for (int i = 0; i < count; ++i) {
            const int item = first.GetItemId(section, i);
            if (first.GetEditKind(item) == PARKIND_HEADING)
                continue;
            // A row no reading of the device gave takes no part: the device's
            // value is not known (two files still compare it).
            if (!first.HoldsValue(item) || !second.HoldsValue(item))
                continue;
            // A table's points beyond the count of both sets are no settings.
            if (!first.IsRowInUse(item) && !second.IsRowInUse(item))
                continue;
            COMPAREROW row;
            row.nSection = section;
            row.nItem = item;
            row.nSectionOrdinal = ordinal;
            row.strSectionName = name;
            row.strCaption = first.GetItemCaption(item);
            row.strFirstText = first.FormatItemValue(item, first.GetItemValue(item), true);
            row.strSecondText = second.FormatItemValue(item, second.GetItemValue(item), true);
            row.bDiffers = first.GetItemString(item) != second.GetItemString(item);
            if (row.bDiffers) {
                if (result.nFirstDiffering < 0)
                    result.nFirstDiffering = static_cast<int>(result.vecRows.size());
                ++result.nDiffering;
            }
            result.vecRows.push_back(std::move(row));
        }
        ++ordinal;
    }
    return result;
}

QString UntransferredText(const CParBase& set)
{
    const std::vector<int> rows = set.UntransferredRows();
    if (rows.empty())
        return {};
    QStringList sections;
    for (int item : rows) {
        const QString title = set.GetSectionTitle(set.m_pCatalogue[set.FindCatalogIndex(item)].nSection);
        if (!sections.contains(title))
            sections << title;
    }
    return FormatMessageText(
        LangText(QStringLiteral("IDS_NOT_TRANSFERRED")),
        {static_cast<int>(rows.size()), sections.join(LangText(QStringLiteral("IDS_NOT_TRANSFERRED_SEPARATOR")))});
}

QString DownloadChangeText(const COMPARERESULT& result)
{
    if (result.nDiffering <= 0)
        return LangText(QStringLiteral("IDS_DLPREVIEW_SAME"));
    if (result.nDiffering == 1)
        return LangText(QStringLiteral("IDS_DLPREVIEW_ONE"));
    return FormatMessageText(LangText(QStringLiteral("IDS_DLPREVIEW_COUNT")), {result.nDiffering});
}
