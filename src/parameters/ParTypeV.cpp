#include "parameters/ParTypeV.h"

#include "language/ResourceDatabase.h"
#include "parameters/SettingEdit.h"
#include "parameters/TransferProgress.h"
#include "parameters/ValueConversion.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"
#include "platform/ProfileFile.h"

#include <algorithm>
#include <cmath>

namespace
{
const QString kParameter = QStringLiteral("PARAMETER");

// One range in ten-thousandths: 200000 stands for 20.0000, and a minSpan of 10000 keeps the two
// scale ends at least 1.0000 apart.
struct RangeRow
{
    int minimum, maximum, minSpan, default0, default100;
};
// The position in the array is the type code and becomes the map key in the constructor, so the
// order of the rows matters.
const RangeRow kInputRanges[3] = {
    {-100000, 100000, 10000, -100000, 100000},
    {-50000, 50000, 2500, 10000, 50000},
    {0, 200000, 10000, 40000, 200000},
};
const RangeRow kOutputRanges[3] = {
    {-100000, 100000, 10000, -100000, 100000},
    {-50000, 50000, 2500, -50000, 50000},
    {0, 200000, 10000, 40000, 200000},
};
// "UNIT" list entry of each input or output type code.
const int kTypeUnit[3] = {6, 6, 4};

QString PercentText(int value)
{
    return QString::asprintf("%.2lf", value / 10000.0);
}
} // namespace

CParTypeV::CParTypeV() : CParTypeV(g_catalogueV, QStringLiteral("ZN4KV-1"))
{
}

// The ranges are copied into maps so that a derived set can put its own in their place, as
// CParTypeS does through SetSingleInputRange. Rows are counted last, once the defaults and maps
// are there.
CParTypeV::CParTypeV(const PARITEM* catalogue, const QString& model) : CParBase(catalogue, model)
{
    SetDefaults();
    for (int code = 0; code < 3; ++code) {
        m_mapInMin[code] = kInputRanges[code].minimum;
        m_mapInMax[code] = kInputRanges[code].maximum;
        m_mapInMinSpan[code] = kInputRanges[code].minSpan;
        m_mapInDefault0[code] = kInputRanges[code].default0;
        m_mapInDefault100[code] = kInputRanges[code].default100;
        m_mapOutMin[code] = kOutputRanges[code].minimum;
        m_mapOutMax[code] = kOutputRanges[code].maximum;
        m_mapOutMinSpan[code] = kOutputRanges[code].minSpan;
        m_mapOutDefault0[code] = kOutputRanges[code].default0;
        m_mapOutDefault100[code] = kOutputRanges[code].default100;
    }
    m_nProgressTotal = CountWalkedRows();
}

CParTypeV::~CParTypeV() = default;

void CParTypeV::SetDefaults()
{
    std::fill(std::begin(m_anChEnable), std::end(m_anChEnable), 1);
    m_nInType = 2;
    m_nInScale0 = 40000;
    m_nInScale100 = 200000;
    m_nDispScale0 = 0;
    m_nDispScale100 = 10000;
    m_nDecimalPoint = 2;
    m_nUnit = 63;
    m_strUserUnit.clear();
    std::fill(std::begin(m_anOutType), std::end(m_anOutType), 2);
    std::fill(std::begin(m_anOutScale0), std::end(m_anOutScale0), 40000);
    std::fill(std::begin(m_anOutScale100), std::end(m_anOutScale100), 200000);
    m_nFilterTime = 0;
    m_nInZero = 0;
    m_nInSpan = 1000000;
    std::fill(std::begin(m_anOutZero), std::end(m_anOutZero), 0);
    std::fill(std::begin(m_anOutSpan), std::end(m_anOutSpan), 1000000);
    std::fill(std::begin(m_anDispUp), std::end(m_anDispUp), 0);
    for (int k = 0; k < kChannels; ++k)
        m_anDispLow[k] = 3 + k;
    m_nBrightness = 3;
    m_nDispTimeout = 10;
    m_nDispChangeTime = 3;
    for (int t = 0; t < kTables; ++t) {
        m_anTableEnable[t] = 0;
        m_anTableSize[t] = 2;
        for (int p = 0; p < kPoints; ++p)
            m_anTableX[t][p] = m_anTableY[t][p] = DefaultTablePoint(p);
    }
    m_nInValue = m_nInPercent = 0;
    std::fill(std::begin(m_anOutValue), std::end(m_anOutValue), 0);
    std::fill(std::begin(m_anOutPercent), std::end(m_anOutPercent), 0);
    m_nProgressDone = 0;
}

std::unique_ptr<CParBase> CParTypeV::Clone() const
{
    return std::unique_ptr<CParBase>(new CParTypeV(*this));
}

int CParTypeV::LiveOutputCount() const
{
    return kChannels;
}

// Channel 2, for example, is tested at bit 26. Until the enables have been read live, no channel
// counts as shown.
bool CParTypeV::IsOutputShown(int channel) const
{
    // A disabled channel shows nothing: its enable bit of the status word
    // (bits 24 to 27, as the live read puts the enables there).
    return CParBase::IsOutputShown(channel) && HasLive(kLiveEnables) &&
           ((static_cast<unsigned>(m_anStatus[0]) >> (24 + channel)) & 1u);
}

// A missing key gives 0. Using find instead of the index operator keeps the lookup from adding an
// entry to the map.
int CParTypeV::MapValue(const std::map<int, int>& map, int key)
{
    const auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

QString CParTypeV::UnitEntry(int index)
{
    return LangParameterListText(kParameter, QStringLiteral("UNIT"), index);
}

// Rows and captions ------------------------------------------------------------

int CParTypeV::GetItemCount(int section) const
{
    if (section >= 6 && section <= 10)
        return 3 + 2 * kPoints;
    return CountSectionItems(section);
}

// Index 3 is X of point 0, index 4 its Y, and index 7 is X of point 2, since (7 - 3) / 2 is 2 with
// no remainder. GetItemCount must use the same 3 leading rows.
int CParTypeV::GetItemId(int section, int index) const
{
    // A table section: enable, size and heading from the catalogue, then
    // the points, X and Y of each in turn.
    if (section >= 6 && section <= 10 && index >= 3 && index < 3 + 2 * kPoints)
        return TablePointItem(section - 6, (index - 3) / 2, (index - 3) % 2 == 1);
    return GetSectionItem(section, index);
}

QString CParTypeV::GetItemCaption(int item) const
{
    const CTypeVPlace place = Place(item);
    if (place && place.pRow->pszCaptionKey)
        return FormatMessageText(LangParameterText(kParameter, QString::fromLatin1(place.pRow->pszCaptionKey)),
                                 {place.nInner + 1});
    return GetCatalogCaption(item);
}

// Values ------------------------------------------------------------------------

int* CParTypeV::Field(const CTypeVPlace& place)
{
    return place && place.pRow->pField ? place.pRow->pField(*this, place.nIndex, place.nInner) : nullptr;
}

const int* CParTypeV::Field(const CTypeVPlace& place) const
{
    // A row's accessor only takes the member's address; nothing is written.
    return const_cast<CParTypeV*>(this)->Field(place);
}

int CParTypeV::GetItemValue(int item) const
{
    const int* field = Field(Place(item));
    return field ? *field : 0;
}

QString CParTypeV::StatusText() const
{
    const int word = m_anStatus[0] & 0xFF;
    QStringList parts;
    if ((word & kStatusOutputFixed) && !(word & kStatusLocked))
        parts << LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_AO_FIXED"));
    if (word & kStatusLocked)
        parts << LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_LOCK"));
    if (parts.isEmpty())
        return LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_GOOD"));
    return parts.join(QStringLiteral(", "));
}

QString CParTypeV::ErrorText(int channel) const
{
    // The top two hex digits carry one bit per channel, and the four digits below them use the
    // same bit for all channels. Channel 1 therefore keeps bits 25 and 29 together with the shared
    // bits 8, 12, 16 and 20.
    static const unsigned kChannelMasks[4] = {0x11111100u, 0x22111100u, 0x44111100u, 0x88111100u};
    struct Bit
    {
        unsigned mask;
        const char* key;
    };
    static const Bit kBits[] = {{0x0F000F00u, "IDS_STATUS_OVER_RANGE_U"},
                                {0xF000F000u, "IDS_STATUS_OVER_RANGE_D"},
                                {0x000F0000u, "IDS_STATUS_SCALING_ERROR_U"},
                                {0x00F00000u, "IDS_STATUS_SCALING_ERROR_D"}};
    unsigned word = static_cast<unsigned>(m_anError[0]) & kChannelMasks[std::clamp(channel, 0, 3)];
    // An over-range hides a scaling error.
    if (word & 0xFF00FF00u)
        word &= ~0x00FF0000u;
    QStringList parts;
    for (const Bit& bit : kBits)
        if (word & bit.mask)
            parts << LangParameterText(QStringLiteral("STATUS"), QString::fromLatin1(bit.key));
    if (parts.isEmpty())
        return LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_NONE"));
    return parts.join(QStringLiteral(", "));
}

QString CParTypeV::GetItemString(int item) const
{
    const CTypeVPlace place = Place(item);
    if (!place)
        return {};
    const int k = place.nIndex;
    switch (place.pRow->eForm) {
    case CTypeVItem::EForm::UserUnit:
        return m_strUserUnit;
    case CTypeVItem::EForm::LiveInput:
    case CTypeVItem::EForm::LiveOutput: {
        // The list's text, written once from the reading's numbers.
        const LIVEREADING reading = GetLiveReading(item);
        if (!reading.bRead)
            return {};
        return reading.ValueText() + reading.strUnit + QStringLiteral(", ") + reading.PercentText() + QLatin1Char('%');
    }
    case CTypeVItem::EForm::LivePoint:
        if (!HasLive(kLiveInput))
            return {};
        return FormatScaled(m_nInValue, m_nDecimalPoint) + GetInputUnitText() + QStringLiteral(", ") +
               FormatScaled(m_nInPercent, 2) + QLatin1Char('%');
    case CTypeVItem::EForm::Sensor:
        if (!HasLive(place.pRow->nLiveMark))
            return {};
        if (IsSensorBroken())
            return LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_RTD_BO"));
        return FormatScaled(*place.pRow->pReading(*this), place.pRow->nDecimals);
    case CTypeVItem::EForm::Status:
        return HasLive(kLiveStatus) ? StatusText() : QString();
    case CTypeVItem::EForm::Error:
        return HasLive(kLiveError) ? ErrorText(k) : QString();
    case CTypeVItem::EForm::Model:
        return m_strDevModel;
    case CTypeVItem::EForm::Version:
        return m_strSoftVersion;
    case CTypeVItem::EForm::PointScaled:
        // The string (as a file saves it) keeps the input decimals.
        return NumberText(CTypeVItem::EForm::InputScaled, GetItemValue(item));
    default:
        return NumberText(place.pRow->eForm, GetItemValue(item));
    }
}

LIVEREADING CParTypeV::GetLiveReading(int item) const
{
    // The numbers behind the live rows of GetItemString, read under the
    // same conditions.
    const CTypeVPlace place = Resolve(item);
    if (!place)
        return CParBase::GetLiveReading(item);
    const int k = place.nIndex;
    switch (place.pRow->eForm) {
    case CTypeVItem::EForm::LiveInput:
        return {HasLive(kLiveInput), m_nInValue, GetInputDecimals(0), true, m_nInPercent, GetInputUnitText()};
    case CTypeVItem::EForm::LiveOutput:
        return {m_anChEnable[k] && CParBase::IsOutputShown(k),
                m_anOutValue[k],
                GetOutputDecimals(),
                true,
                m_anOutPercent[k],
                GetOutputUnitText(k)};
    default:
        return CParBase::GetLiveReading(item);
    }
}

QString CParTypeV::NumberText(CTypeVItem::EForm form, int value) const
{
    switch (form) {
    case CTypeVItem::EForm::Integer:
        return QString::number(value);
    case CTypeVItem::EForm::InputScaled:
        return FormatScaled(value, GetInputDecimals(0));
    case CTypeVItem::EForm::PointScaled:
        return FormatScaled(value, m_nDecimalPoint);
    case CTypeVItem::EForm::OutputScaled:
        return FormatScaled(value, GetOutputDecimals());
    case CTypeVItem::EForm::Fixed3:
        return FormatScaled(value, 3);
    case CTypeVItem::EForm::Fixed2:
        return FormatScaled(value, 2);
    default:
        return PercentText(value);
    }
}

QString CParTypeV::FormatNumber(int item, int value) const
{
    const CTypeVPlace place = Place(item);
    if (place && place.pRow->eForm == CTypeVItem::EForm::Sensor)
        return FormatScaled(value, place.pRow->nDecimals);
    return place ? NumberText(place.pRow->eForm, value) : PercentText(value);
}

QString CParTypeV::FormatItemValue(int item, int value, bool withUnit) const
{
    const CTypeVPlace place = Place(item);
    const CTypeVItem* row = place.pRow;
    if (row && row->pszList) {
        if (value < 0 || value > row->nListLast)
            return {};
        return LangParameterListText(QString::fromLatin1(row->pszListGroup), QString::fromLatin1(row->pszList),
                                     row->pnListEntries ? row->pnListEntries[value] : value);
    }

    QString text;
    if (row && row->eForm == CTypeVItem::EForm::UserUnit)
        text = GetItemString(item);
    else if (item < kLiveInputItem)
        text = row && row->bRoundedText ? PercentText(value) : FormatNumber(item, value);
    else
        text = GetItemString(item);
    // Nothing read shows no unit either.
    if (!withUnit || !row || row->nUnit == 0 || text.isEmpty() || (m_anStatus[0] & row->nUnitHiddenBits))
        return text;

    if (row->nUnit == CTypeVItem::kInputUnit)
        text += QStringLiteral(" (") + GetInputUnitText() + QLatin1Char(')');
    else if (row->nUnit == CTypeVItem::kOutputUnit)
        text += QStringLiteral(" (") + GetOutputUnitText(place.nIndex) + QLatin1Char(')');
    else
        text += QStringLiteral(" (") + UnitEntry(row->nUnit) + QLatin1Char(')');
    if (row->bSigned && !text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char('+'));
    return text;
}

QString CParTypeV::GetItemText(int item) const
{
    return FormatItemValue(item, GetItemValue(item), false);
}

QString CParTypeV::GetInputUnitText() const
{
    return m_nInType >= 0 && m_nInType < 3 ? UnitEntry(kTypeUnit[m_nInType]) : QString();
}

QString CParTypeV::GetOutputUnitText(int channel) const
{
    if (channel < 0 || channel >= kChannels)
        return {};
    const int type = m_anOutType[channel];
    return type >= 0 && type < 3 ? UnitEntry(kTypeUnit[type]) : QString();
}

QString CParTypeV::GetAdjustUnitText(int) const
{
    return UnitEntry(7);
}

QString CParTypeV::GetPercentUnitText() const
{
    return UnitEntry(7);
}

// Checks and stores ---------------------------------------------------------------

void CParTypeV::CheckRange(int item, int value, int minimum, int maximum) const
{
    if (minimum <= value && value <= maximum)
        return;
    throw CPrivateException(FormatMessageText(
        LangMessage(QStringLiteral("IDS_MSG_OVER_RANGE")),
        {GetItemCaption(item), FormatItemValue(item, minimum, false), FormatItemValue(item, maximum, false)}));
}

void CParTypeV::GetRowLimits(const CTypeVPlace& place, int* minimum, int* maximum) const
{
    const CTypeVItem& row = *place.pRow;
    const int k = place.nIndex;
    int zeroMin = 0, zeroMax = 0, spanMin = 0, spanMax = 0;
    switch (row.eLimit) {
    case CTypeVItem::ELimit::InputLow:
        *minimum = MapValue(m_mapInMin, m_nInType);
        *maximum = m_nInScale100 - MapValue(m_mapInMinSpan, m_nInType);
        return;
    case CTypeVItem::ELimit::InputHigh:
        *minimum = m_nInScale0 + MapValue(m_mapInMinSpan, m_nInType);
        *maximum = MapValue(m_mapInMax, m_nInType);
        return;
    case CTypeVItem::ELimit::OutputLow:
        *minimum = MapValue(m_mapOutMin, m_anOutType[k]);
        *maximum = m_anOutScale100[k] - MapValue(m_mapOutMinSpan, m_anOutType[k]);
        return;
    case CTypeVItem::ELimit::OutputHigh:
        *minimum = m_anOutScale0[k] + MapValue(m_mapOutMinSpan, m_anOutType[k]);
        *maximum = MapValue(m_mapOutMax, m_anOutType[k]);
        return;
    case CTypeVItem::ELimit::AdjustZero:
    case CTypeVItem::ELimit::AdjustSpan:
        GetAdjustLimits(0, &zeroMin, &zeroMax, &spanMin, &spanMax);
        *minimum = row.eLimit == CTypeVItem::ELimit::AdjustZero ? zeroMin : spanMin;
        *maximum = row.eLimit == CTypeVItem::ELimit::AdjustZero ? zeroMax : spanMax;
        return;
    case CTypeVItem::ELimit::Own:
        (this->*row.pLimits)(k, minimum, maximum);
        return;
    default:
        *minimum = row.nMin;
        *maximum = row.nMax;
        return;
    }
}

void CParTypeV::SetItemValue(int item, int value, bool check)
{
    const CTypeVPlace place = Place(item);
    int* field = Field(place);
    if (!field)
        return;
    const CTypeVItem& row = *place.pRow;
    const bool checked = row.eCheck == CTypeVItem::ECheck::Always ||
                         (check && (row.eCheck == CTypeVItem::ECheck::WhenAsked || value != 0));
    if (checked && row.eLimit != CTypeVItem::ELimit::None) {
        int minimum = 0, maximum = 0;
        GetRowLimits(place, &minimum, &maximum);
        if (!row.pszOverRangeKey) {
            CheckRange(item, value, minimum, maximum);
        } else {
            try {
                CheckRange(item, value, minimum, maximum);
            } catch (const CPrivateException&) {
                ThrowMessage(row.pszOverRangeKey);
            }
        }
    }
    if (row.pOnStore)
        (this->*row.pOnStore)(place.nIndex, value, check);
    *field = value;
}

void CParTypeV::OnInputTypeStore(int, int value, bool)
{
    if (m_bDeviceSide || value == m_nInType)
        return;
    m_nInScale0 = MapValue(m_mapInDefault0, value);
    m_nInScale100 = MapValue(m_mapInDefault100, value);
    m_nInZero = 0;
    m_nInSpan = 1000000;
}

void CParTypeV::OnOutputTypeStore(int channel, int value, bool)
{
    if (m_bDeviceSide || value == m_anOutType[channel])
        return;
    m_anOutScale0[channel] = MapValue(m_mapOutDefault0, value);
    m_anOutScale100[channel] = MapValue(m_mapOutDefault100, value);
    m_anOutZero[channel] = 0;
    m_anOutSpan[channel] = 1000000;
}

void CParTypeV::OnDisplayUpStore(int part, int value, bool)
{
    // Item 16 fills both halves of a display part.
    if (value == 16)
        m_anDispLow[part] = 16;
}

void CParTypeV::SetItemString(int item, const QString& text, bool check)
{
    const CTypeVPlace place = Place(item);
    const CTypeVItem::EForm form = place ? place.pRow->eForm : CTypeVItem::EForm::Version;
    int d = 0;
    switch (form) {
    case CTypeVItem::EForm::InputScaled:
    case CTypeVItem::EForm::PointScaled:
        d = GetInputDecimals(0);
        SetItemValue(item, ParseFixedTimes(text, d, static_cast<int>(std::pow(10, 4 - d)), check), check);
        return;
    case CTypeVItem::EForm::OutputScaled:
        d = GetOutputDecimals();
        SetItemValue(item, ParseFixedTimes(text, d, static_cast<int>(std::pow(10, 4 - d)), check), check);
        return;
    case CTypeVItem::EForm::Fixed3:
        SetItemValue(item, ParseFixedTimes(text, 3, 10, check), check);
        return;
    case CTypeVItem::EForm::Fixed2:
        SetItemValue(item, ParseFixedTimes(text, 2, 100, check), check);
        return;
    case CTypeVItem::EForm::Integer:
        SetItemValue(item, ParseInteger(text, check), check);
        return;
    case CTypeVItem::EForm::UserUnit:
        if (check)
            SetUserUnit(text, false);
        else
            m_strUserUnit = text;
        return;
    case CTypeVItem::EForm::Model:
        m_strDevModel = text;
        return;
    default:
        // Any other row below the file's own keys takes a scaled number.
        if (item < kFirstHeadingItem)
            SetItemValue(item, ParseScaled(text, check), check);
        return;
    }
}

void CParTypeV::LoadItemString(int item, const QString& text)
{
    // The user unit leaves the general path because a file may hold escapes, which the rules for
    // typed text refuse.
    if (item == kUserUnitItem)
        SetUserUnit(text, true);
    else
        CParBase::LoadItemString(item, text);
}

// Besides digits and letters, the list has no space, backslash or tilde, so typed text can't
// contain an escape. The same string is shown in the error message.
QString CParTypeV::AllowedUserUnitCharacters()
{
    QString allowed;
    for (char c = '0'; c <= '9'; ++c)
        allowed += QLatin1Char(c);
    for (char c = 'A'; c <= 'Z'; ++c)
        allowed += QLatin1Char(c);
    for (char c = 'a'; c <= 'z'; ++c)
        allowed += QLatin1Char(c);
    static const int kPunctuation[] = {33, 34, 35, 36, 37,  38,  39, 40, 41, 61, 45, 43, 42, 94, 124,
                                       64, 96, 91, 93, 123, 125, 59, 58, 60, 62, 63, 95, 44, 46, 47};
    for (int code : kPunctuation)
        allowed += QChar(code);
    return allowed;
}

void CParTypeV::SetUserUnit(const QString& text, bool fromFile)
{
    static const QString allowed = AllowedUserUnitCharacters();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A file also holds the display form of what the device showed:
        // every printable character and the backslash escapes.
        const bool ok = fromFile ? (c.unicode() >= 32 && c.unicode() <= 126) : allowed.contains(c);
        if (ok)
            continue;
        // The character itself (with its code, for a blank or one that
        // shows as nothing), then the characters allowed.
        const QString code = QStringLiteral("%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
        throw CPrivateException(
            FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_USER_UNIT_WRONG_CHR")),
                              {QString(c), code, static_cast<int>(i + 1)}) +
            QLatin1Char('\n') +
            FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_INVALID_USER_UINT_CHR")), {allowed}));
    }
    const QString device = DecodeUserUnit(text, fromFile);
    // The limit is the editor's: a file holds whatever the device gave, and
    // a backup must restore it as it was.
    if (!fromFile && device.size() > 13)
        ThrowMessage("IDS_MSG_INVALID_CHARNUM_OVER");
    m_strUserUnit = EncodeUserUnit(device);
}

// Turns device characters into printable text that DecodeUserUnit can read back. A backslash is
// doubled, code 0x81 becomes \81, and the lone character 0xD0, the device's form of an empty unit,
// becomes an empty text.
QString CParTypeV::EncodeUserUnit(const QString& device)
{
    if (device.size() == 1 && device.at(0).unicode() == 0xD0)
        return {};
    QString display;
    for (const QChar c : device) {
        const char16_t u = c.unicode();
        if (u == '\\')
            display += QStringLiteral("\\\\");
        else if ((u & 0x80) || u < 32 || u == 127)
            // Control characters too: the display form is saved as one line
            // of a parameter file and must load again.
            display += QString::asprintf("\\%02x", u & 0xFF);
        else
            display += c;
    }
    return display;
}

QString CParTypeV::DecodeUserUnit(const QString& display, bool fromFile)
{
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    };
    QString device;
    const qsizetype n = display.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = display.at(i);
        if (c == QLatin1Char('\\')) {
            // The doubled backslash is tested before the hex form. Otherwise the text \\41, which
            // stands for a backslash followed by 41, could be taken for an escape.
            if (i + 1 < n && display.at(i + 1) == QLatin1Char('\\')) {
                device += c;
                ++i;
                continue;
            }
            // Two hex digits must follow within the text: \81 gives 8 * 16 + 1, which is 129.
            // Codes above 0x87 are refused with a message.
            if (i + 2 < n && hex(display.at(i + 1)) >= 0 && hex(display.at(i + 2)) >= 0) {
                const int code = hex(display.at(i + 1)) * 16 + hex(display.at(i + 2));
                if (code > 0x87)
                    ThrowMessage("IDS_MSG_INVALID_USER_SPECIAL_CHR");
                // A file brings only the device's special characters; what
                // stands for a control character there is not taken.
                if (!fromFile || code >= 0x80)
                    device += QChar(code);
                i += 2;
                continue;
            }
            // A backslash that starts neither form is kept as an ordinary character.
            device += c;
            continue;
        }
        if (c.unicode() >= 32 && c.unicode() <= 126)
            device += c;
    }
    // An empty unit is sent as the single character 0xD0, which EncodeUserUnit turns back into an
    // empty text.
    if (device.isEmpty())
        device = QString(QChar(0xD0));
    return device;
}

// Editing ---------------------------------------------------------------------------

int CParTypeV::GetEditKind(int item) const
{
    const CTypeVPlace place = Place(item);
    if (!place)
        return GetCatalogKind(item);
    const CTypeVItem& row = *place.pRow;
    const int t = place.nIndex;
    if (row.nChannelShift != CTypeVItem::kNoChannel) {
        const int channel = place.nIndex - row.nChannelShift;
        if (channel >= 0 && m_anChEnable[channel] == 0)
            return PARKIND_DISPLAY;
    }
    switch (row.eEdit) {
    case CTypeVItem::EEdit::Display:
        return PARKIND_DISPLAY;
    case CTypeVItem::EEdit::UserUnit:
        return m_nUnit == kUserUnitCode ? GetCatalogKind(item) : PARKIND_DISPLAY;
    case CTypeVItem::EEdit::AfterDisplayUp:
        // The lower item of a part follows its upper item (one before it).
        return GetItemValue(item - 1) == 16 ? PARKIND_DISPLAY : GetCatalogKind(item);
    case CTypeVItem::EEdit::TableSize:
        return m_anTableEnable[t] == 1 ? GetCatalogKind(item) : PARKIND_DISPLAY;
    case CTypeVItem::EEdit::TablePoint: {
        bool enabled = m_anTableEnable[t] == 1;
        if (t > 0)
            enabled = enabled && m_anChEnable[t - 1] == 1;
        return enabled && place.nInner < m_anTableSize[t] ? PARKIND_TEXT : PARKIND_DISPLAY;
    }
    case CTypeVItem::EEdit::WhileItemIs:
        return GetItemValue(row.nEditItem) == row.nEditValue ? GetCatalogKind(item) : PARKIND_DISPLAY;
    case CTypeVItem::EEdit::UnlessItemIs:
        return GetItemValue(row.nEditItem) != row.nEditValue ? GetCatalogKind(item) : PARKIND_DISPLAY;
    default:
        return GetCatalogKind(item);
    }
}

void CParTypeV::BeginEdit(int item, CParEdit* edit, QChar first)
{
    if (!edit || !edit->m_pWindows)
        return;
    IParEditorWindows* windows = edit->m_pWindows;
    const int kind = GetEditKind(item);
    if (kind == PARKIND_TEXT) {
        windows->HideListEditor();
        windows->ShowTextEditor(edit->m_rcCell, GetItemText(item), first);
    } else if (kind == PARKIND_LIST) {
        windows->HideTextEditor();
        const QStringList entries = CSettingEdit::ListEntries(*this, item);
        int selected = 0;
        const QString current = FormatItemValue(item, GetItemValue(item), true);
        for (qsizetype i = 1; i < entries.size(); ++i)
            if (entries.at(i) == current)
                selected = static_cast<int>(i);
        edit->m_rcCell.left -= 2;
        edit->m_rcCell.top -= 4;
        edit->m_rcCell.right += 2;
        windows->ShowListEditor(edit->m_rcCell, entries, selected);
    }
}

// Result 1 is a list choice and 2 is typed text; other results leave the set unchanged. Both paths
// ask for checks, so an exception can reach the caller.
void CParTypeV::ApplyEdit(int item, const CParEdit* edit)
{
    if (edit->m_nResult == 1)
        SetItemValue(item, edit->m_nSelect, true);
    else if (edit->m_nResult == 2)
        SetItemString(item, edit->m_strText, true);
}

// Limits, section button, progress ---------------------------------------------------

void CParTypeV::GetAdjustLimits(int, int* zeroMin, int* zeroMax, int* spanMin, int* spanMax) const
{
    *zeroMin = -50000;
    *zeroMax = 50000;
    *spanMin = 950000;
    *spanMax = 1050000;
}

void CParTypeV::CheckTestOutput(int value, int channel) const
{
    if (value >= -50000 && value <= 1050000)
        return;
    const int captionItem = OutputValueItem(channel >= 0 && channel <= 2 ? channel : 3);
    // The two texts are the bounds tested above, -50000 and 1050000, written out; they have to
    // change together.
    throw CPrivateException(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_OVER_RANGE")),
                                              {GetItemCaption(captionItem), "-5.00", "105.00"}));
}

QString CParTypeV::GetSectionButtonText(int section, int flag) const
{
    if (section >= 6 && section <= 10 && flag == 0)
        return LangText(QStringLiteral("IDS_UTILITY_TABLE_FILE"));
    return {};
}

// The button follows the editing rule of the table points: section 8 is table 2, so it needs that
// table enabled and channel 1 switched on.
bool CParTypeV::HasSectionButton(int section, int flag) const
{
    if (flag != 0 || section < 6 || section > 10)
        return false;
    const int t = section - 6;
    if (m_anTableEnable[t] != 1)
        return false;
    return t == 0 || m_anChEnable[t - 1] == 1;
}

void CParTypeV::OnSectionButton(ITableEditor* parent, int section, int flag)
{
    if (!parent || flag != 0 || section < 6 || section > 10)
        return;
    const int t = section - 6;
    // The device may report any size; never copy outside the table.
    const int count = std::clamp(m_anTableSize[t], 0, kPoints);
    std::vector<double> x(m_anTableX[t], m_anTableX[t] + count);
    std::vector<double> y(m_anTableY[t], m_anTableY[t] + count);
    // The editor works on copies, so a cancelled edit leaves the table as it was.
    if (!parent->EditTable(t, x, y))
        return;
    // The shortest of the two lists and kPoints decides the size, so unequal lists can't leave an
    // X without its Y or write past the arrays.
    const int n = static_cast<int>(std::min<size_t>({x.size(), y.size(), static_cast<size_t>(kPoints)}));
    m_anTableSize[t] = n;
    // The comparisons are negated so that a NaN fails the first one and becomes -50000; converting
    // it to int would be undefined. Fractions are cut off toward zero.
    auto toPoint = [](double v) {
        if (!(v >= -50000.0))
            return -50000;
        if (!(v <= 1050000.0))
            return 1050000;
        return static_cast<int>(v);
    };
    // Points behind the new size are set to 0, so no old values stay behind a table that became
    // shorter.
    for (int p = 0; p < kPoints; ++p) {
        m_anTableX[t][p] = p < n ? toPoint(x[p]) : 0;
        m_anTableY[t][p] = p < n ? toPoint(y[p]) : 0;
    }
}

void CParTypeV::StepProgress()
{
    ++m_nProgressDone;
    PublishProgress();
}

void CParTypeV::PublishProgress()
{
    if (m_pProgressSink)
        m_pProgressSink->Set(m_nProgressDone, m_nProgressTotal);
}

// A total of 0 reports 0 instead of dividing by it. The product is formed in 64 bits so that it
// can't overflow, and more steps than planned still report 100.
int CParTypeV::GetProgress() const
{
    if (m_nProgressTotal <= 0)
        return 0;
    const long long p = static_cast<long long>(m_nProgressDone) * 100 / m_nProgressTotal;
    return p > 100 ? 100 : static_cast<int>(p);
}

void CParTypeV::ResetProgress()
{
    m_nProgressDone = 0;
    PublishProgress();
}

void CParTypeV::SetProgressTotal(int selection)
{
    if (selection == -1) {
        m_nProgressTotal = CountWalkedRows();
    } else if (selection >= 0 && selection <= 9) {
        m_nProgressTotal = GetItemCount(selection);
    } else {
        int total = 0;
        if (selection & kAllChannels)
            for (int section = 0; section <= 10; ++section)
                if (IsSectionSelected(selection, section, false))
                    total += GetItemCount(section);
        m_nProgressTotal = total;
    }
    PublishProgress();
}

// Parameter file -------------------------------------------------------------------

void CParTypeV::SaveFile(const QString& path) const
{
    SaveRows(path, true);
}

void CParTypeV::LoadFile(const QString& path)
{
    CProfileFile file;
    file.Read(path);
    // The model is checked before the first item loads, so an exception from it leaves the set's
    // values as they were.
    CheckFileModel(file);
    // The input type first, so the scale pair is tested against its range;
    // the 100 % end is raised to the widest value before the 0 % end loads.
    LoadItem(file, kInputTypeItem);
    // If the walk meets the input type again, OnInputTypeStore sees no change and keeps the scales
    // already loaded.
    WalkRows([&](int item) {
        if (item == kInputScaleLowItem)
            m_nInScale100 = MapValue(m_mapInMax, m_nInType);
        LoadItem(file, item);
    });
}
