#include "views/EditComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

CEditComboBox::CEditComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this] { End(true); });
}

void CEditComboBox::Open(const QStringList& entries, int selected)
{
    clear();
    addItems(entries);
    // Entries may be longer than the list is wide.
    for (int i = 0; i < count(); ++i)
        setItemData(i, itemText(i), Qt::ToolTipRole);
    setCurrentIndex(selected >= 0 && selected < count() ? selected : (count() > 0 ? 0 : -1));
    ++m_nOpening;
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    showPopup();
}

void CEditComboBox::End(bool accepted)
{
    if (!isVisible())
        return;
    hide();
    m_bAccepted = accepted;
    NotifyObservers();
}

void CEditComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // A choice is reported right after the list closes; only when none
    // came does the closing end the edit as cancelled.
    const unsigned opening = m_nOpening;
    QTimer::singleShot(0, this, [this, opening] {
        if (opening == m_nOpening)
            End(false);
    });
}

void CEditComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // The dropped-down list itself takes the focus while it is open.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    const QWidget* focus = QApplication::focusWidget();
    if (focus && view() && (focus == view() || view()->window()->isAncestorOf(focus)))
        return;
    End(false);
}

CEditBitmapComboBox::CEditBitmapComboBox(QWidget* parent) : CEditComboBox(parent)
{
}
