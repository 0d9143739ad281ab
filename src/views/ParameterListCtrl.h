#pragma once

#include "device/LinkJob.h"
#include "parameters/ParEdit.h"
#include "platform/Observer.h"
#include "views/ParEditorWindows.h"

#include <QTableWidget>

class CParBase;

// One section of a parameter set as a three-column list: column 0 is empty
// and has no width, column 1 holds the captions, column 2 the values with
// their units. Each row carries its item number (headings 65000 and up).
//
// Clicking a value, typing on the selected row or pressing Enter opens the
// row's in-place editor (the set decides which, through m_Edit). When the
// editor ends, the list hands the result to the set; with a link it writes
// the item to the device at once, as a job of m_runJob (the list takes no
// edit and shows the wait cursor until the job's result arrives); without a
// runner the list has no device and writes nothing. Then it refreshes
// and tells its observers. Down and Up in the text editor go on editing the
// next or previous row (after the write).
class CParameterListCtrl : public QTableWidget, public CObserver, public CObservable
{
    Q_OBJECT
public:
    explicit CParameterListCtrl(QWidget* parent = nullptr);
    ~CParameterListCtrl() override;

    // Empties the list and sets it up: columns, widths, the hidden editors.
    void InitList();
    // Column 0 gets 0, column 1 half the client width, column 2 the rest.
    void SetColumnWidths();
    // Brings the rows in line with section m_nSection of m_pSet, setting
    // only the texts that changed (all of them once after m_bRewriteAll).
    void Refresh();
    // Opens the editor of row (-1: the selected row) unless read-only; a
    // first character other than 0 replaces the old text.
    void StartEdit(int row, QChar first);
    // Keeps the width and makes the list as high as the whole rows that
    // fit into its present height.
    void FitHeightToRows();
    // Closes whatever editor is open, without any result.
    void HideEditors();

    // The end of an edit, from m_Edit.
    void Update(CObservable* subject) override;

    // Text of the cell under a point of the viewport (the tool tip), or "".
    QString CellTextAt(const QPoint& viewportPos) const;
    // Whether a write of an edit is on its way to the device.
    bool IsWriting() const { return m_bWriting; }
    // Number of cell texts set so far; a Refresh of unchanged values adds 0.
    qint64 TextWriteCount() const { return m_nTextWrites; }

    CParBase* m_pSet = nullptr;
    int m_nSection = 0;
    int m_nEditItem = -1;
    CParEdit m_Edit;
    LinkJobRunner m_runJob;
    bool m_bReadOnly = true;
    bool m_bRewriteAll = false;
    CParEditorWindows m_editors;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void SetCellText(int row, int column, const QString& text);
    void OnClicked(const QModelIndex& index);
    // Returns whether a write job is on its way.
    bool ApplyAndWrite(int item);
    void WriteDone(const std::exception_ptr& failure);
    // Goes on editing the next (1) or previous (-1) row.
    void MoveAndEdit(int move);
    void UpdateRowHeight();

    qint64 m_nTextWrites = 0;
    bool m_bWriting = false;
    int m_nMoveAfterWrite = 0;
};
