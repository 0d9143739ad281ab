/*
 * Lists a set's settings and resolves column names to positions in that list. The constructor
 * walks the sections once, then fills the name hash from the keys first and the captions after.
 * Find only looks up that hash, while Entries fills its own cache on demand. CTextsIn switches the
 * thread's texts for the English names and lists.
 */
#include "parameters/SettingIndex.h"

#include "language/ResourceDatabase.h"
#include "parameters/Catalogue.h"
#include "parameters/ParBase.h"
#include "parameters/SettingEdit.h"

CTextsIn::CTextsIn(const CResourceDatabase* db) : m_pKept(nullptr), m_bSwapped(db != nullptr)
{
    if (m_bSwapped)
        m_pKept = SetThreadTexts(db);
}

// Puts back the texts found at construction, so nested objects must end in reverse order, as
// scopes do.
CTextsIn::~CTextsIn()
{
    if (m_bSwapped)
        SetThreadTexts(m_pKept);
}

CSettingIndex::CSettingIndex(const CParBase& set, const CResourceDatabase* english) : m_pEnglish(english)
{
    auto column = [&](int section, int item) {
        return set.GetSectionTitle(section) + QLatin1Char('/') + set.GetItemCaption(item);
    };
    // The first section without rows ends the walk.
    for (int section = 0; set.GetItemCount(section) > 0; ++section) {
        for (int i = 0; i < set.GetItemCount(section); ++i) {
            const int item = set.GetItemId(section, i);
            if (item >= CParBase::kLiveInputItem || set.GetCatalogKind(item) == PARKIND_HEADING)
                continue;
            SETTINGNAME name;
            name.nItem = item;
            name.nSection = section;
            name.strKey = QStringLiteral("P%1").arg(item);
            name.strSection = set.GetSectionTitle(section);
            name.strCaption = set.GetItemCaption(item);
            name.strColumn = column(section, item);
            {
                // The same lambda now words its texts in English; with a null english both names
                // come out equal and the second is not added below.
                const CTextsIn texts(english);
                name.strEnglishColumn = column(section, item);
            }
            // Taken before the push, so the size is the new setting's position.
            m_hashItems.insert(item, static_cast<int>(m_vecSettings.size()));
            m_vecSettings.push_back(name);
        }
    }
    for (int index = 0; index < static_cast<int>(m_vecSettings.size()); ++index) {
        const SETTINGNAME& name = m_vecSettings[index];
        m_hashNames.insert(NameKey(name.strKey), index);
    }
    // A caption's name never hides a key.
    for (int index = 0; index < static_cast<int>(m_vecSettings.size()); ++index) {
        AddName(m_vecSettings[index].strColumn, index);
        if (m_vecSettings[index].strEnglishColumn != m_vecSettings[index].strColumn)
            AddName(m_vecSettings[index].strEnglishColumn, index);
    }
}

// Blanks are removed altogether: " Input/Input  scale 0%" becomes "input/inputscale0%".
QString CSettingIndex::NameKey(const QString& name)
{
    QString key = name.simplified().toCaseFolded();
    key.remove(QLatin1Char(' '));
    return key;
}

// If settings 4 and 9 share a caption name, the second call turns the entry into kAmbiguous, and
// it stays so for a third. A name equal to the holder's own key is left alone.
void CSettingIndex::AddName(const QString& name, int index)
{
    const QString key = NameKey(name);
    const auto at = m_hashNames.find(key);
    if (at == m_hashNames.end())
        m_hashNames.insert(key, index);
    else if (at.value() >= 0 && at.value() != index && key != NameKey(m_vecSettings[at.value()].strKey))
        at.value() = kAmbiguous;
}

int CSettingIndex::Find(const QString& column) const
{
    return m_hashNames.value(NameKey(column), kNone);
}

const QStringList& CSettingIndex::Entries(const CParBase& set, int item, bool english) const
{
    // Two slots per item: 51 gives 102 for the run's language and 103 for English.
    const qint64 key = static_cast<qint64>(item) * 2 + (english ? 1 : 0);
    auto at = m_hashEntries.find(key);
    if (at == m_hashEntries.end()) {
        const CTextsIn texts(english ? m_pEnglish : nullptr);
        at = m_hashEntries.insert(key, CSettingEdit::ListEntries(set, item));
    }
    // The reference points into the hash, and a later insertion may move its values: use or copy
    // the list before asking for another.
    return at.value();
}

int CSettingIndex::IndexOf(int item) const
{
    return m_hashItems.value(item, kNone);
}
