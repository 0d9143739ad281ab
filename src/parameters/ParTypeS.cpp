#include "parameters/ParTypeS.h"

#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ParTypeM.h"
#include "parameters/ValueConversion.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"

CParTypeS::CParTypeS()
    : CParTwoOutput(g_catalogueS, QStringLiteral("ZN4KS-1"), 4), m_nPosition0(0), m_nPosition100(2700000),
      m_nRotation(0), m_anOverrangeLow{-50000, -50000}, m_anOverrangeHigh{1050000, 1050000}
{
    // The single range runs from 0.00 to 359.99 with a smallest span of 60.00. SetItemValue takes
    // its upper limit from it, so the maps must be filled before a checked store.
    SetSingleInputRange(*this, 0, 3599900, 600000, 0, 3599900);
    m_nProgressTotal = CountWalkedRows();
}

std::unique_ptr<CParBase> CParTypeS::Clone() const
{
    return std::unique_ptr<CParBase>(new CParTypeS(*this));
}

QString CParTypeS::GetInputUnitText() const
{
    return UnitEntry(14);
}

QString CParTypeS::GetAdjustUnitText(int) const
{
    return UnitEntry(14);
}

int CParTypeS::GetInputDecimals(int) const
{
    return 2;
}

// Zero and span share the limits -5.00 to 5.00 in the angle unit, unlike CParTypeV, whose span
// runs from 95.00 to 105.00 percent.
void CParTypeS::GetAdjustLimits(int, int* zeroMin, int* zeroMax, int* spanMin, int* spanMax) const
{
    *zeroMin = *spanMin = -50000;
    *zeroMax = *spanMax = 50000;
}

void CParTypeS::CheckTestOutput(int value, int channel) const
{
    const int k = channel == 0 ? 0 : 1;
    if (value >= m_anOverrangeLow[k] && value <= m_anOverrangeHigh[k])
        return;
    throw CPrivateException(FormatMessageText(
        LangMessage(QStringLiteral("IDS_MSG_OVER_RANGE")),
        {GetItemCaption(OutputValueItem(k)), GetItemString(OverRangeLowItem(k)), GetItemString(OverRangeHighItem(k))}));
}

void CParTypeS::GetInputRangeItems(int* low, int* high) const
{
    *low = kPosition0Item;
    *high = kPosition100Item;
}

void CParTypeS::UploadDeviceInfo(CCommInterface& comm)
{
    UploadOutputsAndInput(comm, ReadsInputScale());
}

void CParTypeS::LoadFile(const QString& path)
{
    LoadFileInOrder(path, {OutputTypeItem(0)}, {kInputTypeItem, OutputTypeItem(0)}, {});
}

void CParTypeS::PositionLimits(int end, int* minimum, int* maximum) const
{
    *minimum = end == 0 ? 0 : 600000;
    *maximum = MapValue(m_mapInMax, 0);
}

std::span<const CTypeVItem> CParTypeS::Items() const
{
    using F = CTypeVItem::EForm;
    using W = CTypeVItem::EWire;
    // The positions travel as one pair in group 1; a read of either stores
    // both. The over-range limits lie in the group of their output.
    static const std::vector<CTypeVItem> rows = [] {
        std::vector<CTypeVItem> own;
        for (int end = 0; end < 2; ++end)
            own.push_back({.nFirst = kPosition0Item + end,
                           .nBase = end,
                           .pField =
                               [](CParTypeV& s, int k, int) {
                                   auto& set = static_cast<CParTypeS&>(s);
                                   return k == 0 ? &set.m_nPosition0 : &set.m_nPosition100;
                               },
                           .eForm = F::Fixed2,
                           .eLimit = CTypeVItem::ELimit::Own,
                           .pLimits = Limits(&CParTypeS::PositionLimits),
                           .eWire = W::Pair,
                           .nDeviceItem = 6,
                           .nPairHalf = end,
                           .bWholePair = true,
                           .nUnit = CTypeVItem::kInputUnit});
        own.push_back(InputListRow(
            kRotationItem, [](CParTypeV& s, int, int) { return &static_cast<CParTypeS&>(s).m_nRotation; }, 8, "SYNCHRO",
            "ROTATING", 1));
        own.push_back(
            {.nFirst = OverRangeLowItem(0),
             .nCount = 2,
             .pField = [](CParTypeV& s, int k, int) { return &static_cast<CParTypeS&>(s).m_anOverrangeLow[k]; },
             .eForm = F::Fixed2,
             .eLimit = CTypeVItem::ELimit::Fixed,
             .nMin = -50000,
             .nMax = 0,
             .eWire = W::One,
             .nDeviceItem = 28});
        own.push_back(
            {.nFirst = OverRangeHighItem(0),
             .nCount = 2,
             .pField = [](CParTypeV& s, int k, int) { return &static_cast<CParTypeS&>(s).m_anOverrangeHigh[k]; },
             .eForm = F::Fixed2,
             .eLimit = CTypeVItem::ELimit::Fixed,
             .nMin = 1000000,
             .nMax = 1050000,
             .eWire = W::One,
             .nDeviceItem = 29});
        return WithTypeVRows({own});
    }();
    return rows;
}
