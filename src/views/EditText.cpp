#include "views/EditText.h"

#include <QFocusEvent>
#include <QKeyEvent>

CEditText::CEditText(QWidget* parent) : QLineEdit(parent)
{
}

void CEditText::End(bool accepted, int move)
{
    m_bAccepted = accepted;
    m_nMove = move;
    NotifyObservers();
}

void CEditText::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A context menu or another application taking the window's focus for
    // a while is no reason to throw the typed text away.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (!isVisible())
        return;
    hide();
    End(false, 0);
}

void CEditText::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        End(true, 0);
        return;
    case Qt::Key_Down:
        e->accept();
        End(true, 1);
        return;
    case Qt::Key_Up:
        e->accept();
        End(true, 2);
        return;
    case Qt::Key_Escape:
        // The page closes the editor.
        e->ignore();
        return;
    default:
        QLineEdit::keyPressEvent(e);
    }
}
