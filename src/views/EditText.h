#pragma once

#include "platform/Observer.h"

#include <QLineEdit>

// The in-place text editor of a parameter list. Enter, Down and Up accept
// the text (Down and Up also ask the list to move to the next or previous
// row); losing the focus while shown drops it. Either way it tells its
// observer (the list's CParEdit), which reads m_bAccepted and m_nMove.
class CEditText : public QLineEdit, public CObservable
{
    Q_OBJECT
public:
    explicit CEditText(QWidget* parent = nullptr);

    bool m_bAccepted = false;
    int m_nMove = 0; // 0 none, 1 Down arrow, 2 Up arrow

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void End(bool accepted, int move);
};
