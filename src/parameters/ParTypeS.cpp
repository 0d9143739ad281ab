/*
 * Serves the items of an angle input: positions 300 and 301, direction 304 and the over-range
 * limits 305, 306, 309 and 310 of two outputs. Each override handles these numbers and leaves the
 * others to CParTwoOutput. Angles and percentages are integers with four implied decimals, shown
 * and parsed with two. The positions travel to and from the device as one pair, while the limits
 * belong to the group of their output. The same limits also bound the test output value.
 */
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

// FormatNumber, GetItemString and SetItemString share this test, which keeps the two decimals
// written and the two decimals parsed in step.
bool CParTypeS::IsScaledItem(int item)
{
    return item == 300 || item == 301 || item == 305 || item == 306 || item == 309 || item == 310;
}

QString CParTypeS::FormatNumber(int item, int value) const
{
    if (IsScaledItem(item))
        return FormatScaled(value, 2);
    if (item == 304)
        return QString::number(value);
    return CParTwoOutput::FormatNumber(item, value);
}

QString CParTypeS::FormatItemValue(int item, int value, bool withUnit) const
{
    // Values other than 0 and 1 give an empty text, which ends the list that CParTypeV::BeginEdit
    // builds.
    if (item == 304)
        return value >= 0 && value <= 1
                   ? LangParameterListText(QStringLiteral("SYNCHRO"), QStringLiteral("ROTATING"), value)
                   : QString();
    QString text = CParTwoOutput::FormatItemValue(item, value, withUnit);
    if (withUnit && (item == 300 || item == 301))
        text += QStringLiteral(" (") + GetInputUnitText() + QLatin1Char(')');
    return text;
}

QString CParTypeS::GetItemString(int item) const
{
    if (IsScaledItem(item) || item == 304)
        return FormatNumber(item, GetItemValue(item));
    // Without a live reading the text stays empty, so the initial zeros don't pass for a measured
    // angle.
    if (item == 60000 && !HasLive(kLiveInput))
        return {};
    if (item == 60000)
        return FormatScaled(m_nInValue, 2) + GetInputUnitText() + QStringLiteral(", ") + FormatScaled(m_nInPercent, 2) +
               QLatin1Char('%');
    return CParTwoOutput::GetItemString(item);
}

int CParTypeS::GetItemValue(int item) const
{
    switch (item) {
    case 300:
        return m_nPosition0;
    case 301:
        return m_nPosition100;
    case 304:
        return m_nRotation;
    case 305:
        return m_anOverrangeLow[0];
    case 306:
        return m_anOverrangeLow[1];
    case 309:
        return m_anOverrangeHigh[0];
    case 310:
        return m_anOverrangeHigh[1];
    default:
        return CParTwoOutput::GetItemValue(item);
    }
}

void CParTypeS::SetItemValue(int item, int value, bool check)
{
    // Key 0 is the one input range of this device, so the limit doesn't depend on m_nInType.
    const int highest = MapValue(m_mapInMax, 0);
    switch (item) {
    case 300:
        if (check)
            CheckRange(300, value, 0, highest);
        m_nPosition0 = value;
        return;
    case 301:
        // The 100 % position starts at 60.00, which is the smallest span counted from a 0 %
        // position of 0.00.
        if (check)
            CheckRange(301, value, 600000, highest);
        m_nPosition100 = value;
        return;
    case 304:
        m_nRotation = value;
        return;
    case 305:
    case 306:
        if (check)
            CheckRange(item, value, -50000, 0);
        // The item number gives the output: 305 fills entry 0 and 306 fills entry 1.
        m_anOverrangeLow[item - 305] = value;
        return;
    case 309:
    case 310:
        if (check)
            CheckRange(item, value, 1000000, 1050000);
        m_anOverrangeHigh[item - 309] = value;
        return;
    default:
        CParTwoOutput::SetItemValue(item, value, check);
    }
}

void CParTypeS::SetItemString(int item, const QString& text, bool check)
{
    if (IsScaledItem(item))
        SetItemValue(item, ParseFixedTimes(text, 2, 100, check), check);
    else if (item == 304)
        SetItemValue(item, ParseInteger(text, check), check);
    else
        CParTwoOutput::SetItemString(item, text, check);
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
    // Any channel other than 0 is tested against the limits of the second output. Both ends are
    // allowed, and the message names the limits as they are currently set.
    const int k = channel == 0 ? 0 : 1;
    if (value >= m_anOverrangeLow[k] && value <= m_anOverrangeHigh[k])
        return;
    throw CPrivateException(
        FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_OVER_RANGE")),
                          {GetItemCaption(60001 + k), GetItemString(305 + k), GetItemString(309 + k)}));
}

void CParTypeS::DownloadItem(CCommInterface& comm, int item, bool single)
{
    switch (item) {
    case 300:
    case 301:
        comm.SelectGroup(1);
        // Either row sends both positions, so downloading 300 also writes the current value of
        // 301.
        WritePair(comm, 6, m_nPosition0, m_nPosition100);
        return;
    case 304:
        comm.SelectGroup(1);
        comm.WriteItem(8, GetItemString(304));
        return;
    case 305:
    case 306:
        // Outputs are told apart by group and not by device item: 306 selects group 2 and writes
        // item 28 there, just as 305 does in group 1.
        comm.SelectGroup(item - 305 + 1);
        WriteOne(comm, 28, m_anOverrangeLow[item - 305]);
        return;
    case 309:
    case 310:
        comm.SelectGroup(item - 309 + 1);
        WriteOne(comm, 29, m_anOverrangeHigh[item - 309]);
        return;
    default:
        CParTwoOutput::DownloadItem(comm, item, single);
    }
}

void CParTypeS::UploadItem(CCommInterface& comm, int item)
{
    switch (item) {
    case 300:
    case 301:
        // The pair comes whole, whichever of the two rows asked.
        comm.SelectGroup(1);
        comm.SelectItem(6);
        ReadPair(comm, 1, &m_nPosition0, &m_nPosition100);
        return;
    case 304:
        comm.SelectGroup(1);
        // The device's answer goes in unchecked, through the same parser that reads typed text.
        SetItemString(304, comm.ReadItem(8), false);
        return;
    case 305:
    case 306:
        comm.SelectGroup(item - 305 + 1);
        comm.SelectItem(28);
        ReadOne(comm, QStringLiteral("D\r"), 1, &m_anOverrangeLow[item - 305]);
        return;
    case 309:
    case 310:
        comm.SelectGroup(item - 309 + 1);
        comm.SelectItem(29);
        ReadOne(comm, QStringLiteral("D\r"), 1, &m_anOverrangeHigh[item - 309]);
        return;
    default:
        CParTwoOutput::UploadItem(comm, item);
    }
}

void CParTypeS::GetInputRangeItems(int* low, int* high) const
{
    *low = 300;
    *high = 301;
}

void CParTypeS::UploadDeviceInfo(CCommInterface& comm)
{
    UploadOutputsAndInput(comm, ReadsInputScale());
}

void CParTypeS::LoadFile(const QString& path)
{
    LoadFileInOrder(path, {1050}, {50, 1050}, {});
}
