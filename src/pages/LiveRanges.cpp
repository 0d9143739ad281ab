/*
 * Picks the parameter set that a live value's range is read from: the device's own set once live
 * reads gave the range, else an uploaded set of the same type. Stored values are ten-thousandths,
 * so 200000 comes out as 20.0.
 */
#include "pages/LiveRanges.h"

#include "parameters/ParBase.h"

namespace
{
// The item numbers may come from one set and index the other, which holds only between equal
// types; a null upload gives null.
const CParBase* SameType(const CParBase& set, const CParBase* uploaded)
{
    return uploaded && uploaded->m_nType == set.m_nType ? uploaded : nullptr;
}
} // namespace

bool LiveInputRange(const CParBase& set, const CParBase* uploaded, double* low, double* high)
{
    const CParBase* from = set.HasLiveInputRange() ? &set : SameType(set, uploaded);
    // On false, low and high keep the caller's values.
    if (!from)
        return false;
    int lowItem = 0, highItem = 0;
    set.GetInputRangeItems(&lowItem, &highItem);
    // The values themselves, whatever text the lists make of them.
    *low = from->GetItemValue(lowItem) / 10000.0;
    *high = from->GetItemValue(highItem) / 10000.0;
    return true;
}

bool LiveOutputRange(const CParBase& set, int channel, const CParBase* uploaded, double* low, double* high)
{
    if (channel < 0 || channel >= set.LiveOutputCount())
        return false;
    const CParBase* from = set.HasLive(CParBase::LiveOutputRange(channel)) ? &set : SameType(set, uploaded);
    if (!from)
        return false;
    *low = from->GetItemValue(CParBase::OutputRangeLowItem(channel)) / 10000.0;
    *high = from->GetItemValue(CParBase::OutputRangeHighItem(channel)) / 10000.0;
    return true;
}
