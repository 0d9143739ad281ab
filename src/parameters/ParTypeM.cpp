#include "parameters/ParTypeM.h"

CParTypeM::CParTypeM() : CParTwoOutput(g_catalogueM, QStringLiteral("ZN4KM-1"), 3)
{
    // In ten-thousandths: limits -5.00 and 105.00, minimum span 5.00, default 0.00 to 100.00.
    SetSingleInputRange(*this, -50000, 1050000, 50000, 0, 1000000);
    m_nInScale0 = 0;
    m_nInScale100 = 1000000;
    m_anDispUp[0] = 2;
    m_anDispLow[0] = 6;
    m_nProgressTotal = CountWalkedRows();
}

void SetSingleInputRange(CParTypeV& set, int minimum, int maximum, int minSpan, int default0, int default100)
{
    // Assigning a whole map drops the entries of other input types, leaving key 0 alone.
    set.m_mapInMin = {{0, minimum}};
    set.m_mapInMax = {{0, maximum}};
    set.m_mapInMinSpan = {{0, minSpan}};
    set.m_mapInDefault0 = {{0, default0}};
    set.m_mapInDefault100 = {{0, default100}};
}

std::unique_ptr<CParBase> CParTypeM::Clone() const
{
    return std::unique_ptr<CParBase>(new CParTypeM(*this));
}

QString CParTypeM::GetInputUnitText() const
{
    return {};
}

int CParTypeM::GetInputDecimals(int) const
{
    return 2;
}

void CParTypeM::UploadDeviceInfo(CCommInterface& comm)
{
    UploadOutputsAndInput(comm, ReadsInputScale());
}

void CParTypeM::LoadFile(const QString& path)
{
    LoadFileInOrder(path, {OutputTypeItem(0), OutputTypeItem(1)}, {}, {});
}

void CParTypeM::SingleRangeLimits(int end, int* minimum, int* maximum) const
{
    const int span = MapValue(m_mapInMinSpan, 0);
    *minimum = end == 0 ? MapValue(m_mapInMin, 0) : m_nInScale0 + span;
    *maximum = end == 0 ? m_nInScale100 - span : MapValue(m_mapInMax, 0);
}

std::span<const CTypeVItem> CParTypeM::Items() const
{
    // The input range is in percent of the signal.
    static const std::vector<CTypeVItem> own = [] {
        std::vector<CTypeVItem> rows;
        for (int end = 0; end < 2; ++end) {
            CTypeVItem scale = TypeVRow(kInputScaleLowItem + end);
            scale.nBase = end;
            scale.eLimit = CTypeVItem::ELimit::Own;
            scale.pLimits = Limits(&CParTypeM::SingleRangeLimits);
            scale.nUnit = 7;
            rows.push_back(scale);
        }
        return rows;
    }();
    static const std::vector<CTypeVItem> rows = WithTypeVRows({own});
    return rows;
}
