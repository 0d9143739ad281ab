// The item table of type V: every row of the set with the member it shows,
// its form, limits, device item and wire shape, list, unit and special
// rules, and the resolver from an item number to its row.
#include "parameters/ParTypeV.h"

namespace
{
using Row = CTypeVItem;
using F = CTypeVItem::EForm;
using L = CTypeVItem::ELimit;
using C = CTypeVItem::ECheck;
using W = CTypeVItem::EWire;
using E = CTypeVItem::EEdit;
} // namespace

std::span<const CTypeVItem> CParTypeV::ItemTable()
{
    static const Row kRows[] = {
        // Channel enables: item 0 of each channel's group.
        {.nFirst = ChannelEnableItem(0),
         .nCount = kChannels,
         .pField = [](CParTypeV& s, int k, int) { return &s.m_anChEnable[k]; },
         .eWire = W::Line,
         .nDeviceItem = 0,
         .pszListGroup = "CHANNEL",
         .pszList = "item",
         .nListLast = 1},

        // Input (group 1).
        {.nFirst = kInputTypeItem,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nInType; },
         .pOnStore = &CParTypeV::OnInputTypeStore,
         .eWire = W::TypeLine,
         .nDeviceItem = 11,
         .pszListGroup = "ITYPE",
         .pszList = "DC",
         .nListLast = 2},
        {.nFirst = kInputScaleLowItem,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nInScale0; },
         .eForm = F::InputScaled,
         .eLimit = L::InputLow,
         .eWire = W::Pair,
         .nDeviceItem = 12,
         .nPairHalf = 0,
         .nUnit = Row::kInputUnit},
        {.nFirst = kInputScaleHighItem,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nInScale100; },
         .eForm = F::InputScaled,
         .eLimit = L::InputHigh,
         .eCheck = C::Always,
         .eWire = W::Pair,
         .nDeviceItem = 12,
         .nPairHalf = 1,
         .nUnit = Row::kInputUnit},
        {.nFirst = 53,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nDispScale0; },
         .eLimit = L::Fixed,
         .nMin = -99999,
         .nMax = 999999,
         .eWire = W::Pair,
         .nDeviceItem = 14,
         .nPairHalf = 0,
         .nWireScale = 100},
        {.nFirst = 54,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nDispScale100; },
         .eLimit = L::Fixed,
         .nMin = -99999,
         .nMax = 999999,
         .eWire = W::Pair,
         .nDeviceItem = 14,
         .nPairHalf = 1,
         .nWireScale = 100},
        {.nFirst = 55,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nDecimalPoint; },
         .eWire = W::Line,
         .nDeviceItem = 16,
         .pszListGroup = "SCALING",
         .pszList = "decimal",
         .nListLast = 5},
        {.nFirst = 56,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nUnit; },
         .eWire = W::Line,
         .nDeviceItem = 17,
         .pszListGroup = "SCALING",
         .pszList = "unit",
         .nListLast = kUserUnitCode},
        {.nFirst = kUserUnitItem, .eForm = F::UserUnit, .eWire = W::UserUnit, .nDeviceItem = 19, .eEdit = E::UserUnit},
        {.nFirst = 58,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nFilterTime; },
         .eLimit = L::Fixed,
         .eCheck = C::WhenAskedNonZero,
         .nMin = 1,
         .nMax = 30,
         .pszOverRangeKey = "IDS_MSG_OVER_RANGE_FILTER",
         .eWire = W::Line,
         .nDeviceItem = 71,
         .nUnit = 10},

        // Output channels (their own groups): type and scale pair.
        {.nFirst = OutputTypeItem(0),
         .nCount = kChannels,
         .nStride = kOutputItemStride,
         .pField = [](CParTypeV& s, int k, int) { return &s.m_anOutType[k]; },
         .pOnStore = &CParTypeV::OnOutputTypeStore,
         .eWire = W::TypeLine,
         .nDeviceItem = 61,
         .pszListGroup = "OTYPE",
         .pszList = "DC",
         .nListLast = 2,
         .nChannelShift = 0},
        {.nFirst = OutputRangeLowItem(0),
         .nCount = kChannels,
         .nStride = kOutputItemStride,
         .pField = [](CParTypeV& s, int k, int) { return &s.m_anOutScale0[k]; },
         .eForm = F::OutputScaled,
         .eLimit = L::OutputLow,
         .eWire = W::Pair,
         .nDeviceItem = 62,
         .nPairHalf = 0,
         .nUnit = Row::kOutputUnit,
         .nChannelShift = 0},
        {.nFirst = OutputRangeHighItem(0),
         .nCount = kChannels,
         .nStride = kOutputItemStride,
         .pField = [](CParTypeV& s, int k, int) { return &s.m_anOutScale100[k]; },
         .eForm = F::OutputScaled,
         .eLimit = L::OutputHigh,
         .eWire = W::Pair,
         .nDeviceItem = 62,
         .nPairHalf = 1,
         .nUnit = Row::kOutputUnit,
         .nChannelShift = 0},

        // Fine adjustment of the input (group 1) and of each output.
        {.nFirst = kInputZeroItem,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nInZero; },
         .eForm = F::Fixed3,
         .eLimit = L::AdjustZero,
         .eWire = W::Pair,
         .nDeviceItem = 81,
         .nPairHalf = 0,
         .nReadPosition = 2,
         .nUnit = 7,
         .bSigned = true},
        {.nFirst = kInputSpanItem,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nInSpan; },
         .eForm = F::Fixed3,
         .eLimit = L::AdjustSpan,
         .eWire = W::Pair,
         .nDeviceItem = 81,
         .nPairHalf = 1,
         .nReadPosition = 2,
         .nUnit = 7},
        {.nFirst = OutputZeroItem(0),
         .nCount = kChannels,
         .nStride = 2,
         .pField = [](CParTypeV& s, int k, int) { return &s.m_anOutZero[k]; },
         .eForm = F::Fixed3,
         .eLimit = L::Fixed,
         .nMin = -50000,
         .nMax = 50000,
         .eWire = W::One,
         .nDeviceItem = 91,
         .nReadPosition = 1,
         .nUnit = 7,
         .bSigned = true,
         .nChannelShift = 0},
        {.nFirst = OutputSpanItem(0),
         .nCount = kChannels,
         .nStride = 2,
         .pField = [](CParTypeV& s, int k, int) { return &s.m_anOutSpan[k]; },
         .eForm = F::Fixed3,
         .eLimit = L::Fixed,
         .nMin = 950000,
         .nMax = 1050000,
         .eWire = W::One,
         .nDeviceItem = 92,
         .nReadPosition = 2,
         .nUnit = 7,
         .nChannelShift = 0},

        // Front display (group 5, carried by the display section as a
        // whole). The first part offers one entry fewer than the others, and
        // a lower part is shown only while its upper part is not 16.
        {.nFirst = 30000,
         .pField = [](CParTypeV& s, int k, int) { return &s.m_anDispUp[k]; },
         .pOnStore = &CParTypeV::OnDisplayUpStore,
         .eWire = W::Display,
         .nDeviceItem = 1,
         .pszListGroup = "DISPLAY",
         .pszList = "item",
         .nListLast = 6},
        {.nFirst = 30001,
         .pField = [](CParTypeV& s, int k, int) { return &s.m_anDispLow[k]; },
         .eWire = W::Display,
         .nDeviceItem = 2,
         .pszListGroup = "DISPLAY",
         .pszList = "item",
         .nListLast = 7},
        {.nFirst = 30002,
         .nCount = kChannels - 1,
         .nStride = 2,
         .nBase = 1,
         .pField = [](CParTypeV& s, int k, int) { return &s.m_anDispUp[k]; },
         .pOnStore = &CParTypeV::OnDisplayUpStore,
         .eWire = W::Display,
         .nDeviceItem = 1,
         .nDeviceStride = 2,
         .pszListGroup = "DISPLAY",
         .pszList = "item",
         .nListLast = 7},
        {.nFirst = 30003,
         .nCount = kChannels - 1,
         .nStride = 2,
         .nBase = 1,
         .pField = [](CParTypeV& s, int k, int) { return &s.m_anDispLow[k]; },
         .eWire = W::Display,
         .nDeviceItem = 2,
         .nDeviceStride = 2,
         .pszListGroup = "DISPLAY",
         .pszList = "item",
         .nListLast = 7,
         .eEdit = E::AfterDisplayUp},
        {.nFirst = 30008,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nBrightness; },
         .eWire = W::DisplayLevel,
         .nDeviceItem = 10,
         .pszListGroup = "BRIGHTNESS",
         .pszList = "level",
         .nListLast = 3},
        {.nFirst = 30009,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nDispTimeout; },
         .eLimit = L::Fixed,
         .nMin = 0,
         .nMax = 60,
         .eWire = W::Display,
         .nDeviceItem = 11,
         .nUnit = 15},
        {.nFirst = 30010,
         .pField = [](CParTypeV& s, int, int) { return &s.m_nDispChangeTime; },
         .eLimit = L::Fixed,
         .nMin = 0,
         .nMax = 60,
         .eWire = W::Display,
         .nDeviceItem = 9,
         .nUnit = 10},

        // Linearization tables (carried by their table sections): enable,
        // size and points. Tables 1 to 4 belong to channels 1 to 4.
        {.nFirst = TableEnableItem(0),
         .pField = [](CParTypeV& s, int t, int) { return &s.m_anTableEnable[t]; },
         .eWire = W::Table,
         .nDeviceItem = 45,
         .pszListGroup = "LINEARIZE",
         .pszList = "enableflag",
         .nListLast = 1},
        {.nFirst = TableSizeItem(0),
         .pField = [](CParTypeV& s, int t, int) { return &s.m_anTableSize[t]; },
         .eLimit = L::Fixed,
         .nMin = 2,
         .nMax = kPoints,
         .eEdit = E::TableSize},
        {.nFirst = TableEnableItem(1),
         .nCount = kTables - 1,
         .nStride = kTableItemStride,
         .nBase = 1,
         .pField = [](CParTypeV& s, int t, int) { return &s.m_anTableEnable[t]; },
         .eWire = W::Table,
         .nDeviceItem = 95,
         .pszListGroup = "LINEARIZE",
         .pszList = "enableflag",
         .nListLast = 1,
         .nChannelShift = 1},
        {.nFirst = TableSizeItem(1),
         .nCount = kTables - 1,
         .nStride = kTableItemStride,
         .nBase = 1,
         .pField = [](CParTypeV& s, int t, int) { return &s.m_anTableSize[t]; },
         .eLimit = L::Fixed,
         .nMin = 2,
         .nMax = kPoints,
         .eEdit = E::TableSize,
         .nChannelShift = 1},
        {.nFirst = TablePointItem(0, 0, false),
         .nCount = kTables,
         .nStride = kTableItemStride,
         .nInnerCount = kPoints,
         .nInnerStride = 2,
         .pField = [](CParTypeV& s, int t, int p) { return &s.m_anTableX[t][p]; },
         .eForm = F::Fixed2,
         .eLimit = L::Fixed,
         .nMin = kTablePointMin,
         .nMax = kTablePointMax,
         .nUnit = 7,
         .eEdit = E::TablePoint,
         .pszCaptionKey = "IDS_CAP_TABLE_X"},
        {.nFirst = TablePointItem(0, 0, true),
         .nCount = kTables,
         .nStride = kTableItemStride,
         .nInnerCount = kPoints,
         .nInnerStride = 2,
         .pField = [](CParTypeV& s, int t, int p) { return &s.m_anTableY[t][p]; },
         .eForm = F::Fixed2,
         .eLimit = L::Fixed,
         .nMin = kTablePointMin,
         .nMax = kTablePointMax,
         .nUnit = 7,
         .eEdit = E::TablePoint,
         .pszCaptionKey = "IDS_CAP_TABLE_Y"},

        // Live values and identity, shown only.
        {.nFirst = kLiveInputItem, .eForm = F::LiveInput},
        {.nFirst = OutputValueItem(0), .nCount = kChannels, .eForm = F::LiveOutput},
        {.nFirst = kStatusItem, .eForm = F::Status},
        {.nFirst = ErrorItem(0), .nCount = kChannels, .eForm = F::Error},
        {.nFirst = kModelItem, .eForm = F::Model, .eEdit = E::Display},
        {.nFirst = kVersionItem, .eForm = F::Version},
    };
    return kRows;
}

std::span<const CTypeVItem> CParTypeV::Items() const
{
    return ItemTable();
}

CTypeVPlace CParTypeV::Resolve(int item)
{
    return ResolveIn(ItemTable(), item);
}

CTypeVItem CParTypeV::TypeVRow(int item)
{
    return *Resolve(item).pRow;
}

CTypeVItem CParTypeV::InputListRow(int item, TypeVField field, int deviceItem, const char* listGroup, const char* list,
                                   int last)
{
    return {.nFirst = item,
            .pField = field,
            .eWire = W::Line,
            .nDeviceItem = deviceItem,
            .pszListGroup = listGroup,
            .pszList = list,
            .nListLast = last};
}

std::vector<CTypeVItem> CParTypeV::WithTypeVRows(std::initializer_list<std::span<const CTypeVItem>> own)
{
    std::vector<CTypeVItem> rows;
    for (std::span<const CTypeVItem> part : own)
        rows.insert(rows.end(), part.begin(), part.end());
    const std::span<const CTypeVItem> typeV = ItemTable();
    rows.insert(rows.end(), typeV.begin(), typeV.end());
    return rows;
}

CTypeVPlace CParTypeV::ResolveIn(std::span<const CTypeVItem> rows, int item)
{
    for (const Row& row : rows) {
        const int offset = item - row.nFirst;
        if (offset < 0)
            continue;
        const int index = offset / row.nStride;
        const int rest = offset % row.nStride;
        if (index >= row.nCount || rest % row.nInnerStride != 0 || rest / row.nInnerStride >= row.nInnerCount)
            continue;
        CTypeVPlace place;
        place.pRow = &row;
        place.nIndex = row.nBase + index;
        place.nInner = rest / row.nInnerStride;
        return place;
    }
    return {};
}
