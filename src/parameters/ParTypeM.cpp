/*
 * Sets up type M, whose single fixed input range replaces the per-type ranges of type V. The range
 * sits in the inherited maps under key 0, and the scale setters look it up there. Transfers, live
 * reads and file order come from CParTwoOutput, which this class only tells what to read and load
 * first.
 */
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

QString CParTypeM::FormatItemValue(int item, int value, bool withUnit) const
{
    if (item == 51 || item == 52) {
        const QString text = FormatNumber(item, value);
        return withUnit ? text + QStringLiteral(" (") + UnitEntry(7) + QLatin1Char(')') : text;
    }
    return CParTwoOutput::FormatItemValue(item, value, withUnit);
}

QString CParTypeM::GetItemString(int item) const
{
    if (item == 51 || item == 52)
        return FormatNumber(item, GetItemValue(item));
    return CParTwoOutput::GetItemString(item);
}

QString CParTypeM::GetInputUnitText() const
{
    return {};
}

int CParTypeM::GetInputDecimals(int) const
{
    return 2;
}

void CParTypeM::SetItemValue(int item, int value, bool check)
{
    // One input range, whatever the (hidden) input type holds.
    if (item == 51) {
        // With the 100% end at 1000000, the 0% end may lie between -50000 and 1000000 - 50000 =
        // 950000.
        if (check)
            CheckRange(51, value, MapValue(m_mapInMin, 0), m_nInScale100 - MapValue(m_mapInMinSpan, 0));
        m_nInScale0 = value;
    } else if (item == 52) {
        CheckRange(52, value, m_nInScale0 + MapValue(m_mapInMinSpan, 0), MapValue(m_mapInMax, 0));
        m_nInScale100 = value;
    } else {
        CParTwoOutput::SetItemValue(item, value, check);
    }
}

void CParTypeM::UploadDeviceInfo(CCommInterface& comm)
{
    UploadOutputsAndInput(comm, ReadsInputScale());
}

void CParTypeM::LoadFile(const QString& path)
{
    LoadFileInOrder(path, {1050, 1100}, {}, {});
}
