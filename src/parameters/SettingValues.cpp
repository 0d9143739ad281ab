/*
 * Takes a set's values through WalkRows and later compares a set by the same walk, row by row, so
 * both depend on its order.
 */
#include "parameters/SettingValues.h"

#include "parameters/ParBase.h"

CSettingValues::CSettingValues(const CParBase& set)
    : m_bTaken(true), m_nType(set.m_nType), m_strUserUnit(set.GetItemString(CParBase::kUserUnitItem))
{
    m_vecRows.reserve(static_cast<size_t>(set.CountWalkedRows()));
    set.WalkRows([&](int item) { m_vecRows.emplace_back(item, set.GetItemValue(item)); });
}

bool CSettingValues::Matches(const CParBase& set) const
{
    if (!m_bTaken || set.m_nType != m_nType || set.GetItemString(CParBase::kUserUnitItem) != m_strUserUnit)
        return false;
    size_t row = 0;
    bool same = true;
    set.WalkRows([&](int item) {
        same = same && row < m_vecRows.size() && m_vecRows[row] == std::pair(item, set.GetItemValue(item));
        ++row;
    });
    // A set with fewer rows passes each comparison made, so the count must match too.
    return same && row == m_vecRows.size();
}
