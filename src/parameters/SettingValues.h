#pragma once

#include <QString>
#include <utility>
#include <vector>

class CParBase;

// What a set's settings hold, taken as values: each walked row's number,
// and the user unit's text (the one setting that is a text). It tells
// whether a set still holds what it held when they were taken (a file
// opened or saved) by comparing values, without writing any row as text.
class CSettingValues
{
public:
    // Taken from no set: no set matches them.
    CSettingValues() = default;
    explicit CSettingValues(const CParBase& set);

    // Whether set is of the same type and holds the same value in every row.
    bool Matches(const CParBase& set) const;

private:
    bool m_bTaken = false;
    int m_nType = 0;
    std::vector<std::pair<int, int>> m_vecRows; // item and value, in walk order
    QString m_strUserUnit;
};
