#pragma once

#include "parameters/ParEdit.h"

class CEditText;
class CEditComboBox;
class CEditBitmapComboBox;
class QWidget;

// The three in-place editor windows of one parameter list, as the
// parameter sets drive them through CParEdit: the text editor (id 10000),
// the list editor (10001) and the list editor with pictures (10002).
class CParEditorWindows : public IParEditorWindows
{
public:
    // Creates the editors as hidden children of parent, with its font, and
    // makes observer (the list's CParEdit) their observer.
    void CreateEditors(QWidget* parent, CObserver* observer);

    // Hides all three without any notification (scrolling, Escape, a hidden
    // page); the open edit is simply dropped.
    void HideAll();
    bool IsAnyVisible() const;

    void ShowTextEditor(const CParRect& cell, const QString& text, QChar first) override;
    void HideTextEditor() override;
    void ShowListEditor(const CParRect& cell, const QStringList& entries, int selected) override;
    void HideListEditor() override;
    bool OutcomeOf(CObservable* subject, Outcome* outcome) const override;

    CEditText* m_pTextEdit = nullptr;
    CEditComboBox* m_pComboEdit = nullptr;
    CEditBitmapComboBox* m_pBitmapComboEdit = nullptr;
};
