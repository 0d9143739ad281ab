#include "devsim/DeviceModel.h"

#include <QList>
#include <cmath>
#include <numbers>

namespace
{
constexpr qint64 kFullScale = 1000000; // 100 % in ten-thousandths

// "12" -> 12 for one or two decimal digits, as the group and item numbers
// of G and I commands are written.
std::optional<int> ParseSelector(const QByteArray& digits)
{
    if (digits.isEmpty() || digits.size() > 2)
        return std::nullopt;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
    }
    return digits.toInt();
}

// Surrounding blanks are allowed; empty text, trailing letters or a number beyond the range of int
// give nullopt.
std::optional<int> ParseInt(const QByteArray& text)
{
    bool bOk = false;
    const int nValue = text.trimmed().toInt(&bOk, 10);
    if (!bOk)
        return std::nullopt;
    return nValue;
}

// With the scale 40000 to 200000, 50 % (500000) gives 40000 + 160000 * 500000 / 1000000 = 120000.
// Nothing is clamped, so a percentage above 1000000 runs past nHigh. The 64-bit type leaves room
// for the product before the division.
qint64 Interpolate(qint64 nLow, qint64 nHigh, qint64 nPercent)
{
    return nLow + (nHigh - nLow) * nPercent / kFullScale;
}

// The result is in millionths: a caller multiplies it by its amplitude and divides by 1000000. At
// a quarter of the period, 15000 of 60000 ms, it is 1000000.
qint64 Wave(qint64 nNowMs, qint64 nPeriodMs)
{
    // A slow sine in [-1, 1], scaled by the callers.
    const double dPhase = 2.0 * std::numbers::pi * static_cast<double>(nNowMs % nPeriodMs) / nPeriodMs;
    return std::llround(1000000.0 * std::sin(dPhase));
}

bool IsChannelGroup(int nGroup)
{
    return nGroup >= 1 && nGroup <= 4;
}
} // namespace

// Reads at most nCount numbers and stops at the first part that is none, so a result shorter than
// expected is how callers notice missing or bad text. Blank text gives an empty list.
std::vector<qint64> ParseIntegers(const QByteArray& text, int nCount)
{
    std::vector<qint64> values;
    const QList<QByteArray> parts = text.simplified().split(' ');
    for (const QByteArray& part : parts) {
        if (static_cast<int>(values.size()) >= nCount)
            break;
        bool bOk = false;
        const qint64 nValue = part.toLongLong(&bOk, 10);
        if (!bOk)
            break;
        values.push_back(nValue);
    }
    return values;
}

// The fixed offsets make this right for temperatures but not for temperature differences. 100 degC
// (1000000) in unit 1 becomes 18000000 / 10 + 320000 = 2120000, that is 212 degF.
qint64 CelsiusToUnit(qint64 nCelsius, int nUnit)
{
    switch (nUnit) {
    case 1: {
        // x 1.8 exactly as x 18 / 10, the tenth taken half away from zero.
        const qint64 nTimes18 = nCelsius * 18;
        // Integer division cuts toward zero, so 5 is added with the sign of the number: 36 gives 4
        // and -36 gives -4.
        const qint64 nRounded = nTimes18 >= 0 ? (nTimes18 + 5) / 10 : (nTimes18 - 5) / 10;
        return nRounded + 320000;
    }
    case 2:
        return nCelsius + 2731500;
    default:
        return nCelsius;
    }
}

CDeviceModel::CDeviceModel(char chType, bool bLocked)
    : m_chType(IsDeviceType(chType) ? chType : 'V'), m_bLocked(bLocked)
{
    m_baIdentity = ModelCode(m_chType) + " Ver1.05";
    m_baModelText = ModelCode(m_chType) + "-A11";
    // The order counts: a type's own defaults come after the common ones and overwrite them. For
    // type T, group 1 item 11 is first "2" and then "1".
    for (const CDefaultValue& value : DefaultValues(m_chType))
        m_mapValues[{value.m_nGroup, value.m_nItem}] = value.m_baValue;
    for (CTable& table : m_aTables) {
        table.m_nSize = kDefaultTableSize;
        for (int p = 0; p < kTablePoints; ++p) {
            table.m_anX[p] = DefaultTableX(p);
            table.m_anY[p] = DefaultTableY(p);
        }
    }
    // Both copies start equal, so a W command sent before any edit changes nothing.
    m_aPendingTables = m_aTables;
}

QByteArray CDeviceModel::Handle(const QByteArray& command, qint64 nNowMs)
{
    if (command.isEmpty())
        return {};
    switch (command.at(0)) {
    case 'G':
        // A malformed number such as "G123" leaves the earlier selection in place and is answered
        // with "E".
        if (const auto group = ParseSelector(command.mid(1))) {
            m_nGroup = *group;
            return "Denter item";
        }
        break;
    case 'I':
        if (const auto item = ParseSelector(command.mid(1))) {
            m_nItem = *item;
            return "D";
        }
        break;
    // "D" alone reads the selected register; anything after the letter is the text to write.
    case 'D':
        if (command.size() == 1)
            return ReadAnswer(m_nGroup, m_nItem, nNowMs);
        return Write(command.mid(1), nNowMs);
    default:
        break;
    }
    // Not a command of the protocol.
    return "E";
}

// Affects reads alone: a write to the register is still stored and answered as usual.
void CDeviceModel::SetEmptyAnswer(int nGroup, int nItem, bool bOn)
{
    if (bOn)
        m_setEmptyAnswers.insert({nGroup, nItem});
    else
        m_setEmptyAnswers.erase({nGroup, nItem});
}

QByteArray CDeviceModel::ReadAnswer(int nGroup, int nItem, qint64 nNowMs) const
{
    if (m_setEmptyAnswers.count({nGroup, nItem}))
        return "D";
    QByteArray value;
    const int nDataTable = TableOfData(nGroup, nItem);
    // A live value comes first because a stored entry may exist for the same register, such as the
    // outputs held in item 5. A table's data register answers the table's size.
    if (const auto live = LiveValue(nGroup, nItem, nNowMs)) {
        value = *live;
    } else if (nDataTable >= 0) {
        value = QByteArray::number(m_aTables[nDataTable].m_nSize);
    } else if (IsTemperatureType() && nGroup == 1 && (nItem == 12 || (m_chType == 'T' && nItem == 78))) {
        // The scale is kept in Celsius and converted when read, so a change of unit needs no
        // rewriting of stored values. Item 81 holds temperature differences and goes out
        // unconverted.
        value = ToShownUnit(Value(nGroup, nItem));
    } else {
        value = Value(nGroup, nItem);
    }
    if (value.isEmpty())
        value = "0";
    // The adjustment registers answer with a blank before their numbers.
    const bool bBlank = IsChannelGroup(nGroup) && (nItem == 81 || nItem == 91 || nItem == 92);
    return (bBlank ? QByteArray("D ") : QByteArray("D")) + value;
}

// Ordinary writes are echoed whether or not they took effect, so a locked device answers like an
// unlocked one. A client sees the difference by reading back, or by bit 8 of the status word.
QByteArray CDeviceModel::Write(const QByteArray& text, qint64 nNowMs)
{
    const int nGroup = m_nGroup;
    const int nItem = m_nItem;
    // Requests for the identity texts; nothing is stored.
    if ((nGroup == 5 && nItem == 0) || (IsTypeMOrS() && nGroup == 1 && nItem == 90)) {
        if (text == "2")
            return "D" + m_baIdentity;
        if (text == "0")
            return "D" + m_baModelText;
        return "D" + text;
    }
    if (nGroup == 0 && nItem == 0) {
        const auto mode = ParseInt(text);
        if (mode) {
            // Requests that the lock or the range check turns down are recorded too, so the
            // history shows what was asked, not what was applied.
            m_vecModeHistory.push_back({nNowMs, *mode});
            if (!m_bLocked && *mode >= 0 && *mode <= 3) {
                // The test for a change of mode keeps a repeated request for mode 2 from
                // overwriting the values written since.
                if (*mode == 2 && m_nMode != 2) {
                    // Entering fixed output: the outputs stay where they are
                    // until the loop test writes new values.
                    for (int k = 0; k < 4; ++k)
                        m_mapValues[{k + 1, 5}] = QByteArray::number(OutputPercent(k, nNowMs));
                }
                // The mode must change after the outputs are captured: in mode 2 OutputPercent
                // reads item 5 itself and would return the old stored value.
                m_nMode = *mode;
            }
        }
        return "D" + text;
    }
    const int nTable = TableOfData(nGroup, nItem);
    // The first letter tells a table command from a plain value. This has to come before the
    // general store below, which would keep the command as text.
    if (nTable >= 0 && !text.isEmpty() && QByteArray("ZXYWR").contains(text.at(0)))
        return TableCommand(nTable, text);
    if (nGroup == 0 && (nItem == 1 || nItem == 2))
        return "D" + text; // status and error words are the device's own
    if (!m_bLocked) {
        QByteArray stored = text;
        // ReadAnswer puts its own blank before these registers, so leading ones are dropped here:
        // " 500" is stored as "500" and read as "D 500".
        if (IsChannelGroup(nGroup) && (nItem == 81 || nItem == 91 || nItem == 92)) {
            while (stored.startsWith(' '))
                stored.remove(0, 1);
        }
        m_mapValues[{nGroup, nItem}] = stored;
    }
    return "D" + text;
}

// Edits by Z, X and Y collect in the pending copy, and W makes them take effect together. Reads
// come from the stored table, so a point read back before W still shows its old value.
QByteArray CDeviceModel::TableCommand(int nTable, const QByteArray& text)
{
    const char chCommand = text.at(0);
    const QByteArray rest = text.mid(1);
    CTable& pending = m_aPendingTables[nTable];
    const CTable& stored = m_aTables[nTable];
    switch (chCommand) {
    case 'R':
        return "D";
    case 'W':
        if (!m_bLocked)
            m_aTables[nTable] = pending;
        return "DW";
    case 'Z': {
        if (rest.isEmpty())
            return "D" + QByteArray::number(stored.m_nSize);
        const auto size = ParseInt(rest);
        if (size && !m_bLocked)
            pending.m_nSize = *size;
        return "D" + text;
    }
    default: {
        // X or Y: "X<p>" reads point p, "X<p>D<v>" writes it.
        std::array<int, kTablePoints>& pendingAxis = chCommand == 'X' ? pending.m_anX : pending.m_anY;
        const std::array<int, kTablePoints>& storedAxis = chCommand == 'X' ? stored.m_anX : stored.m_anY;
        // "X5D1200" leaves "5D1200" here: the D at index 1 splits it into point 5 and value 1200.
        // Without a D the command is a read.
        const qsizetype nSplit = rest.indexOf('D');
        const auto point = ParseInt(nSplit < 0 ? rest : rest.left(nSplit));
        // Points run from 0 to 110; others get a bare "D", and no array is touched.
        if (!point || *point < 0 || *point >= kTablePoints)
            return "D";
        if (nSplit < 0)
            return "D" + QByteArray::number(storedAxis[*point]);
        const auto value = ParseInt(rest.mid(nSplit + 1));
        if (value && !m_bLocked)
            pendingAxis[*point] = *value;
        return "D" + text;
    }
    }
}

// nullopt means the register is not live, and ReadAnswer then looks at the tables and stored
// values.
std::optional<QByteArray> CDeviceModel::LiveValue(int nGroup, int nItem, qint64 nNowMs) const
{
    if (nGroup == 0) {
        switch (nItem) {
        case 0:
            return QByteArray::number(m_nMode);
        case 1:
            return QByteArray::number(StatusWord());
        case 2:
            return QByteArray::number(m_nErrorWord);
        default:
            return std::nullopt;
        }
    }
    // In fixed output the loop test reads back what it wrote.
    if (m_nMode == 2 && IsChannelGroup(nGroup) && nItem == 5) {
        const QByteArray fixed = Value(nGroup, 5);
        return fixed.isEmpty() ? QByteArray("0") : fixed;
    }
    // These types number their live items differently. The return at the end of this block keeps
    // the numbering further down from applying to them.
    if (IsTypeMOrS()) {
        if (nGroup == 1 || nGroup == 2) {
            const int k = nGroup - 1;
            switch (nItem) {
            case 0:
                return QByteArray::number(StatusWord());
            case 2:
                return QByteArray::number(OutputValue(k, nNowMs));
            case 3:
                return QByteArray::number(OutputPercent(k, nNowMs));
            case 18:
                return Value(nGroup, 61);
            case 19:
                // Group 1 item 19 is the user unit; output 2's scale pair
                // is shown in group 2.
                if (nGroup == 2)
                    return Value(nGroup, 62);
                break;
            default:
                break;
            }
        }
        if (nGroup == 1 && nItem == 4)
            return QByteArray::number(InputValue(nNowMs));
        if (nGroup == 1 && nItem == 5)
            return QByteArray::number(ReadingPercent(nNowMs));
        return std::nullopt;
    }
    if (nGroup == 1 && nItem == 1)
        return QByteArray::number(InputValue(nNowMs));
    if (nGroup == 1 && nItem == 2)
        return QByteArray::number(ReadingPercent(nNowMs));
    if (IsChannelGroup(nGroup) && nItem == 4)
        return QByteArray::number(OutputValue(nGroup - 1, nNowMs));
    if (IsChannelGroup(nGroup) && nItem == 5)
        return QByteArray::number(OutputPercent(nGroup - 1, nNowMs));
    if (m_chType == 'T' && nGroup == 1 && nItem == 26)
        return QByteArray::number(CelsiusToUnit(ColdJunctionCelsius(nNowMs), TemperatureUnit()));
    // A difference of 100 degC between input and cold junction gives 1000000 * 41 / 1000 = 41000,
    // or 4.1 mV.
    if (m_chType == 'T' && nGroup == 1 && nItem == 25) {
        // Thermocouple voltage in mV x 10000, about 41 uV per degree.
        return QByteArray::number((InputCelsius(nNowMs) - ColdJunctionCelsius(nNowMs)) * 41 / 1000);
    }
    // kFullScale stands for 100 ohm here, being the same number. At 100 degC the sum is 1000000 +
    // 385000 = 1385000, or 138.5 ohm.
    if (m_chType == 'R' && nGroup == 1 && nItem == 87) {
        // Platinum sensor resistance in ohm x 10000: 100 ohm at 0 degC, 0.385 ohm per degree.
        return QByteArray::number(kFullScale + InputCelsius(nNowMs) * 385 / 1000);
    }
    return std::nullopt;
}

// Bits 4 and 8 are derived from the mode and the lock at each call; a locked device in fixed
// output with no other bits set reports 12.
int CDeviceModel::StatusWord() const
{
    int nWord = m_nStatusBits;
    if (m_nMode == 2)
        nWord |= 4;
    if (m_bLocked)
        nWord |= 8;
    return nWord;
}

QByteArray CDeviceModel::Value(int nGroup, int nItem) const
{
    const auto it = m_mapValues.find({nGroup, nItem});
    return it == m_mapValues.end() ? QByteArray() : it->second;
}

// Sets the register directly, past the lock and the stripping of blanks that Write applies.
void CDeviceModel::SetValue(int nGroup, int nItem, const QByteArray& value)
{
    m_mapValues[{nGroup, nItem}] = value;
}

// Table 0 belongs to the input and tables 1 to 4 to the output channels, so group 3 item 95 gives
// 3. -1 means that the register switches no table.
int CDeviceModel::TableOfEnable(int nGroup, int nItem)
{
    if (nGroup == 1 && nItem == 45)
        return 0;
    if (IsChannelGroup(nGroup) && nItem == 95)
        return nGroup;
    return -1;
}

// A table's data register is the item after its enable register: group 1 item 46 gives table 0,
// group 2 item 96 gives table 2.
int CDeviceModel::TableOfData(int nGroup, int nItem)
{
    return TableOfEnable(nGroup, nItem - 1);
}

// 0 is returned for a register that switches no table as well as for a missing or unreadable
// value.
int CDeviceModel::TableEnable(int nGroup, int nItem) const
{
    if (TableOfEnable(nGroup, nItem) < 0)
        return 0;
    return ParseInt(Value(nGroup, nItem)).value_or(0);
}

int CDeviceModel::TableSize(int nGroup, int nItem) const
{
    const int nTable = TableOfEnable(nGroup, nItem);
    return nTable < 0 ? 0 : m_aTables[nTable].m_nSize;
}

// Reads the stored table, so edits still waiting for W are not seen.
int CDeviceModel::TableX(int nGroup, int nItem, int nPoint) const
{
    const int nTable = TableOfEnable(nGroup, nItem);
    if (nTable < 0 || nPoint < 0 || nPoint >= kTablePoints)
        return 0;
    return m_aTables[nTable].m_anX[nPoint];
}

int CDeviceModel::TableY(int nGroup, int nItem, int nPoint) const
{
    const int nTable = TableOfEnable(nGroup, nItem);
    if (nTable < 0 || nPoint < 0 || nPoint >= kTablePoints)
        return 0;
    return m_aTables[nTable].m_anY[nPoint];
}

// Ignores the lock. Points missing from x or y become 0, and those beyond kTablePoints are
// dropped.
void CDeviceModel::SetTable(int nGroup, int nItem, int nSize, const std::vector<int>& x, const std::vector<int>& y)
{
    const int nTable = TableOfEnable(nGroup, nItem);
    if (nTable < 0)
        return;
    CTable table;
    table.m_nSize = nSize;
    for (int p = 0; p < kTablePoints; ++p) {
        table.m_anX[p] = p < static_cast<int>(x.size()) ? x[p] : 0;
        table.m_anY[p] = p < static_cast<int>(y.size()) ? y[p] : 0;
    }
    m_aTables[nTable] = table;
    // The pending copy is set as well; otherwise the next W would bring back the previous table.
    m_aPendingTables[nTable] = table;
}

int CDeviceModel::TemperatureUnit() const
{
    return ParseInt(Value(1, 9)).value_or(0);
}

QByteArray CDeviceModel::ToShownUnit(const QByteArray& celsius) const
{
    const QList<QByteArray> parts = celsius.simplified().split(' ');
    // As many numbers are asked for as there are parts, so one bad part makes the counts differ
    // and the whole text is returned unconverted. In unit 1, "0 1000000" becomes "320000 2120000".
    const std::vector<qint64> values = ParseIntegers(celsius, static_cast<int>(parts.size()));
    if (celsius.trimmed().isEmpty() || values.size() != static_cast<size_t>(parts.size()))
        return celsius; // not numbers: answered as written
    QByteArray shown;
    for (const qint64 nValue : values) {
        if (!shown.isEmpty())
            shown += ' ';
        shown += QByteArray::number(CelsiusToUnit(nValue, TemperatureUnit()));
    }
    return shown;
}

// A held input replaces the wave until it is cleared. The wave starts at 500000 and reaches 900000
// after 15 seconds.
int CDeviceModel::InputPercent(qint64 nNowMs) const
{
    if (m_nHeldInput)
        return *m_nHeldInput;
    // Between 10 % and 90 % once a minute.
    return static_cast<int>(500000 + Wave(nNowMs, 60000) * 400000 / 1000000);
}

int CDeviceModel::ReadingPercent(qint64 nNowMs) const
{
    // The error is added before the adjustment, so zero and span settings can compensate for it.
    qint64 nPercent = static_cast<qint64>(InputPercent(nNowMs)) + m_nInputError;
    // The temperature types hold their adjustment as temperature
    // differences; the others as a percent zero and a span factor.
    if (!IsTemperatureType()) {
        const std::vector<qint64> adjust = ParseIntegers(Value(1, 81), 2);
        // With zero 10000 and span 1020000, a reading of 500000 becomes 510000 + 10000 = 520000.
        if (adjust.size() == 2)
            nPercent = nPercent * adjust[1] / kFullScale + adjust[0];
    }
    return static_cast<int>(nPercent);
}

// nChannel counts from 0 while groups count from 1. In mode 2 the stored item 5 is the output and
// the input has no effect.
int CDeviceModel::OutputPercent(int nChannel, qint64 nNowMs) const
{
    const int nGroup = nChannel + 1;
    if (m_nMode == 2)
        return ParseInt(Value(nGroup, 5)).value_or(0);
    qint64 nPercent = ReadingPercent(nNowMs);
    const std::vector<qint64> zero = ParseIntegers(Value(nGroup, 91), 1);
    const std::vector<qint64> span = ParseIntegers(Value(nGroup, 92), 1);
    // A missing span counts as 100 % and a missing zero as 0, so an unset channel passes the
    // reading through.
    nPercent = nPercent * (span.empty() ? kFullScale : span[0]) / kFullScale + (zero.empty() ? 0 : zero[0]);
    return static_cast<int>(nPercent);
}

qint64 CDeviceModel::OutputValue(int nChannel, qint64 nNowMs) const
{
    std::vector<qint64> scale = ParseIntegers(Value(nChannel + 1, 62), 2);
    // Anything but two numbers falls back to 0 to 100 %, so the answer then equals the percentage.
    if (scale.size() != 2)
        scale = {0, kFullScale};
    return Interpolate(scale[0], scale[1], OutputPercent(nChannel, nNowMs));
}

// Uses the stored Celsius scale, not the converted one, so callers convert the result once at the
// end.
qint64 CDeviceModel::InputCelsius(qint64 nNowMs) const
{
    std::vector<qint64> scale = ParseIntegers(Value(1, 12), 2);
    if (scale.size() != 2)
        scale = {0, kFullScale};
    return Interpolate(scale[0], scale[1], ReadingPercent(nNowMs));
}

qint64 CDeviceModel::ColdJunctionCelsius(qint64 nNowMs) const
{
    // Around 25 degC, half a degree up and down every five minutes.
    return 250000 + Wave(nNowMs, 300000) * 5000 / 1000000;
}

qint64 CDeviceModel::InputValue(qint64 nNowMs) const
{
    if (IsTemperatureType())
        return CelsiusToUnit(InputCelsius(nNowMs), TemperatureUnit());
    // Type S keeps its input scale in item 6. With its default "0 2700000", a reading of 500000
    // gives 1350000, or 135 degrees.
    std::vector<qint64> scale = ParseIntegers(Value(1, m_chType == 'S' ? 6 : 12), 2);
    if (scale.size() != 2)
        scale = {0, kFullScale};
    return Interpolate(scale[0], scale[1], ReadingPercent(nNowMs));
}
