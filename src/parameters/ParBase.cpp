/*
 * Holds the behaviour the device types share: walking the rows, saving and loading them as a
 * parameter file, and answering for live values, with defaults a type can override. Saving,
 * loading and the list of untransferred rows go through WalkRows, which takes its sections and
 * item numbers from the type's GetItemCount and GetItemId. Values leave and enter as text through
 * GetItemString and LoadItemString. The marks in m_nLiveRead decide whether a stored live number
 * counts as read.
 */
#include "parameters/ParBase.h"

#include "language/ResourceDatabase.h"
#include "parameters/ValueConversion.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"
#include "platform/ProfileFile.h"

#include <limits>

ITableEditor::~ITableEditor() = default;

void ThrowMessage(const char* key)
{
    throw CPrivateException(LangMessage(QString::fromLatin1(key)));
}

CParBase::CParBase(const PARITEM* catalogue, const QString& model) : m_pCatalogue(catalogue), m_strModel(model)
{
}

// A copy takes the live marks and the status and error words, but neither the progress sink nor
// m_pollKnown; both start at their defaults, so a copy claims nothing as already known to a poll.
CParBase::CParBase(const CParBase& other)
    : m_nType(other.m_nType), m_pCatalogue(other.m_pCatalogue), m_bDeviceSide(other.m_bDeviceSide),
      m_strModel(other.m_strModel), m_nLiveRead(other.m_nLiveRead)
{
    std::copy(std::begin(other.m_anStatus), std::end(other.m_anStatus), m_anStatus);
    std::copy(std::begin(other.m_anError), std::end(other.m_anError), m_anError);
}

CParBase::~CParBase() = default;

QString CParBase::GetItemText(int) const
{
    return {};
}

QString CParBase::FormatItemValue(int, int, bool) const
{
    return {};
}

bool CParBase::HasSectionButton(int, int) const
{
    return true;
}

LIVEREADING CParBase::GetLiveReading(int) const
{
    return {};
}

LIVEREADING CParBase::OutputReading(int channel) const
{
    // The bound matters because the item numbers run on: channel 4 would give item 60005, which is
    // the sensor resistance and no output.
    if (channel < 0 || channel >= LiveOutputCount())
        return {};
    return GetLiveReading(OutputValueItem(channel));
}

QString LIVEREADING::ValueText() const
{
    return FormatScaled(nValue, nDecimals);
}

QString LIVEREADING::PercentText() const
{
    return FormatScaled(nPercent, 2);
}

void CParBase::ForgetLiveValues()
{
    // Only the marks go; the numbers last read stay stored but no longer count as read.
    m_nLiveRead = 0;
}

int CParBase::LiveOutputCount() const
{
    return 0;
}

bool CParBase::IsOutputShown(int channel) const
{
    // The range is tested before the mark is built, since channel 4 would shift to bit 20, the
    // mark of output 0's range.
    return channel >= 0 && channel < LiveOutputCount() && HasLive(LiveOutput(channel));
}

void CParBase::GetInputRangeItems(int* low, int* high) const
{
    *low = 51;
    *high = 52;
}

bool CParBase::HasLiveInputRange() const
{
    return HasLive(kLiveInputRange);
}

QString CParBase::GetSectionTitle(int section) const
{
    return LangText(QStringLiteral("IDS_SEC%1").arg(section + 1));
}

int CParBase::CountSettingSections() const
{
    int count = 0;
    // The count doubles as the section index: with rows in sections 0 to 2 and none in 3, the
    // result is 3.
    while (GetItemCount(count) > 0)
        ++count;
    return count;
}

int CParBase::GetStatusWord(int index) const
{
    return index >= 0 && index < 4 ? m_anStatus[index] : 0;
}

int CParBase::GetErrorWord(int index) const
{
    return index >= 0 && index < 4 ? m_anError[index] : 0;
}

int CParBase::GetInputDecimals(int) const
{
    return 3;
}

int CParBase::GetOutputDecimals() const
{
    return 3;
}

void CParBase::LoadItemString(int item, const QString& text)
{
    SetItemString(item, text, true);
}

bool CParBase::IsRowInUse(int) const
{
    return true;
}

bool CParBase::IsTransferred(int) const
{
    return true;
}

QString CParBase::ShownValue(int item) const
{
    // The not-read text applies to a device's set alone; a file's set goes on to HoldsValue, which
    // is true for every row of it.
    if (m_bDeviceSide && !IsLiveRowRead(item))
        return LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_NOT_READ"));
    return HoldsValue(item) ? FormatItemValue(item, GetItemValue(item), true) : QString();
}

bool CParBase::IsLiveRowRead(int) const
{
    return true;
}

std::vector<int> CParBase::UntransferredRows() const
{
    std::vector<int> rows;
    WalkRows([&](int item) {
        if (GetCatalogKind(item) != PARKIND_HEADING && !IsTransferred(item))
            rows.push_back(item);
    });
    return rows;
}

int CParBase::FindCatalogIndex(int item) const
{
    return ::FindCatalogIndex(m_pCatalogue, item);
}

int CParBase::CountSectionItems(int section) const
{
    return ::CountSectionItems(m_pCatalogue, section);
}

int CParBase::GetSectionItem(int section, int index) const
{
    return ::GetSectionItem(m_pCatalogue, section, index);
}

int CParBase::GetCatalogKind(int item) const
{
    const int index = FindCatalogIndex(item);
    // A row the catalogue does not know is not editable.
    return index < 0 ? PARKIND_DISPLAY : m_pCatalogue[index].nKind;
}

QString CParBase::GetCatalogCaption(int item) const
{
    const int index = FindCatalogIndex(item);
    if (index < 0)
        return {};
    return LangParameterText(QStringLiteral("PARAMETER"), QString::fromLatin1(m_pCatalogue[index].strCaption));
}

void CParBase::WalkRows(const std::function<void(int item)>& visit) const
{
    // The first section without rows ends the walk, so a type that returns 0 for one section hides
    // the later ones too, from saving and loading as well.
    for (int section = 0;; ++section) {
        const int count = GetItemCount(section);
        if (count <= 0)
            return;
        for (int i = 0; i < count; ++i)
            visit(GetItemId(section, i));
    }
}

int CParBase::CountWalkedRows() const
{
    int rows = 0;
    for (int section = 0;; ++section) {
        const int count = GetItemCount(section);
        if (count <= 0)
            return rows;
        rows += count;
    }
}

void CParBase::SaveFile(const QString& path) const
{
    // No model code goes into this file, and LoadFile below does not ask for one either.
    SaveRows(path, false);
}

void CParBase::SaveRows(const QString& path, bool withModel) const
{
    QString error;
    // WriteRows reports a failure by its return value; here it becomes an exception naming the
    // path and the reason.
    if (!WriteRows(path, withModel, &error))
        throw CPrivateException(
            FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_SAVE_PAR_FAILED")), {path, error}));
}

bool CParBase::WriteParameterFile(const QString& path, QString* error) const
{
    return WriteRows(path, true, error);
}

bool CParBase::WriteRows(const QString& path, bool withModel, QString* error) const
{
    CProfileFile file;
    WalkRows(
        [&](int item) { file.Write(QStringLiteral("SETTING"), QStringLiteral("P%1").arg(item), GetItemString(item)); });
    if (withModel)
        file.Write(QStringLiteral("HEAD"), QStringLiteral("MODEL"), m_strModel);
    return file.Save(path, error);
}

void CParBase::LoadFile(const QString& path)
{
    CProfileFile file;
    file.Read(path);
    // Rows are stored one by one in walk order, so when one throws, the rows before it keep their
    // loaded values. A type whose rows limit each other needs an order of its own.
    WalkRows([&](int item) { LoadItem(file, item); });
}

void CParBase::LoadItem(const CProfileFile& file, int item)
{
    // The user unit is the device's own text, whole in the file however
    // long the device made it; every other value is a number.
    const int limit = item == kUserUnitItem ? std::numeric_limits<int>::max() : 510;
    // The carriage return is the default handed back for a missing key, which tells it from a key
    // whose value is empty.
    const QString value =
        file.GetString(QStringLiteral("SETTING"), QStringLiteral("P%1").arg(item), QStringLiteral("\r"), limit);
    // This throw lies outside the try block, so a missing key is reported as a different model,
    // without key and line.
    if (value.startsWith(QLatin1Char('\r')))
        ThrowMessage("IDS_MSG_LOAD_PAR_DIF_MODEL");
    try {
        LoadItemString(item, value);
    } catch (const CException& e) {
        // Which value of the file it is, so that it can be found and mended.
        const QString key = QStringLiteral("P%1").arg(item);
        throw CPrivateException(
            FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_LOAD_PAR_AT_LINE")),
                              {key, file.LineOf(QStringLiteral("SETTING"), key), e.GetErrorText()}));
    }
}

void CParBase::CheckFileModel(const CProfileFile& file) const
{
    if (file.GetString(QStringLiteral("HEAD"), QStringLiteral("MODEL"), QString(), 30) != m_strModel)
        ThrowMessage("IDS_MSG_LOAD_PAR_DIF_MODEL");
}
