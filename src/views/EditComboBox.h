#pragma once

#include "platform/Observer.h"

#include <QComboBox>

// The in-place list editor of a parameter list: a drop-down list that is
// opened at once. Choosing an entry accepts it; closing the list without a
// choice, or losing the focus while shown, drops the edit. Either way the
// editor hides and tells its observer (the list's CParEdit).
class CEditComboBox : public QComboBox, public CObservable
{
    Q_OBJECT
public:
    explicit CEditComboBox(QWidget* parent = nullptr);

    // Shows the list with entries, entry selected chosen, dropped down and
    // with the focus.
    void Open(const QStringList& entries, int selected);

    void hidePopup() override;

    bool m_bAccepted = false;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void End(bool accepted);

    unsigned m_nOpening = 0; // counts the openings, so a late close of one cannot end the next
};

// The list editor meant for entries with pictures. No row of the parameter
// sets opens it; it is created hidden with the others and behaves as the
// plain list editor.
class CEditBitmapComboBox : public CEditComboBox
{
    Q_OBJECT
public:
    explicit CEditBitmapComboBox(QWidget* parent = nullptr);
};
