/*
 * Runs a row's edit without widgets. For opening, a recorder stands in for the editor windows and
 * keeps what the set's BeginEdit shows; for ending, a CParEdit filled in by hand goes to the set's
 * ApplyEdit. Each call builds its own CParEdit, so nothing is carried here from an opening to an
 * ending.
 */
#include "parameters/SettingEdit.h"

#include "parameters/Catalogue.h"
#include "parameters/ParBase.h"

namespace
{
// Takes down what the set would show in the pane's editors.
class CEditorRecorder : public IParEditorWindows
{
public:
    void ShowTextEditor(const CParRect&, const QString& text, QChar) override
    {
        m_eEditor = CSettingEdit::EEditor::Text;
        m_strText = text;
    }
    void HideTextEditor() override {}
    void ShowListEditor(const CParRect&, const QStringList& entries, int) override
    {
        m_eEditor = CSettingEdit::EEditor::List;
        m_listEntries = entries;
    }
    void HideListEditor() override {}
    bool OutcomeOf(CObservable*, Outcome*) const override { return false; }

    // Stays None when BeginEdit shows no editor, which is how Open reports a row without one.
    CSettingEdit::EEditor m_eEditor = CSettingEdit::EEditor::None;
    QString m_strText;
    QStringList m_listEntries;
};
} // namespace

CSettingEdit::EEditor CSettingEdit::Open(CParBase& set, int item, QString* text, QStringList* entries)
{
    CEditorRecorder recorder;
    CParEdit edit(&recorder);
    set.BeginEdit(item, &edit, QChar());
    if (text)
        *text = recorder.m_strText;
    if (entries)
        *entries = recorder.m_listEntries;
    return recorder.m_eEditor;
}

CSettingEdit::EEditor CSettingEdit::Kind(const CParBase& set, int item)
{
    const int kind = set.GetEditKind(item);
    return kind == PARKIND_TEXT ? EEditor::Text : kind == PARKIND_LIST ? EEditor::List : EEditor::None;
}

QString CSettingEdit::EditorText(CParBase& set, int item)
{
    QString text;
    QStringList entries;
    // The row's value serves as the index into the entries; value() gives an empty text when it
    // lies outside the list.
    if (Open(set, item, &text, &entries) == EEditor::List)
        return entries.value(set.GetItemValue(item));
    return text;
}

QStringList CSettingEdit::ListEntries(const CParBase& set, int item)
{
    QStringList entries;
    // The bound ends the loop for a row that has a text for every value, so at most 1000 entries
    // come back.
    for (int i = 0; i < 1000; ++i) {
        const QString text = set.FormatItemValue(item, i, false);
        if (text.isEmpty())
            break;
        entries << text;
    }
    return entries;
}

void CSettingEdit::Choose(CParBase& set, int item, int index)
{
    CParEdit edit;
    // Result 1 goes with a selected index, result 2 (in Type) with a typed text.
    edit.m_nResult = 1;
    edit.m_nSelect = index;
    set.ApplyEdit(item, &edit);
}

void CSettingEdit::Type(CParBase& set, int item, const QString& text)
{
    CParEdit edit;
    edit.m_nResult = 2;
    edit.m_strText = text;
    set.ApplyEdit(item, &edit);
}
