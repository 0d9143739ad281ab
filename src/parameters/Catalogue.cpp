/*
 * Searches constant tables of rows by walking them up to the end record, as no length is stored.
 * Lookups by position within a section need its rows to stand together: FirstOfSection finds where
 * they start, and counting stops where the section changes.
 */
#include "parameters/Catalogue.h"

namespace
{
bool IsEnd(const PARITEM& record)
{
    // A null key ends the table like an empty one; it is tested first because the second test
    // reads through it.
    return record.strCaption == nullptr || record.strCaption[0] == 0;
}

// Index of the first record of a section, or -1.
int FirstOfSection(const PARITEM* catalogue, int section)
{
    for (int i = 0; !IsEnd(catalogue[i]); ++i)
        if (catalogue[i].nSection == section)
            return i;
    return -1;
}
} // namespace

int FindCatalogIndex(const PARITEM* catalogue, int item)
{
    for (int i = 0; !IsEnd(catalogue[i]); ++i)
        if (catalogue[i].nItem == item)
            return i;
    return -1;
}

int CountSectionItems(const PARITEM* catalogue, int section)
{
    const int first = FirstOfSection(catalogue, section);
    if (first < 0)
        return 0;
    int count = 0;
    for (int i = first; !IsEnd(catalogue[i]) && catalogue[i].nSection == section; ++i)
        ++count;
    return count;
}

int GetSectionItem(const PARITEM* catalogue, int section, int index)
{
    // A missing section counts 0 rows and is refused here, so FirstOfSection cannot give -1 below.
    if (index < 0 || index >= CountSectionItems(catalogue, section))
        return -1;
    return catalogue[FirstOfSection(catalogue, section) + index].nItem;
}

int CatalogueLength(const PARITEM* catalogue)
{
    int n = 0;
    while (!IsEnd(catalogue[n]))
        ++n;
    return n;
}
