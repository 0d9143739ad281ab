#pragma once

#include <QString>
#include <vector>

class CParBase;

// One compared row: where it stands, what it is called and what each set
// shows for it, with its unit.
struct COMPAREROW
{
    int nSection = 0;
    int nItem = 0;
    // Number of compared sections completed before this row's section, so
    // a view can tell neighbouring sections apart.
    int nSectionOrdinal = 0;
    QString strSectionName;
    QString strCaption;
    QString strFirstText;
    QString strSecondText;
    bool bDiffers = false;
};

struct COMPARERESULT
{
    std::vector<COMPAREROW> vecRows;
    int nDiffering = 0;
    // Index in vecRows of the first differing row, or -1.
    int nFirstDiffering = -1;
};

// Whether the channel bits of flags select section s for a comparison:
// sections 0 and 5 always, 1, 6, 7 with 0x100, 2 and 8 with 0x200, 3 and 9
// with 0x400, 4 and 10 with 0x800.
bool IsSectionCompared(int section, int flags);

// Walks the rows of the first set (the device's) section by section and
// asks the second set (the file's) for the same items. Heading rows are
// skipped; every other row of a selected section becomes a row. A row
// differs when the setting strings of the two sets are not exactly equal
// (case counts), so two values that only look alike still differ. A row
// that either set holds no value for (a reading of a device, for a setting
// its type never transfers, or a table's point it left unread) is left out,
// and so is a table's point beyond the count of both sets; two files compare
// every other row. The
// walk ends at the first section without rows, also one after an unselected
// section.
COMPARERESULT CompareParameterSets(const CParBase& first, const CParBase& second, int flags);

// What a download of set's type leaves out, as one line: how many settings
// of the file and the sections they lie in ("... 4 settings of the file:
// Display."); empty when it transfers every setting.
QString UntransferredText(const CParBase& set);

// What a download of the second set into a device holding the first would
// change, as one line: "7 settings will change.", or that the device
// already holds them.
QString DownloadChangeText(const COMPARERESULT& result);
