#pragma once

#include <QRect>
#include <QTabWidget>

// A tab control as the main window uses it: tabs only. The pages it
// selects are the window's own children, placed over the display area
// (DisplayRect) and shown or hidden by the window; every tab holds an empty
// placeholder.
class CTabCtrl : public QTabWidget
{
    Q_OBJECT
public:
    explicit CTabCtrl(QWidget* parent = nullptr);

    // Adds a tab; the room beside the labels shrinks where all tabs would
    // not fit the control's width otherwise.
    void InsertItem(int index, const QString& text);
    void DeleteAllItems();

    // The area under the tab headers and inside the frame, in the control's
    // own coordinates; right also before the control has been shown.
    QRect DisplayRect() const;

    // The room beside the labels again, as little as it takes for every tab
    // to be seen (after a tab's label or icon changed).
    void FitTabs();

private:
    QStyle* m_pCompactStyle = nullptr;
};
