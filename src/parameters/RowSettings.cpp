#include "parameters/RowSettings.h"

#include "language/ResourceDatabase.h"
#include "parameters/Catalogue.h"
#include "parameters/ParBase.h"
#include "parameters/SettingEdit.h"
#include "parameters/SettingIndex.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"

#include <QHash>

#include <algorithm>
#include <memory>

namespace
{
// The message texts and captions of one call, each looked up once: a plan
// whose every cell is refused words thousands of reasons.
class CRowTexts
{
public:
    explicit CRowTexts(const CSettingIndex& index) : m_index(index) {}

    QString Message(const char* key, std::initializer_list<CFormatArg> args)
    {
        auto at = m_hashTexts.find(key);
        if (at == m_hashTexts.end())
            at = m_hashTexts.insert(key, LangMessage(QString::fromLatin1(key)));
        return FormatMessageText(at.value(), args);
    }
    QString Caption(const CParBase& set, int item) const
    {
        const int setting = m_index.IndexOf(item);
        return setting >= 0 ? m_index.Settings()[static_cast<size_t>(setting)].strCaption : set.GetItemCaption(item);
    }

private:
    const CSettingIndex& m_index;
    QHash<const char*, QString> m_hashTexts;
};

// The list row whose choice bounds a range row: the input type of the input
// scale, an output's type of its range.
int BoundingRow(const CParBase& set, int item)
{
    int bound = -1;
    if (item == CParBase::kInputScaleLowItem || item == CParBase::kInputScaleHighItem)
        bound = CParBase::kInputTypeItem;
    for (int k = 0; k < 4; ++k)
        if (item == CParBase::OutputRangeLowItem(k) || item == CParBase::OutputRangeHighItem(k))
            bound = CParBase::OutputTypeItem(k);
    return bound >= 0 && set.FindCatalogIndex(bound) >= 0 ? bound : -1;
}

// The entry of a list whose text is text, in the run's language or else in
// English; -1 when there is none.
int FindEntry(const CParBase& set, const CSettingIndex& index, int item, const QString& text)
{
    const QString wanted = text.simplified();
    auto find = [&](const QStringList& list) {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list.at(i).simplified().compare(wanted, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    };
    const int at = find(index.Entries(set, item, false));
    return at >= 0 || !index.English() ? at : find(index.Entries(set, item, true));
}

// One value through the pane's edit of its row.
void ApplyOne(CParBase& set, const CSettingIndex& index, CRowTexts& texts, int item, const SETTINGVALUE& value)
{
    const CSettingEdit::EEditor editor = CSettingEdit::Kind(set, item);
    if (editor == CSettingEdit::EEditor::None) {
        // Shown without an editor: only what it holds already is no edit.
        bool same = false;
        if (!value.bByKey && set.GetCatalogKind(item) == PARKIND_LIST) {
            const int entry = FindEntry(set, index, item, value.strText);
            same = entry >= 0 && entry == set.GetItemValue(item);
        } else if (value.strText == (value.bByKey ? set.GetItemString(item) : set.GetItemText(item))) {
            same = true; // as it is written: no need to read it
        } else {
            const std::unique_ptr<CParBase> trial = set.Clone();
            try {
                if (value.bByKey)
                    trial->LoadItemString(item, value.strText);
                else
                    trial->SetItemString(item, value.strText, true);
                same = trial->GetItemString(item) == set.GetItemString(item);
            } catch (const CException&) {
            }
        }
        if (!same)
            throw CPrivateException(texts.Message("IDS_MSG_PLAN_NOT_EDITABLE", {texts.Caption(set, item)}));
        return;
    }
    if (editor == CSettingEdit::EEditor::Text) {
        if (value.bByKey)
            set.LoadItemString(item, value.strText);
        else
            CSettingEdit::Type(set, item, value.strText);
        return;
    }
    const QStringList& entries = index.Entries(set, item, false);
    int entry = -1;
    if (value.bByKey) {
        // The file's number of the entry, read as a file is read.
        const std::unique_ptr<CParBase> trial = set.Clone();
        trial->LoadItemString(item, value.strText);
        entry = trial->GetItemValue(item);
        if (entry < 0 || entry >= entries.size())
            throw CPrivateException(texts.Message("IDS_MSG_PLAN_NO_ENTRY_NUMBER",
                                                  {texts.Caption(set, item), static_cast<int>(entries.size()) - 1}));
    } else {
        entry = FindEntry(set, index, item, value.strText);
        if (entry < 0)
            throw CPrivateException(texts.Message("IDS_MSG_PLAN_NO_ENTRY",
                                                  {texts.Caption(set, item), entries.join(QStringLiteral(" | "))}));
    }
    CSettingEdit::Choose(set, item, entry);
}
} // namespace

std::vector<SETTINGFAULT> ApplySettings(CParBase& set, const CSettingIndex& index,
                                        const std::vector<SETTINGVALUE>& values, std::vector<int>* applied)
{
    const auto& settings = index.Settings();
    auto itemOf = [&](const SETTINGVALUE& v) { return settings.at(static_cast<size_t>(v.nSetting)).nItem; };
    std::vector<const SETTINGVALUE*> pending;
    pending.reserve(values.size());
    for (const SETTINGVALUE& v : values)
        pending.push_back(&v);
    std::stable_sort(pending.begin(), pending.end(), [&](const SETTINGVALUE* a, const SETTINGVALUE* b) {
        const bool aList = set.GetCatalogKind(itemOf(*a)) == PARKIND_LIST;
        const bool bList = set.GetCatalogKind(itemOf(*b)) == PARKIND_LIST;
        if (aList != bList)
            return aList;
        return a->nSetting < b->nSetting;
    });

    CRowTexts texts(index);
    std::vector<SETTINGFAULT> faults;
    for (int pass = 0; pass < kSettingPasses && !pending.empty(); ++pass) {
        std::vector<const SETTINGVALUE*> refused;
        faults.clear();
        for (const SETTINGVALUE* v : pending) {
            const int item = itemOf(*v);
            try {
                ApplyOne(set, index, texts, item, *v);
                if (applied)
                    applied->push_back(item);
            } catch (const CException& e) {
                QString reason = texts.Message("IDS_MSG_PLAN_VALUE_REFUSED", {v->strText, e.GetErrorText()});
                // The type a range follows, unless the value is no number.
                const bool parsed = e.GetErrorText() != texts.Message("IDS_ERROR_INVALID_INPUT_VALUE", {}) &&
                                    e.GetErrorText() != texts.Message("IDS_ERROR_INVALID_INPUT_INT_VALUE", {});
                if (const int bound = BoundingRow(set, item); bound >= 0 && parsed)
                    reason +=
                        QLatin1Char(' ') + texts.Message("IDS_MSG_PLAN_RANGE_OF",
                                                         {texts.Caption(set, bound),
                                                          set.FormatItemValue(bound, set.GetItemValue(bound), false)});
                faults.push_back(SETTINGFAULT{v->nTag, reason});
                refused.push_back(v);
            }
        }
        // Nothing more went in: trying again changes nothing.
        if (refused.size() == pending.size())
            break;
        pending = std::move(refused);
    }
    return faults;
}
