/*
 * Clones a set, marks the copy as not read from a device, and moves its untransferred rows to
 * other values.
 */
#include "support/ChangedFile.h"

#include "platform/Exception.h"

namespace TestSupport
{
std::unique_ptr<CParBase> ChangedFile(const CParBase& set, bool filterTime)
{
    std::unique_ptr<CParBase> file = set.Clone();
    file->m_bDeviceSide = false;
    // Another value the row takes and shows (a list entry, a time, a table
    // size).
    auto change = [&](int item) {
        // The first candidate that differs, is accepted and shows a text stays: a row at "1" is
        // tried with "3" first. A refusal by exception or an empty display leads to the next.
        for (const char* candidate : {"1", "3", "2", "4"}) {
            const QString text = QString::fromLatin1(candidate);
            if (text == set.GetItemString(item))
                continue;
            try {
                file->SetItemString(item, text, true);
            } catch (const CException&) {
                continue;
            }
            if (!file->ShownValue(item).isEmpty())
                return;
        }
    };
    if (filterTime)
        change(58);
    for (int item : set.UntransferredRows())
        change(item);
    return file;
}
} // namespace TestSupport
