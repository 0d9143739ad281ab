#pragma once

#include "views/CompareList.h"

#include <QDialog>

class CParBase;
class QLabel;

// The result of a Compare: the device's and the file's values side by side
// for every compared row, the differing ones in red, how many differ, and
// the first difference at the top of the view. It only shows; neither set
// changes.
class CCompareDialog : public QDialog
{
    Q_OBJECT
public:
    // first: the device's set; second: the file's set (of the same type);
    // flags: the channel bits that select the compared sections.
    CCompareDialog(const CParBase* first, const CParBase* second, int flags, QWidget* parent = nullptr);

    QLabel* ResultLine() const;
    // Replaces the count under the list (a download's verification says
    // what was written and verified).
    void SetResultText(const QString& text);
    // A line above the result, empty unless the caller sets one (a
    // download's verification names what the download left out).
    QLabel* NoteLine() const;
    // Row of the first difference, or -1.
    int FirstDifferenceRow() const { return m_nFirstDifference; }

    CCompareList m_list;
    const CParBase* m_pFirst;
    const CParBase* m_pSecond;
    int m_nFlags;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OnInitDialog();
    int FillList();
    void SetColumnWidths();
    void ScrollToFirstDifference();

    int m_nFirstDifference = -1;
};
