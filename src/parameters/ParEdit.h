#pragma once

#include "platform/Observer.h"

#include <QChar>
#include <QRect>
#include <QString>
#include <QStringList>

// Rectangle of a list cell as left, top, right, bottom.
struct CParRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CParRect&) const = default;
};

// The three in-place editor windows of a parameter list, as a parameter set
// drives them. The views implement it; the parameter sets need no widgets.
class IParEditorWindows
{
public:
    virtual ~IParEditorWindows();

    // Text editor on cell with text, all of it selected, caret in view and
    // the focus; a first character other than 0 is then typed into it.
    virtual void ShowTextEditor(const CParRect& cell, const QString& text, QChar first) = 0;
    virtual void HideTextEditor() = 0;
    // List editor on cell with entries, entry selected chosen, the list
    // dropped down and the focus.
    virtual void ShowListEditor(const CParRect& cell, const QStringList& entries, int selected) = 0;
    virtual void HideListEditor() = 0;

    // How the edit of subject (one of the editors) ended. Returns false when
    // subject is none of the editors.
    struct Outcome
    {
        bool bList = false; // a list editor (else the text editor) ended
        int nResult = 0;    // 0 dropped, 1 list choice accepted, 2 text accepted
        int nSelect = -1;
        QString strText;
        int nMove = 0; // 0 none, 1 Down arrow, 2 Up arrow
    };
    virtual bool OutcomeOf(CObservable* subject, Outcome* outcome) const = 0;
};

// One in-place edit between the editor windows and the parameter set:
// which editor the set opens (BeginEdit) and how the edit ended (ApplyEdit).
class CParEdit : public CObserver, public CObservable
{
public:
    explicit CParEdit(IParEditorWindows* windows = nullptr);
    ~CParEdit() override;

    // Records how the edit of an editor ended and tells the observers (the
    // list); notifications of anything but the editors are ignored.
    void Update(CObservable* subject) override;

    int m_nResult = 0;
    int m_nSelect = 0;
    QString m_strText;
    int m_nMove = 0;
    CParRect m_rcCell;
    IParEditorWindows* m_pWindows = nullptr;
};
