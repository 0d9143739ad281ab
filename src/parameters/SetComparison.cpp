#include "parameters/SetComparison.h"

#include "language/ResourceDatabase.h"
#include "parameters/Catalogue.h"
#include "parameters/ParBase.h"

bool IsSectionCompared(int section, int flags)
{
    switch (section) {
    case 0:
    case 5:
        return true;
    case 1:
    case 6:
    case 7:
        return (flags & 0x100) != 0;
    case 2:
    case 8:
        return (flags & 0x200) != 0;
    case 3:
    case 9:
        return (flags & 0x400) != 0;
    case 4:
    case 10:
        return (flags & 0x800) != 0;
    default:
        return false;
    }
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
        const QString name = LangText(QStringLiteral("IDS_SEC%1").arg(section + 1));
        for (int i = 0; i < count; ++i) {
            const int item = first.GetItemId(section, i);
            if (first.GetEditKind(item) == PARKIND_HEADING)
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
