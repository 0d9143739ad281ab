/*
 * Copies how an in-place edit ended into the public fields first and notifies afterwards, so
 * observers find the finished result there.
 */
#include "parameters/ParEdit.h"

IParEditorWindows::~IParEditorWindows() = default;

CParEdit::CParEdit(IParEditorWindows* windows) : m_pWindows(windows)
{
}

CParEdit::~CParEdit() = default;

void CParEdit::Update(CObservable* subject)
{
    IParEditorWindows::Outcome outcome;
    if (!m_pWindows || !m_pWindows->OutcomeOf(subject, &outcome))
        return;
    m_nResult = outcome.nResult;
    // A list edit leaves m_strText untouched.
    if (outcome.bList) {
        m_nSelect = outcome.nSelect;
        m_nMove = 0;
    } else {
        m_strText = outcome.strText;
        m_nMove = outcome.nMove;
    }
    NotifyObservers();
}
