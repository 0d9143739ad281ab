#pragma once

#include <QString>
#include <vector>

class CParBase;
class CSettingIndex;

// A value given to one setting: by its key, in the parameter file's own
// form, or by its section and caption, as the file pane's editor takes it
// (a number in the row's unit, the text of a list entry).
struct SETTINGVALUE
{
    int nSetting = 0;    // in CSettingIndex::Settings()
    bool bByKey = false; // the column is the setting's key
    QString strText;
    int nTag = 0; // the caller's (a plan's column)
};

// Why a value was refused, in the caller's tag.
struct SETTINGFAULT
{
    int nTag = 0;
    QString strReason;
};

// Sets values into set as a person edits them in the file pane: the list
// rows first (a type before its range, a channel or table switched on
// before its rows), then the typed rows, each group in the pane's order,
// each value through the pane's own edit and checks (the editor the set
// opens, CSettingEdit::Kind, its entries, and the end of the edit). A value
// the set refuses is tried again once the others are in (as a person sets
// the 100 % end before a 0 % end above the old one), at most kSettingPasses
// times in all. A row the pane shows without an editor (a channel that is
// off) takes only the value it holds. A list entry may also be named in
// English when the index was made with the English texts.
//
// Returns the values refused, with the pane's own message (and, for a
// range that follows a type, that type); *applied (when given) receives
// the items that were set, in the order they were set.
std::vector<SETTINGFAULT> ApplySettings(CParBase& set, const CSettingIndex& index,
                                        const std::vector<SETTINGVALUE>& values, std::vector<int>* applied = nullptr);

// A pair of ends is the deepest dependency among typed rows.
constexpr int kSettingPasses = 3;
