#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class CParBase;

// A linearization table that a download writes and that the device cannot
// use as it is, because its X does not rise from point to point.
struct NONRISINGTABLE
{
    int nTable = 0; // 0 to 4
    int nPoint = 0; // the first such point, 0-based (so at least 1)
    int nX = 0;     // its X and the X of the point before, in ten-thousandths of a percent
    int nPreviousX = 0;
};

// The tables of set whose X does not rise, each with its first such point.
// Only enabled tables count (the device does not look up the others), and
// only type V has tables; empty when every table can be right.
std::vector<NONRISINGTABLE> FindNonRisingTables(const CParBase& set);

// One line naming the table and the point, as the download's question in
// the window lists them.
QString NonRisingTableText(const NONRISINGTABLE& table);

// NonRisingTableText of each table FindNonRisingTables finds.
QStringList NonRisingTables(const CParBase& set);
