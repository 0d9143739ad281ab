/*
 * Positions, opens and hides the in-place editors of one list and translates what they report.
 * CreateEditors has to run first; until then the pointers are null and the other methods do
 * nothing or return false. After a Show call the edit runs inside the editor widget, which
 * notifies the observer when it ends, and OutcomeOf then turns that sender into an Outcome read
 * from the widget's current state.
 */
#include "views/ParEditorWindows.h"

#include "views/EditComboBox.h"
#include "views/EditText.h"
#include "widgets/DialogTemplate.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace
{
QRect CellRect(const CParRect& cell)
{
    // The cell's right and bottom lie just outside it, while QRect's corner points lie inside:
    // left 10 and right 110 become pixels 10 to 109, a width of 100.
    return QRect(QPoint(cell.left, cell.top), QPoint(cell.right - 1, cell.bottom - 1));
}
} // namespace

void CParEditorWindows::CreateEditors(QWidget* parent, CObserver* observer)
{
    m_pTextEdit = new CEditText(parent);
    m_pComboEdit = new CEditComboBox(parent);
    m_pBitmapComboEdit = new CEditBitmapComboBox(parent);
    const int ids[] = {10000, 10001, 10002};
    QWidget* editors[] = {m_pTextEdit, m_pComboEdit, m_pBitmapComboEdit};
    for (int i = 0; i < 3; ++i) {
        SetControlId(editors[i], ids[i]);
        editors[i]->setGeometry(0, 0, 100, 100);
        editors[i]->hide();
    }
    m_pTextEdit->AddObserver(observer);
    m_pComboEdit->AddObserver(observer);
    m_pBitmapComboEdit->AddObserver(observer);
}

void CParEditorWindows::HideAll()
{
    // Once hidden, the editors ignore a loss of focus, so nothing is reported to the observer.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pTextEdit, m_pComboEdit, m_pBitmapComboEdit})
        if (w)
            w->hide();
}

bool CParEditorWindows::IsAnyVisible() const
{
    for (const QWidget* w : std::initializer_list<const QWidget*>{m_pTextEdit, m_pComboEdit, m_pBitmapComboEdit})
        if (w && w->isVisible())
            return true;
    return false;
}

void CParEditorWindows::ShowTextEditor(const CParRect& cell, const QString& text, QChar first)
{
    if (!m_pTextEdit)
        return;
    m_pTextEdit->setGeometry(CellRect(cell));
    m_pTextEdit->setText(text);
    m_pTextEdit->show();
    m_pTextEdit->raise();
    m_pTextEdit->selectAll();
    m_pTextEdit->setFocus(Qt::OtherFocusReason);
    if (!first.isNull()) {
        // Typed into the editor, so it replaces the selected old text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(first));
        QCoreApplication::sendEvent(m_pTextEdit, &press);
    }
}

void CParEditorWindows::HideTextEditor()
{
    if (m_pTextEdit)
        m_pTextEdit->hide();
}

void CParEditorWindows::ShowListEditor(const CParRect& cell, const QStringList& entries, int selected)
{
    if (!m_pComboEdit)
        return;
    QRect r = CellRect(cell);
    // A combo box may need more height than the row offers: a 20-pixel cell with a 26-pixel size
    // hint gives 26.
    r.setHeight(std::max(r.height(), m_pComboEdit->sizeHint().height()));
    m_pComboEdit->setGeometry(r);
    m_pComboEdit->Open(entries, selected);
}

void CParEditorWindows::HideListEditor()
{
    if (m_pComboEdit)
        m_pComboEdit->hide();
    if (m_pBitmapComboEdit)
        m_pBitmapComboEdit->hide();
}

bool CParEditorWindows::OutcomeOf(CObservable* subject, Outcome* outcome) const
{
    // The null test on subject matters because an editor not yet created casts to null as well and
    // would match a null subject.
    if (subject && (subject == static_cast<CObservable*>(m_pComboEdit) ||
                    subject == static_cast<CObservable*>(m_pBitmapComboEdit))) {
        const auto* combo = static_cast<const CEditComboBox*>(subject);
        outcome->bList = true;
        outcome->nSelect = combo->currentIndex();
        // An accepted list choice is reported as 1 and accepted text as 2; 0 means the edit was
        // dropped.
        outcome->nResult = combo->m_bAccepted ? 1 : 0;
        outcome->nMove = 0;
        return true;
    }
    if (subject && subject == static_cast<CObservable*>(m_pTextEdit)) {
        outcome->bList = false;
        outcome->strText = m_pTextEdit->text();
        outcome->nResult = m_pTextEdit->m_bAccepted ? 2 : 0;
        outcome->nMove = m_pTextEdit->m_nMove;
        return true;
    }
    return false;
}
